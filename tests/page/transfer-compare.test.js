// Comparing two data states and taking over the user's choice.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Transfer as T } from '../../src/transfer.js';

const T0 = '2026-01-01T00:00:00.000Z';
const T1 = '2026-02-01T00:00:00.000Z';
const T2 = '2026-03-01T00:00:00.000Z';
const NOW = '2026-05-05T05:05:05.000Z';

const state = (x = {}) => ({ categories: [], snippets: [], dateStrings: [], hotkeys: [], settings: {}, ...x });
const seeded = (e, t = T0) => ({ ...e, seed: t, updatedAt: t });
const options = (o = {}) => {
  let n = 0;
  return { policy: 'ask', now: () => NOW, uuid: () => 'new-' + ++n, ...o };
};
// The items in short: kind, status, local id, and the flags that are set.
const brief = items => items.map(i => [i.kind, i.status, i.local ? i.local.id : null, ...(i.noReplace ? ['noReplace'] : []), ...(i.seedLocal ? ['seedLocal'] : [])]);

const snip = (id, trigger, text = 'T', x = {}) => ({ id, trigger, text, updatedAt: T0, ...x });
const date = (id, trigger, format = 'dd.MM.yyyy', x = {}) => ({ id, trigger, format, updatedAt: T0, ...x });
const hk = (id, x = {}) => ({ id, module: 'google', action: 'gsearch', keys: '', enabled: true, updatedAt: T0, ...x });

test('compare: snippets and date strings', () => {
  const cases = [
    { name: 'no counterpart', local: {}, inc: { snippets: [snip('a', 'x')] }, want: [['snippet', 'new', null]] },
    { name: 'same id, same content', local: { snippets: [snip('a', 'x')] }, inc: { snippets: [snip('a', 'X', 'T', { updatedAt: T1 })] }, want: [['snippet', 'same', 'a']] },
    { name: 'same id, other content', local: { snippets: [snip('a', 'x')] }, inc: { snippets: [snip('a', 'x', 'U')] }, want: [['snippet', 'diff', 'a']] },
    { name: 'other id, same trigger and content', local: { snippets: [snip('a', 'mfg')] }, inc: { snippets: [snip('b', 'MFG')] }, want: [['snippet', 'same', 'a']] },
    { name: 'other id, same trigger, other content', local: { snippets: [snip('a', 'mfg')] }, inc: { snippets: [snip('b', 'mfg', 'U')] }, want: [['snippet', 'clash', 'a']] },
    { name: 'snippet on a date string trigger', local: { dateStrings: [date('d', 'heute')] }, inc: { snippets: [snip('b', 'heute')] }, want: [['snippet', 'clash', 'd', 'noReplace']] },
    { name: 'date string on a snippet trigger', local: { snippets: [snip('a', 'heute')] }, inc: { dateStrings: [date('e', 'heute')] }, want: [['date', 'clash', 'a', 'noReplace']] },
    { name: 'a date string overwrites a snippet in the trigger map', local: { snippets: [snip('a', 'hh')], dateStrings: [date('d', 'hh')] }, inc: { snippets: [snip('b', 'hh')] }, want: [['snippet', 'clash', 'd', 'noReplace']] },
    { name: 'same id as a deleted local entry', local: { snippets: [snip('a', 'x', 'T', { deletedAt: T0 })] }, inc: { snippets: [snip('a', 'x', 'U')] }, want: [['snippet', 'new', null]] },
    { name: 'deleted and draft incoming entries make no item', local: {}, inc: { snippets: [snip('a', 'x', 'T', { deletedAt: T0 }), snip('b', 'y', 'T', { draft: true })] }, want: [] },
    { name: 'default with the same seedKey, other content', local: { snippets: [seeded(snip('a', 'mfg', 'Gruß', { seedKey: 's:mfg' }))] }, inc: { snippets: [snip('b', 'mfgx', 'Grüße', { seedKey: 's:mfg' })] }, want: [['snippet', 'clash', 'a', 'seedLocal']] },
    { name: 'default with the same id, other content', local: { snippets: [seeded(snip('a', 'mfg', 'Gruß', { seedKey: 's:mfg' }))] }, inc: { snippets: [snip('a', 'mfg', 'Grüße', { seedKey: 's:mfg' })] }, want: [['snippet', 'diff', 'a', 'seedLocal']] },
    { name: 'a changed default is asked about', local: { snippets: [seeded(snip('a', 'mfg', 'Gruß', { seedKey: 's:mfg' }), T0)].map(e => ({ ...e, updatedAt: T1 })) }, inc: { snippets: [snip('b', 'mfg', 'Grüße', { seedKey: 's:mfg' })] }, want: [['snippet', 'clash', 'a']] },
    { name: 'the same default is same, not seedLocal', local: { snippets: [seeded(snip('a', 'mfg', 'Gruß', { seedKey: 's:mfg' }))] }, inc: { snippets: [snip('b', 'mfg', 'Gruß', { seedKey: 's:mfg' })] }, want: [['snippet', 'same', 'a']] },
    { name: 'a default of the other kind is never seedLocal', local: { dateStrings: [seeded(date('d', 'heute'))] }, inc: { snippets: [snip('b', 'heute')] }, want: [['snippet', 'clash', 'd', 'noReplace']] },
    { name: 'date strings: format, mode and ask', local: { dateStrings: [date('d1', 'a'), date('d2', 'b'), date('d3', 'c', 'f', { mode: 'instant' })] },
      inc: { dateStrings: [date('x1', 'a', 'yyyy'), date('d2', 'b', 'dd.MM.yyyy', { mode: 'confirm', ask: false }), date('d3', 'c', 'f')] },
      want: [['date', 'clash', 'd1'], ['date', 'same', 'd2'], ['date', 'diff', 'd3']] },
  ];
  for (const c of cases) assert.deepEqual(brief(T.compare(state(c.local), state(c.inc))), c.want, c.name);
});

test('compare at a first sign-in: "same" only when everything the user can edit is equal; an import keeps its rule', () => {
  const cats = { categories: [{ id: 'c1', name: 'Privat' }, { id: 'c3', name: 'Arbeit' }] };
  const theirs = { categories: [{ id: 'c2', name: 'privat' }, { id: 'c4', name: 'Arbeit' }] };
  const cases = [
    { name: '"Aktiv" differs', local: snip('a', 'mfg', 'T', { enabled: false }), inc: snip('b', 'mfg'), sync: 'clash', file: 'same' },
    { name: 'the same id, "Aktiv" differs', local: snip('a', 'mfg', 'T', { enabled: false }), inc: snip('a', 'mfg'), sync: 'diff', file: 'same' },
    { name: 'the category differs', local: snip('a', 'mfg', 'T', { categoryId: 'c3' }), inc: snip('b', 'mfg', 'T', { categoryId: 'c2' }), sync: 'clash', file: 'same' },
    { name: 'one without a category', local: snip('a', 'mfg'), inc: snip('b', 'mfg', 'T', { categoryId: 'c2' }), sync: 'clash', file: 'same' },
    { name: 'the computer differs', local: snip('a', 'mfg', 'T', { pcId: 'pc1' }), inc: snip('b', 'mfg', 'T', { pcId: 'pc2' }), sync: 'clash', file: 'same' },
    { name: 'the window rule differs', local: snip('a', 'mfg', 'T', { winMode: 'own', windows: [{ exe: 'x.exe' }] }), inc: snip('b', 'mfg'), sync: 'clash', file: 'same' },
    { name: 'a category of one name under other ids', local: snip('a', 'mfg', 'T', { categoryId: 'c1' }), inc: snip('b', 'mfg', 'T', { categoryId: 'c2' }), sync: 'same', file: 'same' },
    { name: 'everything equal, "Aktiv" missing on one', local: snip('a', 'mfg', 'T', { enabled: true, categoryId: 'c3' }), inc: snip('b', 'MFG', 'T', { categoryId: 'c4' }), sync: 'same', file: 'same' },
    { name: 'date strings: "Aktiv" differs', local: date('d', 'heute', 'f', { enabled: false }), inc: date('e', 'heute', 'f'), sync: 'clash', file: 'same' },
  ];
  for (const c of cases) {
    const list = c.local.format ? 'dateStrings' : 'snippets';
    const local = state({ ...cats, [list]: [c.local] }), inc = state({ ...theirs, [list]: [c.inc] });
    assert.equal(T.compare(local, inc, null, { exact: true })[0].status, c.sync, c.name + ', first sign-in');
    assert.equal(T.compare(local, inc)[0].status, c.file, c.name + ', import');
  }
});

