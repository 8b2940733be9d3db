// The rules that import and synchronisation share, and the clash indexes of
// one target state (uniqueTrigger, fixKeys).
import test from 'node:test';
import assert from 'node:assert/strict';
import { Transfer as T } from '../../src/transfer.js';

const T0 = '2026-01-01T00:00:00.000Z';
const T1 = '2026-02-01T00:00:00.000Z';

test('live, lc, clone and pcClash', () => {
  assert.deepEqual(T.live(undefined), []);
  assert.deepEqual(T.live([null, 3, { id: 'a' }, { id: 'b', deletedAt: T0 }, { id: 'c', draft: true }, { id: 'd', deletedAt: null }, { id: 'e', deletedAt: '' }])
    .map(e => e.id), ['a', 'd', 'e']);
  assert.equal(T.lc(undefined), '');
  assert.equal(T.lc(null), '');
  assert.equal(T.lc('^!ÄB'), '^!äb');
  const x = { a: [1, { b: 2 }], u: undefined };
  const c = T.clone(x);
  assert.deepEqual(c, { a: [1, { b: 2 }] });
  assert.notEqual(c.a, x.a);
  const cases = [['', '', true], ['', 'p', true], ['p', undefined, true], ['p', 'p', true], ['p', 'q', false]];
  for (const [a, b, want] of cases) assert.equal(T.pcClash(a, b), want, `${a}/${b}`);
});

test('hkModule, progRule, separateAutos and keyClash', () => {
  for (const [m, want] of [['google', 'google'], ['win', 'win'], ['date', 'date'], ['auto', 'auto'], ['text', 'text'], [undefined, 'text'], ['ctx', 'text']]) {
    assert.equal(T.hkModule({ module: m }), want, String(m));
  }
  const rules = [
    { name: 'no target', t: undefined, want: '' },
    { name: 'any set', t: { any: true, exe: 'a.exe' }, want: '' },
    { name: 'nothing that counts', t: { exe: '', cls: '', title: 'x', titleMode: 'any' }, want: '' },
    { name: 'title without mode', t: { title: 'x' }, want: '' },
    { name: 'exe only, lower-cased', t: { exe: 'Acro.EXE' }, want: 'acro.exe||any|' },
    { name: 'class only', t: { cls: 'Chrome_W' }, want: '|chrome_w|any|' },
    { name: 'title with a mode', t: { title: 'PDF', titleMode: 'contains' }, want: '||contains|pdf' },
  ];
  for (const r of rules) assert.equal(T.progRule({ module: 'auto', target: r.t }), r.want, r.name);

  const auto = (exe, pcId) => ({ module: 'auto', keys: 'F1', target: exe ? { exe } : undefined, pcId });
  const pairs = [
    { name: 'two programs', a: auto('a.exe'), b: auto('b.exe'), sep: true, clash: false },
    { name: 'same program', a: auto('a.exe'), b: auto('A.exe'), sep: false, clash: true },
    { name: 'one without program', a: auto('a.exe'), b: auto(''), sep: false, clash: true },
    { name: 'not both flows', a: auto('a.exe'), b: { module: 'win', target: { exe: 'b.exe' } }, sep: false, clash: true },
    { name: 'other computers', a: auto('a.exe', 'p1'), b: auto('a.exe', 'p2'), sep: false, clash: false },
    { name: 'one for every computer', a: auto('a.exe', 'p1'), b: auto('a.exe'), sep: false, clash: true },
  ];
  for (const p of pairs) {
    assert.equal(T.separateAutos(p.a, p.b), p.sep, p.name);
    assert.equal(T.keyClash(p.a, p.b), p.clash, p.name);
  }
});

test('stable and strip', () => {
  assert.equal(T.stable({ b: 1, a: [2, undefined, { d: null, c: 'x' }] }), '{"a":[2,null,{"c":"x","d":null}],"b":1}');
  assert.equal(T.stable(undefined), 'null');
  assert.equal(T.stable({ 'a"b': true }), '{"a\\"b":true}');
  assert.equal(T.stable({ a: 1, b: 2 }), T.stable({ b: 2, a: 1 }));
  const e = { id: 'x', updatedAt: T0, deletedAt: null, draft: true, seed: T0, seedKey: 'g:x', sortOrder: 3, keys: '^a', name: 'n' };
  assert.deepEqual(T.strip(e), { keys: '^a', name: 'n' });
  assert.deepEqual(T.strip(e, ['name']), { keys: '^a' });
  assert.equal(e.id, 'x', 'the entry itself keeps its members');
});

