import test from 'node:test';
import assert from 'node:assert/strict';
import { Transfer } from '../../src/transfer.js';

const T0 = '2026-01-01T00:00:00.000Z';
const T1 = '2026-02-01T00:00:00.000Z';

test('stampSettings stamps new and changed synchronised settings only', () => {
  const cases = [
    { name: 'first stamp of present keys', settings: { theme: 'dark', autostart: false },
      want: { theme: { v: '"dark"', t: T1 } } },
    { name: 'unchanged value keeps its time', settings: { theme: 'dark', _st: { theme: { v: '"dark"', t: T0 } } },
      want: { theme: { v: '"dark"', t: T0 } } },
    { name: 'changed value gets the new time', settings: { theme: 'light', _st: { theme: { v: '"dark"', t: T0 } } },
      want: { theme: { v: '"light"', t: T1 } } },
    { name: 'absent value keeps its stamp', settings: { _st: { crypto: { v: '{"a":1}', t: T0 } } },
      want: { crypto: { v: '{"a":1}', t: T0 } } },
    { name: 'compact JSON of objects and lists', settings: { moduleOrder: ['ctx', 'text'], infoClosed: { win: 1 }, tooltips: false },
      want: { tooltips: { v: 'false', t: T1 }, moduleOrder: { v: '["ctx","text"]', t: T1 }, infoClosed: { v: '{"win":1}', t: T1 } } },
    { name: 'null is a present value', settings: { crypto: null }, want: { crypto: { v: 'null', t: T1 } } },
    { name: 'local keys are never stamped', settings: { pcId: 'x', editorWidth: 500, recorder: {} }, want: {} },
    { name: 'a changed map inside a setting', settings: { pcs: { a: { name: 'B', color: '#4DA3FF' } }, _st: { pcs: { v: '{"a":{"name":"A","color":"#4DA3FF"}}', t: T0 } } },
      want: { pcs: { v: '{"a":{"name":"B","color":"#4DA3FF"}}', t: T1 } } },
  ];
  for (const c of cases) {
    const s = structuredClone(c.settings);
    const out = Transfer.stampSettings(s, T1);
    assert.equal(out, s, c.name);
    assert.deepEqual(s._st, c.want, c.name);
  }
});

test('every synchronised key is stamped, in the fixed key list', () => {
  assert.deepEqual(Transfer.SETTINGS_KEYS, ['theme', 'language', 'tooltips', 'moduleOrder', 'winExclude',
    'winKnown', 'ctxMenus', 'pcs', 'crypto', 'infoClosed']);
  const s = Object.fromEntries(Transfer.SETTINGS_KEYS.map(k => [k, k]));
  Transfer.stampSettings(s, T0);
  assert.deepEqual(Object.keys(s._st), Transfer.SETTINGS_KEYS);
});
