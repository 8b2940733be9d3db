// Display order and the four kinds of reordering, on small documents.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  orderRows, groupRows, ORDER_GROUPS, rowMove, catMove, moduleMove, neighbourMove, stepInsertAt, stepMove,
} from '../../src/rules/order.js';

const T0 = '2026-01-01T00:00:00.000Z';
const NOW = '2026-02-02T12:00:00.000Z';

const hk = (id, fields = {}) => ({ id, module: 'text', action: 'add', keys: '', enabled: true, updatedAt: T0, deletedAt: null, ...fields });
const ds = (id, fields = {}) => ({ id, trigger: id, format: 'dd.MM.yyyy', updatedAt: T0, deletedAt: null, ...fields });
const cat = (id, sortOrder, fields = {}) => ({ id, name: id, sortOrder, updatedAt: T0, deletedAt: null, ...fields });
function doc(lists = {}, settings = {}) {
  return { schemaVersion: 1, updatedAt: T0, categories: [], snippets: [], dateStrings: [], hotkeys: [], ...lists, settings };
}
const ids = rows => rows.map(r => r.id);

test('orderRows: sortOrder first, then 1000 plus the default rank, ties in list order', () => {
  const google = ORDER_GROUPS.google.rank;
  const win = ORDER_GROUPS.win.rank;
  const cases = [
    {
      name: 'default Google entries in their rank, other services behind in list order',
      records: [hk('chat', { action: 'chatgpt' }), hk('web1', { action: 'websearch' }), hk('gs', { action: 'gsearch' }),
        hk('cl', { action: 'claude' }), hk('tr', { action: 'gtranslate' }), hk('web2', { action: 'websearch' }), hk('maps', { action: 'gmaps' })],
      rank: google,
      want: ['gs', 'maps', 'tr', 'cl', 'chat', 'web1', 'web2'],
    },
    {
      name: 'two translations share a rank and keep their list order',
      records: [hk('tr2', { action: 'gtranslate' }), hk('gs', { action: 'gsearch' }), hk('tr1', { action: 'gtranslate' })],
      rank: google,
      want: ['gs', 'tr2', 'tr1'],
    },
    {
      name: 'rearranged records come first; one created afterwards stands at the end',
      records: [hk('new', { action: 'gsearch' }), hk('b', { action: 'chatgpt', sortOrder: 1 }), hk('a', { action: 'websearch', sortOrder: 0 })],
      rank: google,
      want: ['a', 'b', 'new'],
    },
    {
      name: 'a sortOrder that is not a number counts as missing',
      records: [hk('s', { sortOrder: '0' }), hk('n', { sortOrder: null }), hk('x', { sortOrder: 5 })],
      rank: null,
      want: ['x', 's', 'n'],
    },
    {
      name: 'equal sortOrder keeps list order',
      records: [hk('p', { sortOrder: 2 }), hk('q', { sortOrder: 1 }), hk('r', { sortOrder: 2 })],
      rank: null,
      want: ['q', 'p', 'r'],
    },
    {
      name: 'window seeds by key, then keep-on-top, extensions, the rest',
      records: [hk('other', { module: 'win', action: 'wswitch' }), hk('ext', { module: 'win', action: 'wext' }),
        hk('top', { module: 'win', action: 'wtop' }), hk('chr', { module: 'win', action: 'wswitch', seedKey: 'w:Chrome' }),
        hk('exp', { module: 'win', action: 'wswitch', seedKey: 'w:Explorer' })],
      rank: win,
      want: ['exp', 'chr', 'top', 'ext', 'other'],
    },
    { name: 'without rank and sortOrder: list order', records: [hk('c'), hk('a'), hk('b')], rank: null, want: ['c', 'a', 'b'] },
  ];
  for (const c of cases) assert.deepEqual(ids(orderRows(c.records, c.rank)), c.want, c.name);
});