test('isSeed, the same-tests and keyless', () => {
  const seeds = [
    [{ seed: T0, updatedAt: T0 }, true],
    [{ seed: T0, updatedAt: T1 }, false],
    [{ seed: '', updatedAt: '' }, false],
    [{ seed: T0, updatedAt: T0, deletedAt: T0 }, false],
    [null, false],
  ];
  for (const [e, want] of seeds) assert.equal(T.isSeed(e), want, JSON.stringify(e));

  const s = { trigger: 'mfg', text: 'Gruß' };
  const snippets = [
    { name: 'trigger case', b: { trigger: 'MFG', text: 'Gruß' }, want: true },
    { name: 'mode missing is confirm', b: { ...s, mode: 'confirm' }, want: true },
    { name: 'other mode', b: { ...s, mode: 'instant' }, want: false },
    { name: 'other text', b: { ...s, text: 'gruß' }, want: false },
    { name: 'encrypted on one side', b: { ...s, encrypted: true }, want: false },
    { name: 'other sealed text', a: { ...s, encrypted: true, enc: { n: 1, c: 2 } }, b: { ...s, encrypted: true, enc: { c: 3, n: 1 } }, want: false },
    { name: 'same sealed text in other key order', a: { ...s, encrypted: true, enc: { n: 1, c: 2 } }, b: { ...s, encrypted: true, enc: { c: 2, n: 1 } }, want: true },
    { name: 'bookkeeping does not count', b: { ...s, id: 'z', updatedAt: T1, categoryId: 'c' }, want: true },
  ];
  for (const c of snippets) assert.equal(T.sameSnippet(c.a || s, c.b), c.want, c.name);

  const d = { trigger: 'hh', format: 'dd.MM.yyyy', mode: 'instant' };
  const dates = [
    { name: 'trigger case', b: { ...d, trigger: 'HH' }, want: true },
    { name: 'other format', b: { ...d, format: 'yyyy' }, want: false },
    { name: 'mode missing is confirm', a: { ...d, mode: undefined }, b: { ...d, mode: 'confirm' }, want: true },
    { name: 'ask on one side', b: { ...d, ask: true }, want: false },
    { name: 'ask false and missing', a: { ...d, ask: false }, b: d, want: true },
  ];
  for (const c of dates) assert.equal(T.sameDate(c.a || d, c.b), c.want, c.name);

  const h = { id: 'a', module: 'google', action: 'gsearch', keys: '^!g', enabled: true, updatedAt: T0, sortOrder: 1, seed: T0, seedKey: 'g:gsearch' };
  assert.equal(T.sameHotkey(h, { ...h, id: 'b', updatedAt: T1, sortOrder: 4, seed: undefined, seedKey: 'x' }), true);
  assert.equal(T.sameHotkey(h, { ...h, enabled: false }), false);
  assert.equal(T.sameHotkey(h, { ...h, pcId: 'p' }), false);

  assert.equal(T.keyless({ action: 'add' }), 'text|add|null');
  assert.equal(T.keyless({ module: 'google', action: 'gtranslate', params: { to: 'en', from: 'de' } }), 'google|gtranslate|{"from":"de","to":"en"}');
});

