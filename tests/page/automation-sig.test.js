// The approval signature against the fixture the backend shares, and the
// backend's reading on the edges where page and text could differ.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { Transfer } from '../../src/transfer.js';

const fixture = JSON.parse(fs.readFileSync(new URL('../fixtures/flow-signatures.json', import.meta.url), 'utf8'));

test('autoSig gives the shared fixture signature byte for byte', () => {
  assert.ok(fixture.cases.length >= 8);
  for (const c of fixture.cases) assert.equal(Transfer.autoSig(c.entry), c.signature, c.name);
});

const base = () => ({ id: 'f1', keys: '^F1', states: [{ steps: [{ t: 'click' }] }] });
// Three waits of 10 s, each followed by 10 s: 60 s before the next step.
const W3 = [1, 2, 3].map(() => ({ t: 'wait', ms: 10000, afterMs: 10000 }));
const withStep = step => ({ ...base(), states: [{ steps: [step] }] });

test('flows the backend leaves out have no signature; edge readings it accepts keep one', () => {
  const cases = [
    ['id with a dot', { ...base(), id: 'a.b' }, false],
    ['id of 64 letters', { ...base(), id: 'a'.repeat(64) }, true],
    ['id of 65 letters', { ...base(), id: 'a'.repeat(65) }, false],
    ['keys with a space', { ...base(), keys: '^ a' }, false],
    ['keys with U+0085, a white space the JavaScript class misses', { ...base(), keys: '^\u0085a' }, false],
    ['keys with U+FEFF, which is no white space', { ...base(), keys: '^\ufeffa' }, true],
    ['keys of 61 characters', { ...base(), keys: 'a'.repeat(61) }, false],
    ['keys of 60 astral characters (counted as code points)', { ...base(), keys: '😀'.repeat(60) }, true],
    ['pause 2000', { ...base(), pause: 2000 }, true],
    ['pause 2001', { ...base(), pause: 2001 }, false],
    ['pause 500.5', { ...base(), pause: 500.5 }, false],
    ['pause as text', { ...base(), pause: '500' }, false],
    ['target not any, naming nothing', { ...base(), target: { any: false, exe: '', cls: '', titleMode: 'any', title: 'x' } }, false],
    ['target any with a 101-character program', { ...base(), target: { any: true, exe: 'x'.repeat(101) } }, false],
    ['a lone surrogate in a text step', withStep({ t: 'text', text: 'a\ud800b' }), false],
    ['a lone surrogate in the name', { ...base(), name: '\udc00' }, false],
    ['text with tab and line break', withStep({ t: 'text', text: 'a\tb\nc' }), true],
    ['text with U+0000', withStep({ t: 'text', text: 'a\u0000' }), false],
    ['keys step with a control character', withStep({ t: 'keys', keys: 'a\u0085' }), false],
    ['wait without ms', withStep({ t: 'wait' }), false],
    ['btn as number reads as l', withStep({ t: 'click', btn: 5 }), true],
    ['btn of two letters', withStep({ t: 'click', btn: 'lr' }), false],
    ['x 0.5', withStep({ t: 'click', pos: { anchor: 'ol', x: 0.5, y: 0 } }), false],
    ['dpi 0', withStep({ t: 'click', pos: { anchor: 'ol', x: 0, y: 0, dpi: 0 } }), false],
    ['nine states', { ...base(), states: Array.from({ length: 9 }, () => ({ steps: [{ t: 'click' }] })) }, false],
    ['61 steps of which some are off', { ...base(), states: [{ steps: Array.from({ length: 61 }, (_, i) => ({ t: 'click', off: i > 0 })) }] }, false],
    ['all steps off', { ...base(), states: [{ steps: [{ t: 'click', off: true }] }] }, false],
    ['an off step of an unknown kind', { ...base(), states: [{ steps: [{ t: 'zap', off: true }, { t: 'click' }] }] }, true],
    ['exactly 60000 ms in a state', { ...base(), states: [{ steps: [...W3, { t: 'click' }] }] }, true],
    ['60001 ms in a state', { ...base(), states: [{ steps: [...W3, { t: 'wait', ms: 1 }] }] }, false],
    ['an own wait above 10000 falls back to the pause', { ...base(), pause: 0, states: [{ steps: [...W3.slice(0, 2), { t: 'wait', ms: 10000, afterMs: 10001 }, { t: 'wait', ms: 10000 }] }] }, true],
  ];
  for (const [name, entry, valid] of cases) assert.equal(Transfer.autoSig(entry) !== '', valid, name);
});

test('an afterMs out of range leaves the step valid without its own wait', () => {
  const sig = Transfer.autoSig(withStep({ t: 'wait', ms: 5, afterMs: 20000 }));
  assert.equal(sig, '["^F1",[0,"","","any",""],1,500,[[[["wait",5],null]]]]');
});

test('names and notify leave the signature; waits, positions and pause change it', () => {
  const a = { ...base(), states: [{ name: 'A', steps: [{ t: 'wait', ms: 100 }, { t: 'click', pos: { anchor: 'or', x: 1, y: 2, dpi: 120 } }] }] };
  const same = { ...a, name: 'other', notify: true, states: [{ ...a.states[0], name: 'B' }] };
  assert.equal(Transfer.autoSig(same), Transfer.autoSig(a));
  const changes = [
    { ...a, pause: 501 },
    { ...a, states: [{ steps: [{ t: 'wait', ms: 101 }, a.states[0].steps[1]] }] },
    { ...a, states: [{ steps: [a.states[0].steps[0], { t: 'click', pos: { anchor: 'or', x: 1, y: 3, dpi: 120 } }] }] },
    { ...a, mouseBack: false },
  ];
  for (const c of changes) assert.notEqual(Transfer.autoSig(c), Transfer.autoSig(a));
});