test('groupRows: which records form a group', () => {
  const d = doc({
    hotkeys: [hk('t1'), hk('t0', { module: undefined }), hk('g1', { module: 'google', action: 'gsearch' }),
      hk('r1', { module: 'date', action: 'rename' }), hk('r-gone', { module: 'date', deletedAt: T0 }),
      hk('a1', { module: 'auto', action: 'macro' }), hk('w1', { module: 'win', action: 'wtop' })],
    dateStrings: [ds('d1'), ds('d-gone', { deletedAt: T0 })],
    snippets: [{ id: 's1', trigger: 'x' }, { id: 's-draft', draft: true }, { id: 's-gone', deletedAt: T0 }],
  });
  const cases = [
    ['text', ['t1', 't0']],
    ['google', ['g1']],
    ['win', ['w1']],
    // Group names are not module names: `ren` holds the date module's shortcuts, `date` the date strings.
    ['ren', ['r1']],
    ['date', ['d1']],
    ['auto', ['a1']],
    ['snip', ['s1']],
    ['nosuch', []],
  ];
  for (const [group, want] of cases) assert.deepEqual(ids(groupRows(d, group)), want, group);
});

// The shared fixture for moving rows: a Google group that was rearranged
// once (sortOrder 0..3), a text group that never was, date strings and
// rename shortcuts of the date module.
function rowsDoc() {
  return doc({
    hotkeys: [
      hk('ga', { module: 'google', action: 'gsearch', sortOrder: 0 }),
      hk('gb', { module: 'google', action: 'gmaps', sortOrder: 1 }),
      hk('gc', { module: 'google', action: 'websearch', sortOrder: 2 }),
      hk('gd', { module: 'google', action: 'claude', sortOrder: 3 }),
      hk('gnew', { module: 'google', action: 'chatgpt' }),
      hk('gdel', { module: 'google', action: 'websearch', sortOrder: 4, deletedAt: T0 }),
      hk('t1'), hk('t2'), hk('t3'),
      hk('r1', { module: 'date', action: 'rename' }), hk('r2', { module: 'date', action: 'rename' }),
    ],
    dateStrings: [ds('d1'), ds('d2'), ds('d3')],
  }, {
    ctxMenus: [
      { id: 'm1', name: 'A', items: [{ id: 'i1', kind: 'sep' }, { id: 'i2', kind: 'sep' }, { id: 'i3', kind: 'sep' }] },
      { id: 'm2', name: 'B', items: [{ id: 'j1', kind: 'sep' }] },
    ],
  });
}

test('rowMove: new positions, and a new stamp only where the position changed', () => {
  const cases = [
    { name: 'down one in a rearranged group', group: 'google', id: 'gb', target: 'gc', after: true,
      order: ['ga', 'gc', 'gb', 'gd', 'gnew'], changed: ['gc', 'gb', 'gnew'] },
    { name: 'before a target', group: 'google', id: 'gd', target: 'ga', after: false,
      order: ['gd', 'ga', 'gb', 'gc', 'gnew'], changed: ['gd', 'ga', 'gb', 'gc', 'gnew'] },
    { name: 'the record without sortOrder moves behind the last rearranged one', group: 'google', id: 'gnew', target: 'gd', after: false,
      order: ['ga', 'gb', 'gc', 'gnew', 'gd'], changed: ['gnew', 'gd'] },
    { name: 'a never rearranged group: every record gets a number', group: 'text', id: 't1', target: 't3', after: true,
      order: ['t2', 't3', 't1'], changed: ['t2', 't3', 't1'] },
    { name: 'group date moves date strings', group: 'date', id: 'd3', target: 'd1', after: false,
      order: ['d3', 'd1', 'd2'], changed: ['d3', 'd1', 'd2'] },
    { name: 'group ren moves the date module shortcuts', group: 'ren', id: 'r2', target: 'r1', after: false,
      order: ['r2', 'r1'], changed: ['r2', 'r1'] },
  ];
  for (const c of cases) {
    const d = rowsDoc();
    const before = structuredClone(d);
    const r = rowMove(d, c.group, c.id, c.target, c.after, NOW);
    assert.deepEqual(r, { order: c.order, changed: c.changed }, c.name);
    assert.deepEqual(ids(groupRows(d, c.group)), c.order, c.name + ': display order');
    const all = [...d.hotkeys, ...d.dateStrings];
    for (const rec of all) {
      const old = [...before.hotkeys, ...before.dateStrings].find(x => x.id === rec.id);
      const pos = c.order.indexOf(rec.id);
      if (pos < 0) {
        assert.deepEqual(rec, old, `${c.name}: ${rec.id} outside the group is untouched`);
      } else {
        assert.equal(rec.sortOrder, pos, `${c.name}: ${rec.id} sortOrder`);
        assert.equal(rec.updatedAt, c.changed.includes(rec.id) ? NOW : T0, `${c.name}: ${rec.id} updatedAt`);
      }
    }
  }
});

