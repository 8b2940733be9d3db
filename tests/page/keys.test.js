// The pages' keys under the general dialog, and the guard that keeps a
// second save from starting while the first one waits for an answer.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-page.js';
import { register } from '../../src/frame/register.js';
import { state } from '../../src/frame/state.js';
import { pageKey } from '../../src/frame/keys.js';
import { watchModifiers } from '../../src/frame/capture.js';
import { xov } from '../../src/features/xov.js';

const $ = installFakeDom();
// The overlays that keep their keys are closed throughout.
for (const id of ['ov', 'catov', 'hkov', 'wov', 'aov', 'dov']) $(id).hidden = true;
const flush = () => new Promise(r => setImmediate(r));

const calls = [];
let release = null;
register(xov);
register({
  name: 'fake-editor',
  hooks: {
    // A save that asks first: it ends when the test answers.
    saveEditor: () => { calls.push('save'); return new Promise(r => { release = r; }); },
    escape: () => { calls.push('escape'); return true; },
    newEntry: { text: () => calls.push('new') },
  },
});

function press(key, mods = {}) {
  const e = { key, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, defaultPrevented: false, ...mods,
    preventDefault() { this.defaultPrevented = true; } };
  pageKey(e);
  return e;
}
const ctrl = { ctrlKey: true };

test('under the general dialog the pages\' keys stay active; its own Escape closes only the dialog', () => {
  state.cur = 'text';
  const cases = [
    { name: 'Ctrl+N', key: 'n', mods: ctrl, want: ['new'], open: true },
    { name: 'Escape', key: 'Escape', mods: {}, want: [], open: false },
    { name: 'Escape without the dialog', key: 'Escape', mods: {}, want: ['escape'], open: false, closed: true },
  ];
  for (const c of cases) {
    calls.length = 0;
    $('xov').hidden = !!c.closed;
    const e = press(c.key, c.mods);
    assert.deepEqual(calls, c.want, c.name);
    assert.equal(e.defaultPrevented, true, c.name);
    assert.equal(!$('xov').hidden, c.open, c.name);
  }
});

test('a second Ctrl+S while the first save waits starts nothing; after it ends, the next one saves', async () => {
  state.cur = 'text';
  $('xov').hidden = true;
  calls.length = 0;
  press('s', ctrl);
  $('xov').hidden = false;
  for (const mods of [ctrl, { ctrlKey: true, key: 'S' }]) assert.equal(press('s', mods).defaultPrevented, true);
  assert.deepEqual(calls, ['save'], 'one save while the question is open');
  $('xov').hidden = true;
  release();
  await flush();
  press('s', ctrl);
  assert.deepEqual(calls, ['save', 'save'], 'the guard is released with the save');
  release();
  await flush();
});

test('Ctrl with the Win key held is no Ctrl, also where the engine leaves metaKey false', () => {
  const on = {};
  globalThis.addEventListener = (type, fn) => { (on[type] ||= []).push(fn); };
  try {
    watchModifiers();
  } finally {
    delete globalThis.addEventListener;
  }
  const fire = (type, key) => on[type].forEach(fn => fn({ key }));
  state.cur = 'text';
  $('xov').hidden = true;
  const cases = [
    // [what, steps before Ctrl+N, Ctrl+N makes a new snippet]
    ['Super held', [['keydown', 'Super']], false],
    ['Super let go', [['keyup', 'Super']], true],
    ['Hyper held', [['keydown', 'Hyper']], false],
    ['Hyper let go', [['keyup', 'Hyper']], true],
    ['OS held, Control let go', [['keydown', 'OS'], ['keyup', 'Control']], false],
    ['the window lost the focus', [['blur']], true],
  ];
  for (const [what, steps, made] of cases) {
    calls.length = 0;
    for (const [type, key] of steps) fire(type, key);
    const e = press('n', ctrl);
    assert.deepEqual(calls, made ? ['new'] : [], what);
    assert.equal(e.defaultPrevented, made, what);
  }
});