test('compare: hotkeys', () => {
  const ren = (id, keys, fn, format, x = {}) => hk(id, { module: 'date', action: 'rename', keys, fn, format, ...x });
  const flow = (id, keys, exe) => hk(id, { module: 'auto', action: 'macro', keys, target: exe ? { exe } : undefined });
  const cases = [
    { name: 'same id, bookkeeping aside', local: [hk('a', { keys: '^g', sortOrder: 1 })], inc: [hk('a', { keys: '^g', sortOrder: 5, updatedAt: T1 })], want: [['hotkey', 'same', 'a']] },
    { name: 'same id, other content', local: [hk('a', { keys: '^g' })], inc: [hk('a', { keys: '^h' })], want: [['hotkey', 'diff', 'a']] },
    { name: 'same keys, other case', local: [hk('a', { keys: '^!G' })], inc: [hk('b', { keys: '^!g', action: 'gmaps' })], want: [['hotkey', 'clash', 'a']] },
    { name: 'same keys, same content', local: [hk('a', { keys: '^!g' })], inc: [hk('b', { keys: '^!g' })], want: [['hotkey', 'same', 'a']] },
    { name: 'incoming keys on a local keys2', local: [hk('a', { module: 'win', action: 'wswitch', keys: '^1', keys2: '^2' })], inc: [hk('b', { keys: '^2' })], want: [['hotkey', 'clash', 'a']] },
    { name: 'incoming keys2 on a local keys', local: [hk('a', { keys: '^2' })], inc: [hk('b', { module: 'win', action: 'wswitch', keys: '^1', keys2: '^2' })], want: [['hotkey', 'clash', 'a']] },
    { name: 'incoming keys2 on a local keys2', local: [hk('a', { module: 'win', action: 'wswitch', keys: '^3', keys2: '^2' })], inc: [hk('b', { module: 'win', action: 'wswitch', keys: '^1', keys2: '^2' })], want: [['hotkey', 'clash', 'a']] },
    { name: 'keys go before keys2', local: [hk('a', { keys: '^2' }), hk('c', { keys: '^1', action: 'gmaps' })], inc: [hk('b', { module: 'win', action: 'wswitch', keys: '^1', keys2: '^2' })], want: [['hotkey', 'clash', 'c']] },
    { name: 'flows on other programs', local: [flow('a', 'F1', 'acro.exe')], inc: [flow('b', 'F1', 'chrome.exe')], want: [['hotkey', 'new', null]] },
    { name: 'the first flow that is not separate', local: [flow('a', 'F1', 'acro.exe'), flow('c', 'F1', 'chrome.exe')], inc: [flow('b', 'F1', 'chrome.exe')], want: [['hotkey', 'same', 'c']] },
    { name: 'without keys: the same keyless signature', local: [hk('a', { keys: '^g' }), hk('c', { enabled: false })], inc: [hk('b')], want: [['hotkey', 'clash', 'c']] },
    { name: 'without keys: another signature', local: [hk('c', { action: 'gmaps' })], inc: [hk('b')], want: [['hotkey', 'new', null]] },
    { name: 'default by seedKey', local: [seeded(hk('a', { keys: '^g', seedKey: 'g:gsearch' }))], inc: [hk('b', { keys: '^x', seedKey: 'g:gsearch' })], want: [['hotkey', 'clash', 'a', 'seedLocal']] },
    { name: 'default by id', local: [seeded(hk('a', { keys: '^g' }))], inc: [hk('a', { keys: '^x' })], want: [['hotkey', 'diff', 'a', 'seedLocal']] },
    { name: 'a default by signature', local: [seeded(hk('a', { keys: '^g' }))], inc: [hk('b', { keys: '^x' })], want: [['hotkey', 'clash', 'a', 'seedLocal']] },
    { name: 'a changed hotkey is not matched by signature alone', local: [hk('a', { keys: '^g' })], inc: [hk('b', { keys: '^x' })], want: [['hotkey', 'new', null]] },
    { name: 'two defaults of one signature: one each (claimed)', local: [seeded(hk('a', { keys: '^1' })), seeded(hk('c', { keys: '^2' }))], inc: [hk('x', { keys: '^8' }), hk('y', { keys: '^9' }), hk('z', { keys: '^7' })],
      want: [['hotkey', 'clash', 'a', 'seedLocal'], ['hotkey', 'clash', 'c', 'seedLocal'], ['hotkey', 'new', null]] },
    { name: 'two defaults of one seedKey: one each', local: [seeded(hk('a', { keys: '^1', seedKey: 'g:k' })), seeded(hk('c', { keys: '^2', seedKey: 'g:k' }))], inc: [hk('x', { keys: '^8', seedKey: 'g:k' }), hk('y', { keys: '^9', seedKey: 'g:k' })],
      want: [['hotkey', 'clash', 'a', 'seedLocal'], ['hotkey', 'clash', 'c', 'seedLocal']] },
    { name: 'a default matched by id is claimed', local: [seeded(hk('a', { keys: '^1' })), seeded(hk('c', { keys: '^2' }))], inc: [hk('a', { keys: '^8' }), hk('y', { keys: '^9' })],
      want: [['hotkey', 'diff', 'a', 'seedLocal'], ['hotkey', 'clash', 'c', 'seedLocal']] },
    { name: 'rename defaults: the same keys', local: [seeded(ren('r1', '^F2', 'prefix', 'yyyy')), seeded(ren('r2', '^F3', 'version', 'v'))], inc: [ren('n', '^f3', 'prefix', 'x')], want: [['hotkey', 'same', 'r2']].map(() => ['hotkey', 'clash', 'r2', 'seedLocal']) },
    { name: 'rename defaults: the same fn and format', local: [seeded(ren('r1', '^F2', 'prefix', 'yyyy')), seeded(ren('r2', '^F3', 'version', 'v'))], inc: [ren('n', '^F9', 'version', 'v')], want: [['hotkey', 'clash', 'r2', 'seedLocal']] },
    { name: 'rename defaults: the first of both rules', local: [seeded(ren('r1', '^F2', 'version', 'v')), seeded(ren('r2', '^F3', 'prefix', 'x'))], inc: [ren('n', '^F3', 'version', 'v', { enter: true })], want: [['hotkey', 'clash', 'r2', 'seedLocal']] },
    { name: 'rename defaults: neither rule', local: [seeded(ren('r1', '^F2', 'prefix', 'yyyy'))], inc: [ren('n', '^F9', 'version', 'v')], want: [['hotkey', 'new', null]] },
    { name: 'deleted local hotkeys are not matched', local: [hk('a', { keys: '^g', deletedAt: T0 })], inc: [hk('b', { keys: '^g', action: 'gmaps' }), hk('a', { keys: '^g' })], want: [['hotkey', 'new', null], ['hotkey', 'new', null]] },
  ];
  for (const c of cases) assert.deepEqual(brief(T.compare(state({ hotkeys: c.local }), state({ hotkeys: c.inc }))), c.want, c.name);
});