test('rowMove: nothing happens and nothing changes', () => {
  const cases = [
    { name: 'target in another group', group: 'google', id: 'ga', target: 't1' },
    { name: 'target is the record itself', group: 'google', id: 'ga', target: 'ga' },
    { name: 'moved record deleted', group: 'google', id: 'gdel', target: 'ga' },
    { name: 'moved record not in the group', group: 'text', id: 'ga', target: 't1' },
    { name: 'date group refuses rename shortcuts', group: 'date', id: 'r1', target: 'd1' },
    { name: 'ren group refuses date strings', group: 'ren', id: 'd1', target: 'r1' },
    { name: 'unknown group', group: 'nosuch', id: 't1', target: 't2' },
    { name: 'menu entry onto a missing target', group: 'ctxi:m1', id: 'i1', target: 'j1' },
    { name: 'menu entry onto itself', group: 'ctxi:m1', id: 'i2', target: 'i2' },
    { name: 'unknown menu', group: 'ctxi:m9', id: 'i1', target: 'i2' },
  ];
  for (const c of cases) {
    const d = rowsDoc();
    const before = structuredClone(d);
    assert.equal(rowMove(d, c.group, c.id, c.target, true, NOW), null, c.name);
    assert.deepEqual(d, before, c.name);
  }
  const bare = doc();
  assert.equal(rowMove(bare, 'ctxi:m1', 'i1', 'i2', false, NOW), null, 'no menus at all');
});

test('rowMove: context-menu entries move within the menu list, without stamps', () => {
  const cases = [
    { id: 'i1', target: 'i3', after: true, want: ['i2', 'i3', 'i1'] },
    { id: 'i3', target: 'i1', after: false, want: ['i3', 'i1', 'i2'] },
    { id: 'i1', target: 'i2', after: true, want: ['i2', 'i1', 'i3'] },
  ];
  for (const c of cases) {
    const d = rowsDoc();
    const other = structuredClone(d.settings.ctxMenus[1]);
    assert.ok(rowMove(d, 'ctxi:m1', c.id, c.target, c.after, NOW), c.id);
    assert.deepEqual(d.settings.ctxMenus[0].items, c.want.map(id => ({ id, kind: 'sep' })), `${c.id} → ${c.target}`);
    assert.deepEqual(d.settings.ctxMenus[1], other);
  }
});

test('catMove: categories in liveCats order; only changed positions get stamps', () => {
  const cats = () => [cat('c', 2), cat('a', 0), cat('gone', 1, { deletedAt: T0 }), cat('b', 1), cat('x', undefined)];
  const cases = [
    { name: 'last before first', id: 'x', target: 'a', after: false, order: ['x', 'a', 'b', 'c'], changed: ['x', 'a', 'b', 'c'] },
    { name: 'swap neighbours', id: 'a', target: 'b', after: true, order: ['b', 'a', 'c', 'x'], changed: ['b', 'a', 'x'] },
    { name: 'target missing', id: 'a', target: 'nosuch', after: true, order: null },
    { name: 'target deleted', id: 'a', target: 'gone', after: true, order: null },
    { name: 'moved one deleted', id: 'gone', target: 'a', after: true, order: null },
  ];
  for (const c of cases) {
    const d = doc({ categories: cats() });
    const before = structuredClone(d);
    const r = catMove(d, c.id, c.target, c.after, NOW);
    if (!c.order) {
      assert.equal(r, null, c.name);
      assert.deepEqual(d, before, c.name);
      continue;
    }
    assert.deepEqual(r, { order: c.order, changed: c.changed }, c.name);
    for (const k of d.categories) {
      const pos = c.order.indexOf(k.id);
      if (pos < 0) { assert.deepEqual(k, before.categories.find(x => x.id === k.id), c.name); continue; }
      assert.equal(k.sortOrder, pos, `${c.name}: ${k.id}`);
      assert.equal(k.updatedAt, c.changed.includes(k.id) ? NOW : T0, `${c.name}: ${k.id} updatedAt`);
    }
  }
});