test('uniqueTrigger gives the first free trigger among entries that can act on the same computer', () => {
  const state = {
    snippets: [
      { id: 's1', trigger: 'mfg' },
      { id: 's2', trigger: 'MFG2' },
      { id: 's3', trigger: 'mfg3', deletedAt: T0 },
      { id: 's4', trigger: 'abc', pcId: 'p2' },
      { id: 's5', trigger: 'draft', draft: true },
    ],
    dateStrings: [{ id: 'd1', trigger: 'heute' }, { id: 'd2', trigger: 'heute2', pcId: 'p1' }],
  };
  const cases = [
    { name: 'free trigger', t: 'neu', want: 'neu' },
    { name: 'taken, numbers counted on, case ignored', t: 'Mfg', want: 'Mfg3' },
    { name: 'its own trigger is free', t: 'mfg', self: 's1', want: 'mfg' },
    { name: 'a date string takes the namespace', t: 'heute', pc: 'p2', want: 'heute2' },
    { name: 'a date string on this computer', t: 'heute', pc: 'p1', want: 'heute3' },
    { name: 'entries of another computer do not count', t: 'abc', pc: 'p1', want: 'abc' },
    { name: 'entries of this computer count', t: 'abc', pc: 'p2', want: 'abc2' },
    { name: 'an entry for every computer meets one of a computer', t: 'abc', want: 'abc2' },
    { name: 'drafts do not count', t: 'draft', want: 'draft' },
  ];
  const target = T.forTarget(state);
  for (const c of cases) {
    assert.equal(target.uniqueTrigger(c.t, c.self, c.pc), c.want, c.name);
    assert.equal(T.uniqueTrigger(state, c.t, c.self, c.pc), c.want, c.name + ' (single question)');
  }
});

test('fixKeys clears combinations another live hotkey of a clashing computer holds', () => {
  const others = [
    { id: 'o1', keys: '^!a', keys2: '^!b' },
    { id: 'o2', keys: '^!c', pcId: 'p1' },
    { id: 'o3', keys: '^!d', deletedAt: T0 },
    { id: 'o4', module: 'auto', keys: 'F1', target: { exe: 'acro.exe' } },
  ];
  const cases = [
    { name: 'free keys stay', h: { keys: '^!x', keys2: '^!y' }, want: ['^!x', '^!y'] },
    { name: 'keys taken (case ignored)', h: { keys: '^!A' }, want: [''] },
    { name: 'keys taken as another keys2', h: { keys: '^!b', keys2: '^!z' }, want: ['', '^!z'] },
    { name: 'keys2 taken as another keys', h: { keys: '^!x', keys2: '^!a' }, want: ['^!x', ''] },
    { name: 'keys2 repeating keys', h: { keys: '^!x', keys2: '^!X' }, want: ['^!x', ''] },
    { name: 'other computer keeps them', h: { keys: '^!c', pcId: 'p2' }, want: ['^!c'] },
    { name: 'same computer loses them', h: { keys: '^!c', pcId: 'p1' }, want: [''] },
    { name: 'every computer loses them', h: { keys: '^!c' }, want: [''] },
    { name: 'a deleted hotkey holds nothing', h: { keys: '^!d' }, want: ['^!d'] },
    { name: 'flows on other programs share keys', h: { module: 'auto', keys: 'F1', target: { exe: 'chrome.exe' } }, want: ['F1'] },
    { name: 'a flow without program clashes', h: { module: 'auto', keys: 'F1' }, want: [''] },
    { name: 'no keys stay missing', h: { name: 'x' }, want: [undefined] },
  ];
  for (const c of cases) {
    const state = { hotkeys: [...structuredClone(others)] };
    const h = { id: 'self', ...c.h };
    state.hotkeys.push(h);
    const got = T.fixKeys(state, h);
    assert.equal(got, h, c.name);
    assert.deepEqual(c.want.length === 2 ? [h.keys, h.keys2] : [h.keys], c.want, c.name);
  }
});

test('a target index follows changes: a freed trigger or combination is free again', () => {
  const a = { id: 'a', trigger: 'x' };
  const h = { id: 'h', keys: '^1', keys2: '^2' };
  const state = { snippets: [a], hotkeys: [h] };
  const target = T.forTarget(state);
  assert.equal(target.uniqueTrigger('x', 'new'), 'x2');
  target.untrack(a);
  a.trigger = 'y';
  target.track(a, 'snippet');
  assert.equal(target.uniqueTrigger('x', 'new'), 'x');
  assert.equal(target.uniqueTrigger('Y', 'new'), 'Y2');
  a.deletedAt = T0;
  target.track(a, 'snippet');
  assert.equal(target.uniqueTrigger('y', 'new'), 'y');

  const g = { id: 'g', keys: '^2' };
  assert.equal(target.fixKeys(g).keys, '');
  target.untrack(h);
  h.keys2 = '';
  target.track(h, 'hotkey');
  g.keys = '^2';
  assert.equal(target.fixKeys(g).keys, '^2');
});