test('compare: modules, ids, labels and the settings item', () => {
  const local = state({ settings: { theme: 'dark', tooltips: true, pcId: 'p1' } });
  const inc = state({
    snippets: [snip('s', 'mfg')],
    dateStrings: [date('d', 'heute')],
    hotkeys: [hk('h1', { keys: '^g' }), hk('h2', { module: 'win', action: 'wtop' }), hk('h3', { module: 'ctx', action: 'add', keys: '' })],
    settings: { theme: 'light', tooltips: true, autostart: false, pcId: 'p2' },
  });
  const items = T.compare(local, inc);
  assert.deepEqual(items.map(i => [i.id, i.kind, i.module, i.label]), [
    ['i0', 'snippet', 'text', 'mfg'], ['i1', 'date', 'date', 'heute'], ['i2', 'hotkey', 'google', '^g'],
    ['i3', 'hotkey', 'win', 'wtop'], ['i4', 'hotkey', 'text', 'add'],
    ['i5', 'settings', 'settings', 'Einstellungen (Design, Tooltips, Reihenfolge, Ausnahmen)'],
  ]);
  assert.deepEqual(items[5].inc, { theme: 'light', tooltips: true });
  assert.deepEqual(items[5].local, { theme: 'dark', tooltips: true });
  assert.equal(items[5].status, 'diff');

  const calls = [];
  const labelled = T.compare(local, inc, (kind, e) => { calls.push(kind); return kind + ':' + e.id; });
  assert.deepEqual(labelled.slice(0, 2).map(i => i.label), ['snippet:s', 'date:d']);
  assert.deepEqual(calls, ['snippet', 'date', 'hotkey', 'hotkey', 'hotkey']);

  const settings = [
    { name: 'equal values', local: { theme: 'dark', moduleOrder: ['a', 'b'] }, inc: { theme: 'dark', moduleOrder: ['a', 'b'] }, want: 'same' },
    { name: 'equal maps in another key order', local: { infoClosed: { a: 1, b: 0 } }, inc: { infoClosed: { b: 0, a: 1 } }, want: 'same' },
    { name: 'missing locally', local: {}, inc: { crypto: { salt: 'x' } }, want: 'diff' },
    { name: 'only local keys incoming', local: { theme: 'dark' }, inc: { autostart: true, pcId: 'x' }, want: null },
    { name: 'no settings incoming', local: { theme: 'dark' }, inc: null, want: null },
  ];
  for (const c of settings) {
    const got = T.compare(state({ settings: c.local }), state({ settings: c.inc }));
    assert.deepEqual(got.map(i => i.status), c.want ? [c.want] : [], c.name);
  }
  assert.deepEqual(T.compare({}, {}), [], 'missing lists count as empty');
});

// One apply on a local state, the incoming state and the choice per item index.
function run(local, inc, choose, o = {}) {
  const items = T.compare(local, inc);
  const sel = {};
  items.forEach((it, i) => {
    const c = typeof choose === 'function' ? choose(it, i) : choose[i];
    if (c) sel[it.id] = c;
  });
  const before = JSON.stringify(local);
  const r = T.apply(local, items, sel, options({ incoming: inc, ...o }));
  assert.equal(JSON.stringify(local), before, 'local is not changed');
  return { items, ...r };
}
const take = res => ({ take: true, res });
const byId = (list, id) => list.find(e => e.id === id);