test('moduleMove: the complete sidebar order', () => {
  const cases = [
    { name: 'ctx to the top', order: undefined, mid: 'ctx', target: 'google', after: false,
      want: ['ctx', 'google', 'win', 'auto', 'date', 'text'] },
    { name: 'down one', order: undefined, mid: 'google', target: 'win', after: true,
      want: ['win', 'google', 'auto', 'ctx', 'date', 'text'] },
    { name: 'a partial stored order is completed', order: ['text', 'date'], mid: 'google', target: 'text', after: false,
      want: ['google', 'text', 'date', 'win', 'auto', 'ctx'] },
    { name: 'unknown and repeated stored ids are dropped', order: ['old', 'win', 'win', 7], mid: 'ctx', target: 'win', after: true,
      want: ['win', 'ctx', 'google', 'auto', 'date', 'text'] },
    { name: 'target unknown', order: undefined, mid: 'ctx', target: 'keys', after: false, want: null },
    { name: 'moved one unknown', order: undefined, mid: 'keys', target: 'ctx', after: false, want: null },
    { name: 'onto itself', order: undefined, mid: 'ctx', target: 'ctx', after: true, want: null },
  ];
  for (const c of cases) {
    const settings = c.order === undefined ? {} : { moduleOrder: c.order };
    assert.deepEqual(moduleMove(settings, c.mid, c.target, c.after), c.want, c.name);
  }
});

test('neighbourMove: one place up or down, nothing at the ends', () => {
  const list = ['a', 'b', 'c'];
  const cases = [
    ['b', -1, { target: 'a', after: false }],
    ['b', 1, { target: 'c', after: true }],
    ['a', -1, null],
    ['c', 1, null],
    ['z', 1, null],
  ];
  for (const [id, dir, want] of cases) assert.deepEqual(neighbourMove(list, id, dir), want, `${id} ${dir}`);
});

test('the step index rule and moving steps in the states that apply', () => {
  const cases = [
    // from, to, after → insertion index after taking the step out
    [0, 2, false, 1],
    [0, 2, true, 2],
    [3, 1, false, 1],
    [3, 1, true, 2],
    [2, 1, true, 2],
    [1, 2, false, 1],
    [4, 0, false, 0],
    [0, 4, true, 4],
  ];
  for (const [from, to, after, at] of cases) {
    assert.equal(stepInsertAt(from, to, after), at, `${from}→${to} after=${after}`);
    const st = { steps: ['s0', 's1', 's2', 's3', 's4'] };
    const want = st.steps.slice();
    want.splice(at, 0, ...want.splice(from, 1));
    assert.equal(stepMove([st], from, to, after), true);
    assert.deepEqual(st.steps, want, `${from}→${to} after=${after}`);
  }

  const states = () => [{ steps: ['a', 'b', 'c'] }, { steps: ['A', 'B', 'C'] }];
  const both = states();
  assert.equal(stepMove(both, 0, 2, true), true);
  assert.deepEqual(both.map(s => s.steps), [['b', 'c', 'a'], ['B', 'C', 'A']], 'every state that applies');
  const shown = states();
  assert.equal(stepMove([shown[1]], 2, 0, false), true);
  assert.deepEqual(shown.map(s => s.steps), [['a', 'b', 'c'], ['C', 'A', 'B']], 'only the state given');
  const same = states();
  assert.equal(stepMove(same, 1, 1, true), false, 'from equal to');
  assert.deepEqual(same, states());
  const outside = states();
  assert.equal(stepMove(outside, 3, 0, false), false, 'from past the end');
  assert.equal(stepMove(outside, 0, 5, true), false, 'to past the end');
  assert.deepEqual(outside, states());
});
