// A running key capture ends, without a result, when its page is left or a
// dialog opens over it; the key press after that goes where the user is.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-page.js';
import { captureKeys, capturing } from '../../src/frame/capture.js';
import { showOverlay } from '../../src/frame/overlay.js';
import { go } from '../../src/frame/render.js';
import { state } from '../../src/frame/state.js';

const $ = installFakeDom();
const listeners = new Set();
globalThis.addEventListener = (type, fn) => listeners.add(fn);
globalThis.removeEventListener = (type, fn) => listeners.delete(fn);

test('leaving the page or opening a dialog ends a capture and puts its box back', () => {
  const cases = [
    ['page change', () => go('text')],
    ...['ov', 'catov', 'hkov', 'wov', 'aov', 'dov', 'xov'].map(id => [`dialog ${id}`, () => showOverlay(id)]),
  ];
  for (const [what, end] of cases) {
    state.cur = 'keys';
    const box = $('row-box');
    box.textContent = 'Strg + Alt + P';
    const results = [];
    captureKeys(box, keys => results.push(keys));
    assert.equal(capturing(), true, what);
    end();
    assert.equal(capturing(), false, what);
    assert.equal(listeners.size, 0, `${what}: the capture listens no more`);
    assert.equal(box.textContent, 'Strg + Alt + P', what);
    assert.equal(box.classList.contains('rec'), false, what);
    assert.deepEqual(results, [], `${what}: the row gets no keys`);
  }
});