test('apply: the edge cases', () => {
  const cases = [
    {
      name: 'a snippet on a date string trigger: replace is never carried out',
      local: state({ dateStrings: [date('d', 'heute')] }), inc: state({ snippets: [snip('s', 'heute')] }), choose: [take('replace')],
      check: (out, sum) => {
        assert.deepEqual(sum, { added: 0, replaced: 0, skipped: 1 });
        assert.deepEqual(out.dateStrings, [date('d', 'heute')]);
        assert.deepEqual(out.snippets, []);
      },
    },
    {
      name: 'a snippet on a date string trigger: both adds it with the trigger followed by 2',
      local: state({ dateStrings: [date('d', 'heute')] }), inc: state({ snippets: [snip('s', 'heute')] }), choose: [take('both')],
      check: (out, sum) => {
        assert.deepEqual(sum, { added: 1, replaced: 0, skipped: 0 });
        assert.deepEqual(out.snippets, [{ id: 'new-1', trigger: 'heute2', text: 'T', updatedAt: NOW, deletedAt: null, categoryId: null }]);
      },
    },
    {
      name: 'the same id as a deleted local entry is added under a new id',
      local: state({ snippets: [snip('a', 'x', 'old', { deletedAt: T0 })] }), inc: state({ snippets: [snip('a', 'x', 'new')] }), choose: [take('replace')],
      check: (out, sum) => {
        assert.deepEqual(sum, { added: 1, replaced: 0, skipped: 0 });
        assert.deepEqual(out.snippets.map(e => [e.id, e.text, e.deletedAt]), [['a', 'old', T0], ['new-1', 'new', null]]);
      },
    },
    {
      name: 'a default with the same seedKey replaces the local unchanged default without asking',
      local: state({ snippets: [seeded(snip('a', 'mfg', 'Gruß', { seedKey: 's:mfg' }))] }),
      inc: state({ snippets: [seeded(snip('b', 'mfg', 'Grüße', { seedKey: 's:mfg' }), T1)] }), choose: [take('skip')],
      check: (out, sum) => {
        assert.deepEqual(sum, { added: 1, replaced: 0, skipped: 0 });
        assert.deepEqual(out.snippets[0], { id: 'a', trigger: 'mfg', text: 'Gruß', seedKey: 's:mfg', updatedAt: NOW, deletedAt: NOW });
        assert.deepEqual(out.snippets[1], { id: 'b', trigger: 'mfg', text: 'Grüße', seedKey: 's:mfg', updatedAt: NOW, deletedAt: null, categoryId: null });
      },
    },
    {
      name: 'a default with the same id: the local one is deleted, the incoming one added under a new id',
      local: state({ snippets: [seeded(snip('a', 'mfg', 'Gruß', { seedKey: 's:mfg' }))] }),
      inc: state({ snippets: [snip('a', 'mfg', 'Grüße', { seedKey: 's:mfg' })] }), choose: [take('replace')],
      check: (out, sum) => {
        assert.deepEqual(sum, { added: 1, replaced: 0, skipped: 0 });
        assert.deepEqual(out.snippets.map(e => [e.id, e.text, e.deletedAt, 'seed' in e]), [['a', 'Gruß', NOW, false], ['new-1', 'Grüße', null, false]]);
      },
    },
    {
      name: 'both on a hotkey yields an entry without key combination',
      local: state({ hotkeys: [hk('a', { keys: '^g' }), hk('o', { keys: '^w', action: 'claude' })] }),
      inc: state({ hotkeys: [hk('b', { keys: '^g', action: 'gmaps' }), hk('c', { module: 'win', action: 'wswitch', keys: '^w', keys2: '^q' })] }),
      choose: [take('both'), take('both')],
      check: (out, sum) => {
        assert.deepEqual(sum, { added: 2, replaced: 0, skipped: 0 });
        assert.deepEqual(out.hotkeys.map(h => [h.id, h.action, h.keys, h.keys2]), [['a', 'gsearch', '^g', undefined], ['o', 'claude', '^w', undefined], ['new-1', 'gmaps', '', undefined], ['new-2', 'wswitch', '', '']]);
      },
    },
    {
      name: 'replace on a hotkey whose keys another live hotkey of a clashing computer holds leaves it without those keys',
      local: state({ hotkeys: [hk('a', { keys: '^g' }), hk('o', { keys: '^m', action: 'gmaps' }), hk('p', { keys: '^n', action: 'claude', pcId: 'p2' })] }),
      inc: state({ hotkeys: [hk('a', { keys: '^M' }), hk('q', { keys: '^n', action: 'claude', pcId: 'p1', name: 'other' })] }),
      choose: [take('replace'), take('both')],
      check: (out, sum) => {
        assert.deepEqual(sum, { added: 1, replaced: 1, skipped: 0 });
        assert.deepEqual(byId(out.hotkeys, 'a'), { ...hk('a', { keys: '' }), updatedAt: NOW, deletedAt: null });
      },
    },
    {
      name: 'replace on a hotkey for another computer keeps its keys',
      local: state({ hotkeys: [hk('a', { keys: '^g' }), hk('o', { keys: '^m', action: 'gmaps', pcId: 'p1' })] }),
      inc: state({ hotkeys: [hk('a', { keys: '^m', pcId: 'p2' })] }), choose: [take('replace')],
      check: out => assert.equal(byId(out.hotkeys, 'a').keys, '^m'),
    },
    {
      name: 'an empty item list leaves the copy unchanged but for created lists',
      local: { schemaVersion: 1, snippets: [snip('a', 'x')] }, inc: {}, choose: [],
      check: (out, sum) => {
        assert.deepEqual(sum, { added: 0, replaced: 0, skipped: 0 });
        assert.deepEqual(out, { schemaVersion: 1, snippets: [snip('a', 'x')], categories: [], dateStrings: [], hotkeys: [], settings: {} });
      },
    },
    {
      name: 'same items and declined items change nothing and are not counted',
      local: state({ snippets: [snip('a', 'x'), snip('b', 'y')] }), inc: state({ snippets: [snip('a', 'x'), snip('b', 'y', 'U'), snip('c', 'z')] }),
      choose: [take('replace'), { take: false, res: 'replace' }],
      check: (out, sum) => {
        assert.deepEqual(sum, { added: 0, replaced: 0, skipped: 0 });
        assert.deepEqual(out.snippets, [snip('a', 'x'), snip('b', 'y')]);
      },
    },
    {
      name: 'replace: only the id stays, the incoming members come in, the entry is finished',
      local: state({ snippets: [snip('a', 'x', 'T', { mode: 'instant', sortOrder: 3, categoryId: 'gone' })] }),
      inc: state({ snippets: [snip('a', 'x', 'U', { encrypted: true, updatedAt: T1, deletedAt: null })] }), choose: [take('replace')],
      check: (out, sum) => {
        assert.deepEqual(sum, { added: 0, replaced: 1, skipped: 0 });
        assert.deepEqual(out.snippets, [{ id: 'a', trigger: 'x', text: 'U', encrypted: true, updatedAt: NOW, deletedAt: null, categoryId: null }]);
      },
    },
    {
      name: 'added entries: switched off with disabled, without draft and seed markers',
      local: state(), inc: state({ snippets: [seeded(snip('a', 'x', 'T', { enabled: true, seedKey: 's:x' }))], hotkeys: [hk('h', { keys: '^h' })] }),
      choose: [take('both'), take('skip')], o: { disabled: true },
      check: (out, sum) => {
        assert.deepEqual(sum, { added: 2, replaced: 0, skipped: 0 });
        assert.deepEqual(out.snippets[0], { id: 'a', trigger: 'x', text: 'T', enabled: false, seedKey: 's:x', updatedAt: NOW, deletedAt: null, categoryId: null });
        assert.deepEqual([out.hotkeys[0].enabled, out.hotkeys[0].keys], [false, '^h']);
      },
    },
    {
      name: 'replaced entries keep their switch with disabled',
      local: state({ snippets: [snip('a', 'x', 'T', { enabled: true })] }), inc: state({ snippets: [snip('a', 'x', 'U', { enabled: true })] }),
      choose: [take('replace')], o: { disabled: true },
      check: out => assert.equal(out.snippets[0].enabled, true),
    },
    {
      name: 'the settings item: incoming values in, other keys stay, each key stamped',
      local: state({ settings: { theme: 'dark', pcId: 'p', _st: { theme: { v: '"dark"', t: T0 }, pcs: { v: '{}', t: T0 } } } }),
      inc: state({ settings: { theme: 'light', moduleOrder: ['win', 'text'], pcId: 'q' } }), choose: [take('replace')],
      check: (out, sum) => {
        assert.deepEqual(sum, { added: 0, replaced: 1, skipped: 0 });
        assert.deepEqual(out.settings, {
          theme: 'light', moduleOrder: ['win', 'text'], pcId: 'p',
          _st: { theme: { v: '"light"', t: NOW }, moduleOrder: { v: '["win","text"]', t: NOW }, pcs: { v: '{}', t: T0 } },
        });
      },
    },
    {
      name: 'two incoming entries on one free trigger and one free combination: the second gives way',
      local: state(), inc: state({ snippets: [snip('a', 'x'), snip('b', 'X', 'U')], hotkeys: [hk('h', { keys: '^h' }), hk('i', { keys: '^H', action: 'gmaps' })] }),
      choose: [take(), take(), take(), take()],
      check: out => {
        assert.deepEqual(out.snippets.map(e => e.trigger), ['x', 'X2']);
        assert.deepEqual(out.hotkeys.map(e => e.keys), ['^h', '']);
      },
    },
    {
      name: 'a trigger freed by a replace is free for the next entry',
      local: state({ snippets: [snip('a', 'x')] }), inc: state({ snippets: [snip('a', 'y')], dateStrings: [date('d', 'x')] }),
      choose: [take('replace'), take('both')],
      check: out => {
        assert.deepEqual(out.snippets.map(e => e.trigger), ['y']);
        assert.deepEqual(out.dateStrings.map(e => [e.id, e.trigger]), [['new-1', 'x']]);
      },
    },
    {
      name: 'an entry of another computer keeps its trigger',
      local: state({ snippets: [snip('a', 'x', 'T', { pcId: 'p1' })] }), inc: state({ snippets: [snip('b', 'x', 'U', { pcId: 'p2' })] }),
      choose: [take('both')],
      check: out => assert.deepEqual(out.snippets.map(e => e.trigger), ['x', 'x']),
    },
    {
      name: 'a choice as a Map',
      local: state(), inc: state({ snippets: [snip('a', 'x')] }), sel: new Map([['i0', take()]]),
      check: (out, sum) => assert.equal(sum.added, 1),
    },
    {
      name: 'an unknown resolution skips',
      local: state({ snippets: [snip('a', 'x')] }), inc: state({ snippets: [snip('a', 'x', 'U')] }), choose: [take('merge')],
      check: (out, sum) => assert.deepEqual(sum, { added: 0, replaced: 0, skipped: 1 }),
    },
  ];
  for (const c of cases) {
    let r;
    if (c.sel) {
      const items = T.compare(c.local, c.inc);
      r = T.apply(c.local, items, c.sel, options({ incoming: c.inc, ...c.o }));
    } else {
      r = run(c.local, c.inc, c.choose, c.o);
    }
    try {
      c.check(r.data, r.summary);
    } catch (e) {
      e.message = `${c.name}: ${e.message}`;
      throw e;
    }
  }
});

