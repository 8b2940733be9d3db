// The pages' keys under the general dialog, and the guard that keeps a
// second save from starting while the first one waits for an answer.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-page.js';
import { register } from '../../src/frame/register.js';
import { state } from '../../src/frame/state.js';
import { pageKey } from '../../src/frame/keys.js';
import { watchModifiers, captureKeys } from '../../src/frame/capture.js';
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

// The window's listeners, as the modifier watch and a capture install them.
const on = {};
globalThis.addEventListener = (type, fn) => (on[type] ||= new Set()).add(fn);
globalThis.removeEventListener = (type, fn) => on[type] && on[type].delete(fn);
watchModifiers();
// A key event as the engine sends it: flags false unless given.
const keyEvent = (key, code = '', mods = {}) => ({
  key, code, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, defaultPrevented: false, ...mods,
  preventDefault() { this.defaultPrevented = true; }, stopImmediatePropagation() {},
});
const fire = (type, key, code) => [...(on[type] || [])].forEach(fn => fn(keyEvent(key, code)));

test('Ctrl with the Win key held is no Ctrl, also where the engine leaves metaKey false', () => {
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
    ['Win held on its physical key', [['keydown', 'Super', 'OSLeft']], false],
    ['that key let go under another name', [['keyup', 'Meta', 'OSLeft']], true],
    ['Alt giving Meta under Shift, let go as Alt', [['keydown', 'Meta', 'AltLeft'], ['keyup', 'Alt', 'AltLeft']], true],
    ['Alt giving Meta, not let go yet', [['keydown', 'Meta', 'AltRight']], true],
    ['Win held, the window took the focus again', [['keyup', 'Alt', 'AltRight'], ['keydown', 'Super', 'OSRight'], ['focus']], true],
  ];
  for (const [what, steps, made] of cases) {
    calls.length = 0;
    for (const [type, key, code] of steps) fire(type, key, code);
    const e = press('n', ctrl);
    assert.deepEqual(calls, made ? ['new'] : [], what);
    assert.equal(e.defaultPrevented, made, what);
  }
});

test('a capture forgets a modifier whose release never came; the next capture and the pages\' keys go without it', () => {
  state.cur = 'text';
  $('xov').hidden = true;
  const box = $('cap-box');
  const got = [];
  const capture = (key, code, mods) => {
    captureKeys(box, keys => got.push(keys));
    [...on.keydown].forEach(fn => fn(keyEvent(key, code, mods)));
  };
  fire('keydown', 'Super', 'OSLeft');
  capture('e', 'KeyE', {});
  capture('e', 'KeyE', { ctrlKey: true });
  assert.deepEqual(got, ['#e', '^e'], 'Win counts for the capture it was held in only');
  calls.length = 0;
  fire('keydown', 'Super', 'OSLeft');
  captureKeys(box, keys => got.push(keys));
  [...on.keydown].forEach(fn => fn(keyEvent('Escape', 'Escape')));
  assert.deepEqual(press('n', ctrl).defaultPrevented, true, 'a cancelled capture forgets too');
  assert.deepEqual(calls, ['new']);
});