test('apply: policy newer', () => {
  const cases = [
    { name: 'incoming newer', inc: T2, local: T1, want: 'U', sum: { added: 0, replaced: 1, skipped: 0 } },
    { name: 'equal times skip', inc: T1, local: T1, want: 'T', sum: { added: 0, replaced: 0, skipped: 1 } },
    { name: 'incoming older', inc: T0, local: T1, want: 'T', sum: { added: 0, replaced: 0, skipped: 1 } },
    { name: 'incoming without time', inc: undefined, local: T1, want: 'T', sum: { added: 0, replaced: 0, skipped: 1 } },
    { name: 'local without time', inc: T0, local: undefined, want: 'U', sum: { added: 0, replaced: 1, skipped: 0 } },
  ];
  for (const c of cases) {
    const local = state({ snippets: [snip('a', 'x', 'T', { updatedAt: c.local })] });
    const inc = state({ snippets: [snip('a', 'x', 'U', { updatedAt: c.inc })] });
    const r = run(local, inc, [take('skip')], { policy: 'newer' });
    assert.equal(r.data.snippets[0].text, c.want, c.name);
    assert.deepEqual(r.summary, c.sum, c.name);
  }
  const other = run(state({ dateStrings: [date('d', 'x', 'f', { updatedAt: T0 })] }), state({ snippets: [snip('s', 'x', 'U', { updatedAt: T2 })] }), [take('replace')], { policy: 'newer' });
  assert.deepEqual(other.summary, { added: 0, replaced: 0, skipped: 1 }, 'the other trigger kind is never replaced');
  const fresh = run(state(), state({ snippets: [snip('s', 'x')] }), [take('skip')], { policy: 'newer' });
  assert.deepEqual(fresh.summary, { added: 1, replaced: 0, skipped: 0 }, 'new entries are added');
});

test('apply: categories of taken snippets', () => {
  const cat = (id, name, x = {}) => ({ id, name, sortOrder: 0, updatedAt: T0, deletedAt: null, ...x });
  const cases = [
    { name: 'the same id is used', out: [cat('c1', 'Arbeit')], inc: [cat('c1', 'Job')], sid: 'c1', want: 'c1', cats: [cat('c1', 'Arbeit')] },
    { name: 'a deleted one of the same id is revived', out: [cat('c1', 'Arbeit', { deletedAt: T0 })], inc: [cat('c1', 'Arbeit')], sid: 'c1', want: 'c1',
      cats: [cat('c1', 'Arbeit', { updatedAt: NOW })] },
    { name: 'the same name in other case is reused', out: [cat('c1', 'Arbeit')], inc: [cat('c2', 'ARBEIT')], sid: 'c2', want: 'c1', cats: [cat('c1', 'Arbeit')] },
    { name: 'a deleted one of the same name is not reused', out: [cat('c1', 'Arbeit', { deletedAt: T0, sortOrder: 9 })], inc: [cat('c2', 'arbeit')], sid: 'c2', want: 'c2',
      cats: [cat('c1', 'Arbeit', { deletedAt: T0, sortOrder: 9 }), cat('c2', 'arbeit', { updatedAt: NOW })] },
    { name: 'a new one goes last', out: [cat('c1', 'A', { sortOrder: 4 }), { id: 'c3', name: 'B', updatedAt: T0 }], inc: [cat('c2', 'C', { sortOrder: 0, seedKey: 'c:c' })], sid: 'c2', want: 'c2',
      cats: [cat('c1', 'A', { sortOrder: 4 }), { id: 'c3', name: 'B', updatedAt: T0 }, cat('c2', 'C', { sortOrder: 5, seedKey: 'c:c', updatedAt: NOW })] },
    { name: 'the first one gets 0', out: [], inc: [cat('c2', 'C', { sortOrder: 7 })], sid: 'c2', want: 'c2', cats: [cat('c2', 'C', { updatedAt: NOW })] },
    { name: 'unknown id', out: [cat('c1', 'A')], inc: [], sid: 'cx', want: null, cats: [cat('c1', 'A')] },
    { name: 'no category', out: [cat('c1', 'A')], inc: [], sid: undefined, want: null, cats: [cat('c1', 'A')] },
    { name: 'a category deleted on the other side is not recreated', out: [], inc: [cat('c2', 'C', { deletedAt: T0 })], sid: 'c2', want: null, cats: [] },
    { name: 'one the other side joined into another stands for the kept one', out: [], inc: [cat('c1', 'privat')], joins: [{ kind: 'category', id: 'c2', into: 'c1' }],
      sid: 'c2', want: 'c1', cats: [cat('c1', 'privat', { updatedAt: NOW })] },
    { name: '... and for one here of the kept one\'s name', out: [cat('c3', 'Privat')], inc: [cat('c1', 'privat')], joins: [{ kind: 'category', id: 'c2', into: 'c1' }],
      sid: 'c2', want: 'c3', cats: [cat('c3', 'Privat')] },
  ];
  for (const c of cases) {
    const local = state({ categories: c.out });
    const inc = state({ categories: c.inc, snippets: [snip('s', 'x', 'T', { categoryId: c.sid })], joins: c.joins });
    const r = run(local, inc, [take()]);
    assert.equal(r.data.snippets[0].categoryId, c.want, c.name);
    assert.deepEqual(r.data.categories, c.cats, c.name);
  }
  // Two snippets of one new category add it once; a taken date string has no category.
  const r = run(state(), state({ categories: [cat('c', 'C')], snippets: [snip('a', 'x', 'T', { categoryId: 'c' }), snip('b', 'y', 'T', { categoryId: 'c' })], dateStrings: [date('d', 'z', 'f', { categoryId: 'c' })] }), () => take());
  assert.equal(r.data.categories.length, 1);
  assert.deepEqual(r.data.snippets.map(s => s.categoryId), ['c', 'c']);
  assert.equal(r.data.dateStrings[0].categoryId, 'c', 'date strings are not mapped');
});

test('apply: sync mode', () => {
  const local = state({
    snippets: [snip('a', 'x'), snip('b', 'y')],
    hotkeys: [hk('h', { keys: '^h' })],
    settings: { theme: 'dark', _st: { theme: { v: '"dark"', t: T0 } } },
  });
  const inc = state({
    snippets: [snip('a', 'x', 'U'), snip('c', 'y', 'U'), snip('n', 'neu'), snip('b', 'y', 'T')],
    hotkeys: [hk('k', { keys: '^h', action: 'gmaps' })],
    settings: { theme: 'light', tooltips: false },
  });
  const r = run(local, inc, [undefined, { take: false }, { take: false, res: 'both' }, undefined, take('skip'), { take: false }], { sync: true });
  assert.deepEqual(r.items.map(i => [i.id, i.status]), [['i0', 'diff'], ['i1', 'clash'], ['i2', 'new'], ['i3', 'same'], ['i4', 'clash'], ['i5', 'diff']]);
  assert.deepEqual(r.summary, { added: 0, replaced: 0, skipped: 1, ignoredIds: ['c', 'n', 'k'] });
  assert.equal(byId(r.data.snippets, 'a').updatedAt, NOW, 'a declined diff: the local version wins');
  // "b" is the account's own record and kept over the clashing "c": the
  // choice travels with its version, two milliseconds on (past a merge's
  // own change of it); nothing else changes.
  assert.equal(byId(r.data.snippets, 'b').updatedAt, '2026-01-01T00:00:00.002Z', 'a record kept over a clashing one');
  assert.deepEqual(byId(r.data.snippets, 'b').keptOver, { c: NOW });
  assert.deepEqual(byId(r.data.hotkeys, 'h').keptOver, { k: NOW }, 'a hotkey kept over one on its keys');
  assert.equal(byId(r.data.snippets, 'b').text, 'T');
  assert.equal(r.data.settings.theme, 'dark');
  assert.deepEqual(r.data.settings._st, { theme: { v: '"dark"', t: NOW }, tooltips: { v: 'null', t: NOW } });

  // A taken item, a replace without target, and the same choice outside sync mode.
  const taken = run(local, inc, [take('replace'), take('replace')], { sync: true });
  assert.deepEqual(taken.summary, { added: 0, replaced: 2, skipped: 0, ignoredIds: ['n', 'k'] });
  const plain = run(local, inc, [take('skip')]);
  assert.deepEqual(plain.summary, { added: 0, replaced: 0, skipped: 1 });
  assert.equal(byId(plain.data.snippets, 'a').updatedAt, T0);
  assert.deepEqual(plain.data.settings, local.settings);

  const gone = { id: 'i0', kind: 'snippet', status: 'diff', inc: snip('z', 'q'), local: snip('z', 'q', 'old'), noReplace: false, seedLocal: false };
  const r2 = T.apply(state(), [gone], { i0: take('replace') }, options({ sync: true }));
  assert.deepEqual(r2.summary, { added: 0, replaced: 0, skipped: 1, ignoredIds: ['z'] }, 'a replace without target is skipped');
});

test('apply, sync mode: a record replaced by a clashing one of the account becomes that record, in its version', () => {
  const menu = ref => ({ ctxMenus: [{ id: 'm', items: [{ id: 'i', kind: 'ref', src: 'snippet', ref }] }] });
  const cases = [
    { name: 'taken under the account\'s id and time; the one given up leaves no trace',
      local: [snip('b-1', 'gr', 'Servus')], inc: [snip('a-1', 'gr', 'Hallo', { updatedAt: T1 })], sync: true,
      all: [['a-1', 'Hallo', T1, null]], ref: 'a-1' },
    { name: 'a record the account holds under its own id too keeps it',
      local: [snip('b-1', 'gr', 'Servus')], inc: [snip('b-1', 'gr', 'Servus'), snip('a-1', 'GR', 'Hallo', { updatedAt: T1 })], sync: true,
      all: [['b-1', 'Hallo', NOW, null]], ref: 'b-1' },
    { name: 'a record the account holds as deleted keeps its id',
      local: [snip('b-1', 'gr', 'Servus')], inc: [snip('a-1', 'gr', 'Hallo', { updatedAt: T1 })], deleted: ['snippet\nb-1'], sync: true,
      all: [['b-1', 'Hallo', NOW, null]], ref: 'b-1' },
    { name: 'this computer holds the account\'s id as deleted: the record keeps its own',
      local: [snip('b-1', 'gr', 'Servus'), snip('a-1', 'alt', 'weg', { deletedAt: T0 })], inc: [snip('a-1', 'gr', 'Hallo', { updatedAt: T1 })], sync: true,
      all: [['a-1', 'weg', T0, T0], ['b-1', 'Hallo', NOW, null]], ref: 'b-1' },
    { name: 'a "Geheim" record too: the user gave it up',
      local: [snip('b-1', 'gr', 'Servus', { localOnly: true })], inc: [snip('a-1', 'gr', 'Hallo', { updatedAt: T1 })], sync: true,
      all: [['a-1', 'Hallo', T1, null]], ref: 'a-1' },
    { name: 'a "Geheim" record the account holds as deleted too: its switch, or a join made elsewhere, is no version of it',
      local: [snip('b-1', 'gr', 'Servus', { localOnly: true })], inc: [snip('a-1', 'gr', 'Hallo', { updatedAt: T1 })], deleted: ['snippet\nb-1'], sync: true,
      all: [['a-1', 'Hallo', T1, null]], ref: 'a-1' },
    { name: 'an import outside sync mode replaces the text in place',
      local: [snip('b-1', 'gr', 'Servus')], inc: [snip('a-1', 'gr', 'Hallo', { updatedAt: T1 })], sync: false,
      all: [['b-1', 'Hallo', NOW, null]], ref: 'b-1' },
  ];
  for (const c of cases) {
    const local = state({ snippets: c.local, settings: menu('b-1') });
    const deletedWhen = Object.fromEntries((c.deleted || []).map(k => [k, T0]));
    const r = run(local, { ...state({ snippets: c.inc }), deletedIds: c.deleted || [], deletedWhen }, it => (it.status === 'clash' ? take('replace') : undefined), { sync: c.sync });
    assert.deepEqual(r.data.snippets.map(s => [s.id, s.text, s.updatedAt, s.deletedAt ?? null]).sort(), c.all, c.name);
    // Noted as given up, so that the one it became follows it where it comes back.
    const became = c.all.find(e => !e[3])[0];
    // One given up "Geheim" says so: the account's versions of it ended with its switch.
    const secret = c.local[0].localOnly ? { localOnly: true } : {};
    assert.deepEqual(r.summary.gaveUp || [], became === 'b-1' ? [] : [{ kind: 'snippet', id: 'b-1', into: became, ...secret }], c.name + ': given up');
    assert.equal(r.data.settings.ctxMenus[0].items[0].ref, c.ref, c.name + ': the menu entry');
    assert.equal(r.summary.replaced, 1, c.name);
    assert.deepEqual(r.summary.ignoredIds || [], [], c.name + ': nothing declined');
  }
});

test('apply, sync mode: "Beide behalten" keeps both versions, identical twins take the account\'s id', () => {
  const local = state({
    snippets: [snip('a', 'x', 'mine'), snip('z-twin', 'gr', 'Hallo'), snip('secret', 'pw', 'p', { localOnly: true })],
    hotkeys: [hk('z-h', { keys: '^q' })],
    settings: { ctxMenus: [{ id: 'm', items: [{ id: 'i', kind: 'ref', src: 'snippet', ref: 'z-twin' }] }], autoOk: { 'z-h': 'sig' } },
  });
  const inc = state({
    snippets: [snip('a', 'x', 'theirs', { updatedAt: T2 }), snip('b-twin', 'GR', 'Hallo', { updatedAt: T1 }), snip('c-pw', 'pw', 'p')],
    hotkeys: [hk('b-h', { keys: '^q', updatedAt: T1 })],
  });
  const r = run(local, inc, [take('both')], { sync: true });
  assert.deepEqual(r.items.map(i => i.status), ['diff', 'same', 'same', 'same']);
  // Both versions of "a" survive: the local one under the shared id with the
  // apply's time, so the next pass takes it over the account's older row; the
  // copy of the account's under a new id as the account's version (renamed,
  // so just after it), which no user edited at the apply: an edit made
  // elsewhere after that version must still beat it.
  assert.deepEqual(r.data.snippets.filter(s => s.text === 'mine' || s.text === 'theirs').map(s => [s.id, s.text, s.trigger, s.updatedAt]),
    [['a', 'mine', 'x', NOW], ['new-1', 'theirs', 'x2', '2026-03-01T00:00:00.001Z']]);
  // The identical twin becomes the account's record; the context menu and the approval follow.
  const twin = r.data.snippets.find(s => s.trigger.toLowerCase() === 'gr');
  assert.deepEqual([twin.id, twin.trigger, twin.updatedAt], ['b-twin', 'GR', T1]);
  assert.equal(r.data.snippets.filter(s => s.text === 'Hallo').length, 1);
  assert.equal(r.data.settings.ctxMenus[0].items[0].ref, 'b-twin');
  assert.deepEqual(r.data.hotkeys.map(h => h.id), ['b-h']);
  assert.deepEqual(r.data.settings.autoOk, { 'b-h': 'sig' });
  // A local-only entry keeps its own id: it never travels.
  assert.ok(r.data.snippets.some(s => s.id === 'secret'));
  // Outside sync mode an import takes no ids.
  const plain = run(local, inc, [take('both')]);
  assert.ok(plain.data.snippets.some(s => s.id === 'z-twin'));
  assert.equal(byId(plain.data.snippets, 'a').updatedAt, T0);
});

// `joined` names what was joined into a record under its own id.
test('apply: a record that takes the account\'s version under another id does not name what was joined into that one', () => {
  const J = { 'z-old': T1 };
  const cases = [
    // In sync mode it becomes the account's record, with what was joined into that.
    { name: 'replaced, with joins of its own', local: snip('a', 'x', 'mine', { joined: { 'a-old': T0 } }), inc: snip('b', 'x', 'theirs', { joined: J }), res: 'replace', id: 'a', want: { 'a-old': T0 }, synced: ['b', J] },
    { name: 'replaced, without', local: snip('a', 'x', 'mine'), inc: snip('b', 'x', 'theirs', { joined: J }), res: 'replace', id: 'a', want: undefined, synced: ['b', J] },
    { name: 'replaced by its own record\'s version', local: snip('b', 'x', 'mine'), inc: snip('b', 'x', 'theirs', { joined: J, updatedAt: T2 }), res: 'replace', id: 'b', want: J },
    // In sync mode it is the account's record itself, beside this computer's.
    { name: 'kept beside it as a copy', local: snip('a', 'x', 'mine'), inc: snip('b', 'x', 'theirs', { joined: J }), res: 'both', id: 'new-1', want: undefined, synced: ['b', J] },
    { name: 'a copy of its own record', local: snip('b', 'x', 'mine'), inc: snip('b', 'x', 'theirs', { joined: J, updatedAt: T2 }), res: 'both', id: 'new-1', want: undefined },
  ];
  for (const c of cases) {
    for (const sync of [true, false]) {
      const r = run(state({ snippets: [c.local] }), state({ snippets: [c.inc] }), [take(c.res)], { sync });
      const [id, want] = sync && c.synced ? c.synced : [c.id, c.want];
      assert.equal(byId(r.data.snippets, id).text, 'theirs', `${c.name}, sync ${sync}: taken`);
      assert.deepEqual(byId(r.data.snippets, id).joined, want, `${c.name}, sync ${sync}`);
    }
  }
});

test('apply, sync mode: a record the account holds under its own id is not given up for an identical one', () => {
  // Here "s1" is the account's "s1" in another version, and equal to the
  // account's "s2": taking "s2"'s id would leave the account's "s1" with no
  // record here, declined for good though the user only kept this version.
  const local = state({ snippets: [snip('s1', 'sig', 'Hallo', { updatedAt: T1 })] });
  const inc = state({ snippets: [snip('s1', 'gr', 'Grüße', { updatedAt: T2 }), snip('s2', 'sig', 'Hallo', { updatedAt: T1 })] });
  const r = run(local, inc, [{ take: false }], { sync: true });
  assert.deepEqual(r.items.map(i => [i.status, i.inc.id, i.local.id]), [['diff', 's1', 's1'], ['same', 's2', 's1']]);
  assert.deepEqual(r.data.snippets.map(s => [s.id, s.trigger, s.updatedAt]), [['s1', 'sig', NOW]]);
  assert.deepEqual(r.summary.ignoredIds, []);
});

test('apply, sync mode: a record given up for the account\'s identical one is still the one another item replaces', () => {
  // The account holds two records on one trigger: one identical to the
  // local record, which takes its id, and one that the user takes in its
  // place. In either order the local record ends under the account's id
  // with the taken version, and nothing taken is declined.
  const same = snip('a-1', 'mfg', 'Hallo', { updatedAt: T1 });
  const other = snip('c-2', 'mfg', 'Servus', { updatedAt: T2 });
  for (const order of [[same, other], [other, same]]) {
    const what = order.map(e => e.id).join(', ');
    const r = run(state({ snippets: [snip('b-1', 'mfg', 'Hallo')] }), state({ snippets: order }), it => (it.status === 'clash' ? take('replace') : undefined), { sync: true });
    assert.deepEqual(r.items.map(i => [i.status, i.inc.id, i.local.id]), order.map(e => [e === same ? 'same' : 'clash', e.id, 'b-1']), what);
    assert.deepEqual(r.data.snippets.map(s => [s.id, s.text, s.updatedAt]), [['a-1', 'Servus', NOW]], what);
    assert.deepEqual(r.summary.ignoredIds, [], what);
    assert.deepEqual(r.summary.gaveUp, [{ kind: 'snippet', id: 'b-1', into: 'a-1' }], what);
  }
});

test('apply, sync mode: a "Geheim" record that another item replaces is not given up for one identical to its old version', () => {
  // Found identical while kept here alone, then given the other record's
  // version: it is not the identical one any more, in either order.
  const same = snip('a-1', 'mfg', 'Hallo', { updatedAt: T1 });
  const other = snip('c-2', 'mfg', 'Servus', { updatedAt: T2 });
  for (const order of [[same, other], [other, same]]) {
    const what = order.map(e => e.id).join(', ');
    const r = run(state({ snippets: [snip('b-1', 'mfg', 'Hallo', { localOnly: true })] }), state({ snippets: order }), it => (it.status === 'clash' ? take('replace') : undefined), { sync: true });
    assert.deepEqual(r.data.snippets.map(s => [s.id, s.text, s.localOnly ?? false]), [['b-1', 'Servus', false]], what);
    assert.equal(r.summary.gaveUp, undefined, what);
  }
});

test('apply: no two live hotkeys of clashing computers share a combination afterwards', () => {
  // The incoming keys2 is looked up too: a window switch whose second
  // combination a local shortcut holds is a clash to decide, not silently new.
  const local = state({ hotkeys: [hk('g', { keys: '^!s' })] });
  const inc = state({ hotkeys: [hk('w', { module: 'win', action: 'wswitch', keys: '^!e', keys2: '^!S' })] });
  const items = T.compare(local, inc);
  assert.deepEqual(brief(items), [['hotkey', 'clash', 'g']]);
  const both = run(local, inc, [take('both')]);
  assert.deepEqual(both.data.hotkeys.map(h => [h.id, h.keys, h.keys2]), [['g', '^!s', undefined], ['new-1', '', '']]);
  const replaced = run(local, inc, [take('replace')]);
  assert.deepEqual(replaced.data.hotkeys.map(h => [h.id, h.action, h.keys, h.keys2]), [['g', 'wswitch', '^!e', '^!S']]);
  const added = run(local, state({ hotkeys: [hk('w', { module: 'win', action: 'wswitch', keys: '^!e', keys2: '^!S', pcId: 'p1' })] }), [take('both')]);
  assert.deepEqual(added.data.hotkeys.map(h => [h.keys, h.keys2]), [['^!s', undefined], ['', '']]);

  // Random states: whatever is chosen, the live combinations stay apart.
  let seed = 7;
  const rnd = n => ((seed = (seed * 1103515245 + 12345) % 2147483648) % n);
  const combo = () => ['', '^1', '^2', '^3', '^4', '!1', '!2'][rnd(7)];
  const pc = () => ['', '', 'p1', 'p2'][rnd(4)];
  const someHotkey = (id, i) => {
    const h = hk(id, { action: ['gsearch', 'gmaps', 'claude'][rnd(3)], keys: combo(), pcId: pc() || undefined });
    if (rnd(2)) Object.assign(h, { module: 'win', action: 'wswitch', keys2: combo() });
    if (rnd(4) === 0) h.id = 'l' + i;
    return h;
  };
  const apart = (list, what) => {
    const livings = list.filter(h => !h.deletedAt);
    for (let i = 0; i < livings.length; i++) {
      for (let j = i + 1; j < livings.length; j++) {
        const a = livings[i], b = livings[j];
        if (!T.keyClash(a, b)) continue;
        const ka = [a.keys, a.keys2].filter(Boolean).map(T.lc), kb = [b.keys, b.keys2].filter(Boolean).map(T.lc);
        assert.ok(!ka.some(k => kb.includes(k)), `${what}: ${a.id} and ${b.id} share ${ka} / ${kb}`);
      }
    }
  };
  for (let round = 0; round < 300; round++) {
    const mine = [];
    for (let i = 0; i < 6; i++) {
      const h = someHotkey('l' + i, i);
      h.id = 'l' + i;
      mine.push(h);
      T.fixKeys({ hotkeys: mine }, h);
    }
    const theirs = Array.from({ length: 6 }, (_, i) => someHotkey('r' + i, i));
    const ress = ['replace', 'both', 'skip'];
    const r = run(state({ hotkeys: mine }), state({ hotkeys: theirs }), () => (rnd(5) ? take(ress[rnd(3)]) : undefined), { policy: rnd(2) ? 'ask' : 'newer' });
    apart(r.data.hotkeys, `round ${round}`);
  }
});

test('apply, sync mode: the account\'s records taken under their own ids keep the account\'s time', () => {
  // A fresh time would beat an edit or a deletion made on another computer
  // before this first sign-in; only what taking changed moves just past it.
  const local = state({ snippets: [snip('a', 'x', 'mine')], hotkeys: [hk('h-mine', { keys: '^q' })], categories: [{ id: 'c-mine', name: 'Privat', updatedAt: T0 }] });
  const inc = state({
    snippets: [snip('a', 'x', 'theirs', { updatedAt: T1 }), snip('n', 'neu', 'U', { updatedAt: T1 }),
      snip('k', 'kat', 'U', { updatedAt: T1, categoryId: 'c-theirs' })],
    hotkeys: [hk('h', { keys: '^w', keys2: '^W', action: 'gmaps', updatedAt: T2 })],
    categories: [{ id: 'c-theirs', name: 'privat', updatedAt: T1 }],
  });
  const times = o => {
    const r = run(local, inc, it => (it.kind === 'category' ? undefined : take(it.status === 'clash' ? 'both' : 'replace')), o);
    return Object.fromEntries(r.data.snippets.concat(r.data.hotkeys).map(s => [s.id, s.updatedAt]));
  };
  // The category moves to this computer's of the same name, the hotkey loses
  // its doubled keys: just past the account's time.
  assert.deepEqual(times({ sync: true }), { a: T1, n: T1, k: '2026-02-01T00:00:00.001Z', 'h-mine': T0, h: '2026-03-01T00:00:00.001Z' });
  // An import from a file is an edit of this computer's.
  assert.deepEqual(times(), { a: NOW, n: NOW, k: NOW, 'h-mine': T0, h: NOW });
});

test('apply, sync mode: a category copied from the account keeps the account\'s time', () => {
  // The import's time would beat a deletion of the category made elsewhere
  // before this first sign-in, and bring it back everywhere.
  const account = sortOrder => state({ snippets: [snip('k', 'kat', 'U', { updatedAt: T1, categoryId: 'c-work' })], categories: [{ id: 'c-work', name: 'Arbeit', sortOrder, updatedAt: T1 }] });
  const cats = (sortOrder, o) => run(state(), account(sortOrder), () => take('replace'), o).data.categories.map(c => [c.id, c.updatedAt, c.sortOrder]);
  assert.deepEqual(cats(0, { sync: true }), [['c-work', T1, 0]]);
  // Filed at another place here: just past the account's time.
  assert.deepEqual(cats(4, { sync: true }), [['c-work', '2026-02-01T00:00:00.001Z', 0]]);
  // An import from a file is an edit of this computer's.
  assert.deepEqual(cats(0), [['c-work', NOW, 0]]);
  const inc = account(0);
  const later = T.syncMerge(run(state(), inc, () => take('replace'), { sync: true }).data,
    [{ kind: 'category', id: 'c-work', updatedAt: T2, deleted: true, body: { id: 'c-work', name: 'Arbeit', deletedAt: T2 } }], { ignored: [], now: () => NOW, uuid: () => 'u' });
  assert.equal(later.data.categories[0].deletedAt, T2);
});

test('apply, sync mode: the account\'s shortcut that gives its keys up to one held here is the version a merge makes of it', () => {
  // The other computers' merges make the same change of the same version:
  // the two must be one row, or a service that keeps only a record's last
  // row leaves the computers apart.
  const local = state({ hotkeys: [hk('h-mine', { keys: '^q' }), hk('h-theirs', { keys: '^e', action: 'gmaps' })] });
  const theirs = hk('h-theirs', { keys: '^q', keys2: '^W', action: 'gmaps', updatedAt: T1 });
  const taken = byId(run(local, state({ hotkeys: [theirs] }), () => take('replace'), { sync: true }).data.hotkeys, 'h-theirs');
  const merged = byId(T.syncMerge(local, [{ kind: 'hotkey', id: theirs.id, updatedAt: T1, deleted: false, body: theirs }],
    { ignored: [], now: () => NOW, uuid: () => 'u' }).data.hotkeys, 'h-theirs');
  assert.deepEqual([taken.keys, taken.keys2], ['', '^W']);
  assert.deepEqual(taken, merged);
});

test('apply, sync mode: a record replaced by the account\'s version takes a time of its own only for choices the account\'s does not hold', () => {
  const theirs = snip('s', 'sig', 'Neu', { updatedAt: T1 });
  const cases = [
    { name: 'no choices here', mine: {}, want: [T1, undefined] },
    { name: 'an empty note of choices here', mine: { keptOver: {} }, want: [T1, undefined] },
    { name: 'a choice here', mine: { keptOver: { o: T0 } }, want: ['2026-02-01T00:00:00.001Z', { o: T0 }] },
  ];
  for (const c of cases) {
    const local = state({ snippets: [snip('s', 'sig', 'Alt', c.mine)] });
    const got = byId(run(local, state({ snippets: [theirs] }), () => take('replace'), { sync: true }).data.snippets, 's');
    assert.deepEqual([got.text, got.updatedAt, got.keptOver && Object.keys(got.keptOver).length ? got.keptOver : undefined], ['Neu', ...c.want], c.name);
  }
});
