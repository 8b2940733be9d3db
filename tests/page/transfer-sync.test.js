import test from 'node:test';
import assert from 'node:assert/strict';
import { Transfer } from '../../src/transfer.js';
import { namedRows } from '../../src/transfer/sync.js';

const T0 = '2026-01-01T00:00:00.000Z';
const T1 = '2026-02-01T00:00:00.000Z';
const T2 = '2026-03-01T00:00:00.000Z';
const NOW = '2026-09-09T09:09:09.000Z';
const JUST_AFTER_T0 = '2026-01-01T00:00:00.001Z';
const JUST_AFTER_T1 = '2026-02-01T00:00:00.001Z';
const opts = (ignored = []) => ({ ignored, now: () => NOW, uuid: () => 'new-id' });

const doc = (lists = {}) => ({ categories: [], snippets: [], dateStrings: [], hotkeys: [], settings: {}, ...lists });
const sn = (id, trigger, extra = {}) => ({ id, trigger, text: 'x', updatedAt: T0, deletedAt: null, ...extra });
const row = (kind, id, updatedAt, body, deleted = false) => ({ kind, id, updatedAt, deleted, body });

test('collectChanges picks records and stamped settings at or after since', () => {
  const d = doc({
    categories: [{ id: 'c1', name: 'A', updatedAt: T1 }],
    snippets: [
      sn('s-old', 'a', { updatedAt: T0 }),
      sn('s-eq', 'b', { updatedAt: T1 }),
      sn('s-del', 'c', { updatedAt: T2, deletedAt: T2 }),
      sn('s-draft', 'd', { updatedAt: T2, draft: true }),
      sn('s-local', 'e', { updatedAt: T2, localOnly: true }),
      { trigger: 'no id', updatedAt: T2 },
      null,
      sn('s-seed', 'f', { updatedAt: T2, seed: T2, seedKey: 'k' }),
      { id: 's-notime', trigger: 'g' },
    ],
    dateStrings: [{ id: 'd1', trigger: 'dd', updatedAt: T2 }],
    hotkeys: [{ id: 'h1', keys: '^a', updatedAt: T1 }],
    settings: { theme: 'dark', pcId: 'me', tooltips: true, _st: { theme: { v: '"dark"', t: T2 }, tooltips: { v: 'true', t: T0 }, crypto: { v: 'null', t: T2 } } },
  });
  const cases = [
    { since: T1, want: ['category:c1', 'snippet:s-eq', 'snippet:s-del', 'snippet:s-seed', 'date:d1', 'hotkey:h1', 'setting:theme'] },
    { since: '', want: ['category:c1', 'snippet:s-old', 'snippet:s-eq', 'snippet:s-del', 'snippet:s-seed', 'snippet:s-notime', 'date:d1', 'hotkey:h1', 'setting:theme', 'setting:tooltips'] },
    { since: T2, want: ['snippet:s-del', 'snippet:s-seed', 'date:d1', 'setting:theme'] },
  ];
  for (const c of cases) {
    const rows = Transfer.collectChanges(d, c.since);
    assert.deepEqual(rows.map(r => r.kind + ':' + r.id), c.want, c.since || 'everything');
  }
  const rows = Transfer.collectChanges(d, '');
  const byId = Object.fromEntries(rows.map(r => [r.id, r]));
  assert.equal(byId['s-del'].deleted, true);
  assert.equal(byId['s-notime'].updatedAt, '1970-01-01T00:00:00.000Z');
  assert.equal('seed' in byId['s-seed'].body, false, 'the seed marker stays home');
  assert.equal(byId['s-seed'].body.seedKey, 'k');
  assert.deepEqual(byId.theme.body, { v: 'dark' });
  byId['s-eq'].body.text = 'changed';
  assert.equal(d.snippets[1].text, 'x', 'rows carry copies');
  // Records named again after a merge changed them: each once, as collected,
  // and nothing for what never travels or is not there.
  const named = namedRows(d, [{ kind: 'snippet', id: 's-del' }, { kind: 'hotkey', id: 'h1' }, { kind: 'snippet', id: 's-del' },
    { kind: 'snippet', id: 's-local' }, { kind: 'snippet', id: 's-draft' }, { kind: 'snippet', id: 'gone' }, { kind: 'other', id: 'c1' }, null]);
  assert.deepEqual(named, [byId['s-del'], byId.h1]);
});

test('rowsToRemote reads rows as a data state', () => {
  const rows = [
    row('setting', 'theme', T1, { v: 'dark' }),
    row('setting', 'autostart', T1, { v: false }),
    row('setting', 'language', T1, {}),
    row('snippet', 's1', T1, { trigger: 'a', text: 'A', deletedAt: 'junk' }),
    row('snippet', 's2', T1, { seedKey: 'sk', seedOff: true }, true),
    row('hotkey', 'h1', T1, { seedKey: 'hk' }, true),
    row('date', 'd1', T1, { trigger: 'dd' }),
    row('widget', 'w1', T1, {}),
    row('category', 'c1', T1, { name: 'P' }),
    row('category', 'c2', T1, { name: 'p', joinedTo: 'c1' }, true),
  ];
  const r = Transfer.rowsToRemote(rows);
  assert.deepEqual(r.settings, { theme: 'dark' });
  assert.deepEqual(r.snippets, [{ trigger: 'a', text: 'A', id: 's1', updatedAt: T1, deletedAt: null }]);
  assert.deepEqual(r.deletedSeeds, ['sk', 'hk']);
  assert.deepEqual(r.deletedIds, ['snippet\ns2', 'hotkey\nh1', 'category\nc2']);
  assert.deepEqual(r.joins, [{ kind: 'category', id: 'c2', into: 'c1' }]);
  assert.equal(r.seedsOff, true);
  assert.equal(r.dateStrings.length, 1);
  assert.equal(r.categories.length, 1);
  assert.equal(Transfer.rowsToRemote([]).settings, null);
  assert.equal(Transfer.countLive(r), 3);
  assert.equal(Transfer.countLive(doc({ snippets: [sn('a', 'a'), sn('b', 'b', { deletedAt: T1 }), sn('c', 'c', { draft: true })] })), 1);
});

test('rowsToRemote: a record the service sent several times is one entry, as its newest row', () => {
  const cases = [
    { name: 'older versions, then the newest', rows: [row('snippet', 's', T0, { trigger: 'a', text: 'v1' }), row('snippet', 's', T2, { trigger: 'a', text: 'v3' }), row('snippet', 's', T1, { trigger: 'a', text: 'v2' })],
      want: [['s', 'v3']] },
    { name: 'a later deletion is no entry', rows: [row('snippet', 's', T0, { trigger: 'a', text: 'v1' }), row('snippet', 's', T1, { id: 's', deletedAt: T1 }, true)],
      want: [] },
    { name: 'deleted, then live again', rows: [row('snippet', 's', T0, { trigger: 'a' }, true), row('snippet', 's', T1, { trigger: 'a', text: 'back' })],
      want: [['s', 'back']] },
    { name: 'equal times: the greater text, whichever came later', rows: [row('snippet', 's', T1, { trigger: 'a', text: 'zwei' }), row('snippet', 's', T1, { trigger: 'a', text: 'eins' })],
      want: [['s', 'zwei']] },
    { name: 'equal times: a deletion wins over live rows before and after it',
      rows: [row('snippet', 's', T1, { trigger: 'a', text: 'v' }), row('snippet', 's', T1, { trigger: 'a', text: 'v', deletedAt: T1 }, true), row('snippet', 's', T1, { trigger: 'a', text: 'v' })],
      want: [] },
    { name: 'one id in two kinds is two records', rows: [row('snippet', 'x', T0, { trigger: 'a', text: 's' }), row('date', 'x', T0, { trigger: 'b', format: 'f' })],
      want: [['x', 's']] },
  ];
  for (const c of cases) {
    const r = Transfer.rowsToRemote(c.rows);
    assert.deepEqual(r.snippets.map(e => [e.id, e.text]), c.want, c.name);
    // A first sign-in reads the rows as the merge would take them.
    const m = Transfer.syncMerge(doc(), c.rows, opts());
    assert.deepEqual(Transfer.live(m.data.snippets).map(e => [e.id, e.text]), c.want, c.name + ': as the merge');
  }
  const seeds = Transfer.rowsToRemote([row('snippet', 's', T0, { seedKey: 'k' }, true), row('snippet', 's', T1, { seedKey: 'k', trigger: 'k' }),
    row('setting', 'theme', T2, { v: 'dark' }), row('setting', 'theme', T1, { v: 'light' })]);
  assert.deepEqual(seeds.deletedSeeds, [], 'a default deleted and brought back is no deleted default');
  assert.deepEqual(seeds.settings, { theme: 'dark' }, 'a setting as its newest row');
});

test('syncMerge takes newer rows and leaves the rest', () => {
  const cases = [
    { name: 'newer row replaces every member', local: [sn('s1', 'a', { text: 'old', extra: 1 })],
      rows: [row('snippet', 's1', T1, { trigger: 'a', text: 'new' })],
      want: [{ trigger: 'a', text: 'new', id: 's1', updatedAt: T1, deletedAt: null }], changed: true },
    { name: 'same time changes nothing', local: [sn('s1', 'a', { text: 'old' })],
      rows: [row('snippet', 's1', T0, { trigger: 'a', text: 'new' })], want: [sn('s1', 'a', { text: 'old' })], changed: false },
    { name: 'older row changes nothing', local: [sn('s1', 'a', { updatedAt: T1 })],
      rows: [row('snippet', 's1', T0, { trigger: 'z' })], want: [sn('s1', 'a', { updatedAt: T1 })], changed: false },
    { name: 'local-only record is untouched', local: [sn('s1', 'a', { localOnly: true })],
      rows: [row('snippet', 's1', T2, { trigger: 'z' })], want: [sn('s1', 'a', { localOnly: true })], changed: false },
    { name: 'draft is untouched', local: [sn('s1', 'a', { draft: true })],
      rows: [row('snippet', 's1', T2, { trigger: 'z' })], want: [sn('s1', 'a', { draft: true })], changed: false },
    { name: 'deletion row keeps the body plus three members', local: [sn('s1', 'a')],
      rows: [row('snippet', 's1', T1, { trigger: 'a', text: 'x', deletedAt: T1 }, true)],
      want: [{ trigger: 'a', text: 'x', id: 's1', updatedAt: T1, deletedAt: T1 }], changed: true },
    { name: 'purge row leaves only id and times', local: [sn('s1', 'a')],
      rows: [row('snippet', 's1', T1, { id: 's1', deletedAt: T1 }, true)],
      want: [{ id: 's1', updatedAt: T1, deletedAt: T1 }], changed: true },
    { name: 'deleted row without deletedAt takes the row time', local: [sn('s1', 'a')],
      rows: [row('snippet', 's1', T1, {}, true)], want: [{ id: 's1', updatedAt: T1, deletedAt: T1 }], changed: true },
    { name: 'newer live row revives a deleted record', local: [sn('s1', 'a', { deletedAt: T0 })],
      rows: [row('snippet', 's1', T1, { trigger: 'a', text: 'x', deletedAt: T0 })],
      want: [{ trigger: 'a', text: 'x', id: 's1', updatedAt: T1, deletedAt: null }], changed: true },
    { name: 'deletion of an unknown id is not added', local: [],
      rows: [row('snippet', 'zz', T1, { trigger: 'q' }, true)], want: [], changed: false },
    { name: 'ignored id is skipped', local: [], ignored: ['s9'],
      rows: [row('snippet', 's9', T1, { trigger: 'q', text: 'x' })], want: [], changed: false },
    { name: 'row markers localOnly, draft and seed are dropped', local: [],
      rows: [row('snippet', 's9', T1, { trigger: 'q', text: 'x', localOnly: true, draft: true, seed: T1 })],
      want: [{ trigger: 'q', text: 'x', id: 's9', updatedAt: T1, deletedAt: null }], changed: true },
    { name: 'rows without id or of other kinds are skipped', local: [],
      rows: [row('snippet', '', T1, { trigger: 'q' }), row('gadget', 'g', T1, {}), { kind: 'snippet', id: 'x' }, null],
      want: [], changed: false },
  ];
  for (const c of cases) {
    const local = doc({ snippets: structuredClone(c.local) });
    const m = Transfer.syncMerge(local, c.rows, opts(c.ignored));
    assert.deepEqual(m.data.snippets, c.want, c.name);
    assert.equal(m.changed, c.changed, c.name);
    assert.deepEqual(local.snippets, c.local, c.name + ': the local document is not touched');
  }
});

test('syncMerge: defaults, twins and seed keys', () => {
  const seedSnip = sn('loc', 'mfg', { seedKey: 'sk', seed: T0, text: 'Mit freundlichen Grüßen' });
  const cases = [
    { name: 'deletion with seedKey drops the untouched local default',
      local: { snippets: [seedSnip] }, rows: [row('snippet', 'acc', T1, { seedKey: 'sk' }, true)],
      check: d => { assert.equal(d.snippets[0].deletedAt, NOW); assert.equal('seed' in d.snippets[0], false); } },
    { name: 'deletion with seedKey spares a changed default',
      local: { snippets: [{ ...seedSnip, updatedAt: T1 }] }, rows: [row('snippet', 'acc', T1, { seedKey: 'sk' }, true)],
      check: d => assert.equal(d.snippets[0].deletedAt, null) },
    { name: 'the account version of a default replaces the untouched one',
      local: { snippets: [seedSnip] }, rows: [row('snippet', 'acc', T1, { seedKey: 'sk', trigger: 'mfg', text: 'Anders' })],
      check: d => {
        assert.equal(d.snippets[0].deletedAt, NOW);
        assert.deepEqual(d.snippets.filter(s => !s.deletedAt).map(s => [s.id, s.trigger]), [['acc', 'mfg']]);
      } },
    { name: 'an identical twin with a greater id is kept as deleted and sent again, so its computer deletes it too; the kept one names it',
      local: { snippets: [sn('mine', 'Gruss', { text: 'Hallo' })] }, rows: [row('snippet', 'theirs', T1, { trigger: 'gruss', text: 'Hallo' })],
      check: (d, m) => {
        assert.deepEqual(d.snippets.map(s => [s.id, s.deletedAt]), [['mine', null], ['theirs', JUST_AFTER_T1]]);
        assert.deepEqual([d.snippets[0].joined, d.snippets[0].updatedAt], [{ theirs: JUST_AFTER_T1 }, JUST_AFTER_T0]);
        assert.deepEqual(m.ignoredIds, []);
        assert.deepEqual(m.resend, [{ kind: 'snippet', id: 'theirs' }, { kind: 'snippet', id: 'mine' }]);
      } },
    { name: 'an untouched default kept as the twin stays an untouched default',
      local: { snippets: [sn('a-seed', 'gruss', { text: 'Hallo', seedKey: 'sk', seed: T0 })] }, rows: [row('snippet', 'theirs', T1, { trigger: 'gruss', text: 'Hallo' })],
      check: (d, m) => {
        assert.deepEqual(d.snippets.map(s => [s.id, s.deletedAt, s.joinedTo]), [['a-seed', null, undefined], ['theirs', JUST_AFTER_T1, 'a-seed']]);
        assert.equal(Transfer.isSeed(d.snippets[0]), true);
        assert.deepEqual(m.resend, [{ kind: 'snippet', id: 'theirs' }]);
      } },
    { name: 'an identical twin with a smaller id replaces the local one, and the context menu follows',
      local: { snippets: [sn('z-mine', 'Gruss', { text: 'Hallo' })], settings: { ctxMenus: [{ id: 'm', items: [{ id: 'i', kind: 'ref', src: 'snippet', ref: 'z-mine' }, { id: 'j', kind: 'ref', src: 'hotkey', ref: 'z-mine' }] }] } },
      rows: [row('snippet', 'a-theirs', T1, { trigger: 'gruss', text: 'Hallo' })],
      check: (d, m) => {
        assert.deepEqual(d.snippets.map(s => [s.id, s.deletedAt]), [['z-mine', JUST_AFTER_T0], ['a-theirs', null]]);
        assert.deepEqual(m.resend, [{ kind: 'snippet', id: 'z-mine' }, { kind: 'snippet', id: 'a-theirs' }]);
        assert.deepEqual(d.settings.ctxMenus[0].items.map(i => i.ref), ['a-theirs', 'z-mine']);
        assert.equal(m.changed, true);
      } },
    { name: 'a local-only entry is no twin: the account record comes in beside it and collides',
      local: { snippets: [sn('z-mine', 'Gruss', { text: 'Hallo', localOnly: true })] }, rows: [row('snippet', 'a-theirs', T1, { trigger: 'Gruss', text: 'Hallo' })],
      check: d => assert.deepEqual(d.snippets.map(s => [s.id, s.trigger, s.deletedAt]), [['z-mine', 'Gruss2', null], ['a-theirs', 'Gruss', null]]) },
    { name: 'a date string on a snippet trigger is no twin but collides',
      local: { snippets: [sn('a-mine', 'heute', { text: 'x' })] }, rows: [row('date', 'b-theirs', T1, { trigger: 'heute', format: 'x' })],
      check: (d, m) => { assert.equal(d.dateStrings[0].trigger, 'heute2'); assert.deepEqual(m.ignoredIds, []); } },
    { name: 'a hotkey twin on the same keys, smaller id: approvals follow',
      local: { hotkeys: [{ id: 'h2', keys: '^a', action: 'x', updatedAt: T0 }], settings: { launchOk: { h2: 'sig' } } },
      rows: [row('hotkey', 'h1', T1, { keys: '^a', action: 'x' })],
      check: d => {
        assert.deepEqual(d.hotkeys.map(h => [h.id, h.deletedAt]), [['h2', JUST_AFTER_T0], ['h1', null]]);
        assert.deepEqual(d.settings.launchOk, { h1: 'sig' });
      } },
    { name: 'a twin deleted here that an edit brings back is a twin again, as on a computer where it is new',
      local: { hotkeys: [{ id: 'h1', keys: '^a', action: 'x', updatedAt: T1, deletedAt: null }, { id: 'h2', keys: '^a', action: 'x', updatedAt: JUST_AFTER_T0, deletedAt: JUST_AFTER_T0 }] },
      rows: [row('hotkey', 'h2', T1, { keys: '^a', action: 'x' })],
      check: (d, m) => {
        assert.deepEqual(d.hotkeys.map(h => [h.id, h.keys, h.deletedAt]), [['h1', '^a', null], ['h2', '^a', JUST_AFTER_T1]]);
        // The kept one goes out again too: it names the one joined into it.
        assert.deepEqual(m.resend, [{ kind: 'hotkey', id: 'h2' }, { kind: 'hotkey', id: 'h1' }]);
        assert.deepEqual(d.hotkeys[0].joined, { h2: JUST_AFTER_T1 });
      } },
    { name: 'brought back with the smaller id, it stays and the other twin goes',
      local: { snippets: [sn('b', 'gr', { text: 'Hallo', updatedAt: T1 }), sn('a', 'gr', { text: 'Hallo', updatedAt: JUST_AFTER_T0, deletedAt: JUST_AFTER_T0 })] },
      rows: [row('snippet', 'a', T2, { trigger: 'gr', text: 'Hallo' })],
      check: d => assert.deepEqual(d.snippets.map(s => [s.id, s.trigger, s.deletedAt]), [['b', 'gr', JUST_AFTER_T1], ['a', 'gr', null]]) },
    { name: 'a hotkey that loses its keys in a collision and is then the twin of a keyless one is joined into it',
      local: { hotkeys: [{ id: 'a', keys: '', action: 'x', updatedAt: T0 }, { id: 'c', keys: '^a', action: 'x', updatedAt: T0 }] },
      rows: [row('hotkey', 'b', T1, { keys: '^a', action: 'y' })],
      check: d => assert.deepEqual(d.hotkeys.map(h => [h.id, h.keys, h.deletedAt, h.joinedTo]),
        [['a', '', undefined, undefined], ['c', '', '2026-01-01T00:00:00.002Z', 'a'], ['b', '^a', null, undefined]]) },
    { name: 'a keyless hotkey twin with a greater id is kept as deleted',
      local: { hotkeys: [{ id: 'h1', keys: '', module: 'google', action: 'search', params: { q: 1 }, updatedAt: T0 }] },
      rows: [row('hotkey', 'h2', T1, { keys: '', module: 'google', action: 'search', params: { q: 1 } })],
      check: d => assert.deepEqual(d.hotkeys.map(h => [h.id, !!h.deletedAt]), [['h1', false], ['h2', true]]) },
    { name: 'a keyless twin is found past a keyless hotkey of the same action that differs, whatever the list order',
      local: { hotkeys: [{ id: 'h0', keys: '', action: 'x', enabled: false, updatedAt: T0 }, { id: 'h1', keys: '', action: 'x', enabled: true, updatedAt: T0 }] },
      rows: [row('hotkey', 'h2', T1, { keys: '', action: 'x', enabled: true })],
      check: d => assert.deepEqual(d.hotkeys.map(h => [h.id, !!h.deletedAt]), [['h0', false], ['h1', false], ['h2', true]]) },
  ];
  for (const c of cases) {
    const m = Transfer.syncMerge(doc(structuredClone(c.local)), c.rows, opts());
    c.check(m.data, m);
  }
});

test('syncMerge collisions: the greater id yields the same way on every computer', () => {
  const cases = [
    { name: 'incoming greater id becomes T2', local: [sn('a', 'T', { text: 'mine' })],
      rows: [row('snippet', 'b', T1, { trigger: 'T', text: 'theirs' })], want: { a: 'T', b: 'T2' }, fresh: 'b' },
    { name: 'incoming smaller id keeps T, the local one yields', local: [sn('b', 'T', { text: 'mine' })],
      rows: [row('snippet', 'a', T1, { trigger: 'T', text: 'theirs' })], want: { a: 'T', b: 'T2' }, fresh: 'b' },
    { name: 'T2 taken gives T3', local: [sn('a', 'T', { text: 'mine' }), sn('c', 't2', { text: 'other' })],
      rows: [row('snippet', 'b', T1, { trigger: 'T', text: 'theirs' })], want: { a: 'T', b: 'T3', c: 't2' }, fresh: 'b' },
    { name: 'a local-only entry yields even with the smaller id: it never renames what every computer holds',
      local: [sn('a', 'T', { text: 'mine', localOnly: true })],
      rows: [row('snippet', 'b', T1, { trigger: 'T', text: 'theirs' })], want: { a: 'T2', b: 'T' }, fresh: 'a' },
    { name: 'a local-only entry on T2 yields that name too: the loser is called alike on every computer',
      local: [sn('a', 'T', { text: 'mine' }), sn('c', 't2', { text: 'secret', localOnly: true })],
      rows: [row('snippet', 'b', T1, { trigger: 'T', text: 'theirs' })], want: { a: 'T', b: 'T2', c: 't22' }, fresh: ['b', 'c'] },
    { name: 'different computers do not collide', local: [sn('a', 'T', { text: 'mine', pcId: 'p1' })],
      rows: [row('snippet', 'b', T1, { trigger: 'T', text: 'theirs', pcId: 'p2' })], want: { a: 'T', b: 'T' } },
  ];
  for (const c of cases) {
    const m = Transfer.syncMerge(doc({ snippets: structuredClone(c.local) }), c.rows, opts());
    const got = Object.fromEntries(m.data.snippets.map(s => [s.id, s.trigger]));
    assert.deepEqual(got, c.want, c.name);
    // The loser's time moves just past its own version, so that an edit made
    // elsewhere before this merge still wins; it is sent again by name.
    const fresh = [].concat(c.fresh || []);
    for (const s of m.data.snippets) assert.equal(s.updatedAt.endsWith('.001Z'), fresh.includes(s.id), c.name + ': only the loser is stamped');
    assert.deepEqual(m.resend.map(r => r.id), fresh, c.name);
  }
  // Both computers reach the same names from the two sides.
  const left = Transfer.syncMerge(doc({ snippets: [sn('id-1', 'T', { text: '1' })] }), [row('snippet', 'id-2', T1, { trigger: 'T', text: '2' })], opts());
  const right = Transfer.syncMerge(doc({ snippets: [sn('id-2', 'T', { text: '2' })] }), [row('snippet', 'id-1', T1, { trigger: 'T', text: '1' })], opts());
  const names = d => Object.fromEntries(d.snippets.map(s => [s.id, s.trigger]));
  assert.deepEqual(names(left.data), names(right.data));
});

test('syncMerge: a merge\'s own changes never beat an edit or deletion made elsewhere before them', () => {
  // A collision renames the local "b" (greater id); the deletion of "b" made on
  // a third computer before that merge arrives afterwards and still wins.
  const m = Transfer.syncMerge(doc({ snippets: [sn('b', 'T', { text: 'mine' })] }),
    [row('snippet', 'a', T1, { trigger: 'T', text: 'theirs' }), row('snippet', 'b', T2, { trigger: 'T', text: 'mine' }, true)], opts());
  assert.deepEqual(m.data.snippets.map(s => [s.id, s.trigger, !!s.deletedAt]), [['b', 'T', true], ['a', 'T', false]]);
  // The same in two answers: the rename's time stays below the deletion's.
  const first = Transfer.syncMerge(doc({ snippets: [sn('b', 'T', { text: 'mine' })] }), [row('snippet', 'a', T1, { trigger: 'T', text: 'theirs' })], opts());
  assert.equal(first.data.snippets[0].updatedAt, JUST_AFTER_T0);
  const second = Transfer.syncMerge(first.data, [row('snippet', 'b', T2, { trigger: 'T', text: 'mine' }, true)], opts());
  assert.equal(second.data.snippets[0].deletedAt, T2);
  // A snippet moved to the kept one of two categories of one name: an edit elsewhere wins.
  const cats = Transfer.syncMerge(doc({ categories: [{ id: 'c2', name: 'Privat', updatedAt: T0 }], snippets: [sn('s', 'x', { categoryId: 'c2' })] }),
    [row('category', 'c1', T0, { name: 'privat' })], opts());
  assert.deepEqual([cats.data.snippets[0].categoryId, cats.data.snippets[0].updatedAt], ['c1', JUST_AFTER_T0]);
  // The kept category names the join, just after its own version, and goes out again.
  assert.deepEqual(cats.resend.map(r => r.kind + ':' + r.id).sort(), ['category:c1', 'category:c2', 'snippet:s']);
  const kept = cats.data.categories.find(c => c.id === 'c1');
  assert.deepEqual([kept.updatedAt, kept.joined], [JUST_AFTER_T0, { c2: JUST_AFTER_T0 }]);
  const edited = Transfer.syncMerge(cats.data, [row('snippet', 's', T1, { trigger: 'x', text: 'neu', categoryId: 'c2' })], opts());
  // ... and is filed under the kept category just after it, not under the joined one.
  assert.deepEqual([edited.data.snippets[0].text, edited.data.snippets[0].categoryId, edited.data.snippets[0].updatedAt], ['neu', 'c1', JUST_AFTER_T1]);
});

test('syncMerge: two versions with one time end as the same one on every computer', () => {
  const x = { trigger: 'k', text: 'eins' }, y = { trigger: 'k', text: 'zwei' };
  const left = Transfer.syncMerge(doc({ snippets: [sn('s', 'k', { ...x, updatedAt: T1 })] }), [row('snippet', 's', T1, y)], opts());
  const right = Transfer.syncMerge(doc({ snippets: [sn('s', 'k', { ...y, updatedAt: T1 })] }), [row('snippet', 's', T1, x)], opts());
  assert.equal(left.data.snippets[0].text, right.data.snippets[0].text);
  // A deletion with the same time as a live version wins on both sides.
  const del = { trigger: 'k', text: 'eins', deletedAt: T1 };
  const keep = Transfer.syncMerge(doc({ snippets: [sn('s', 'k', { ...del, updatedAt: T1 })] }), [row('snippet', 's', T1, x)], opts());
  const take = Transfer.syncMerge(doc({ snippets: [sn('s', 'k', { ...x, updatedAt: T1 })] }), [row('snippet', 's', T1, x, true)], opts());
  assert.deepEqual([keep.data.snippets[0].deletedAt, take.data.snippets[0].deletedAt], [T1, T1]);
  // An echo of the same version changes nothing.
  const echo = Transfer.syncMerge(doc({ snippets: [sn('s', 'k', { ...x, updatedAt: T1 })] }), [row('snippet', 's', T1, { ...x })], opts());
  assert.equal(echo.changed, false);
});

test('syncMerge hotkey collisions', () => {
  const hk = (id, keys, extra = {}) => ({ id, keys, action: 'a' + id, updatedAt: T0, ...extra });
  const cases = [
    { name: 'keys2 equal to keys is emptied', local: [], rows: [row('hotkey', 'h1', T1, { keys: '^a', keys2: '^A', action: 'x' })],
      want: { h1: ['^a', ''] } },
    { name: 'greater id loses its keys', local: [hk('a', '^q')], rows: [row('hotkey', 'b', T1, { keys: '^q', action: 'y' })],
      want: { a: ['^q', undefined], b: ['', undefined] } },
    { name: 'the local one with the greater id loses keys2', local: [hk('z', '^w', { keys2: '^q' })], rows: [row('hotkey', 'b', T1, { keys: '^q', action: 'y' })],
      want: { z: ['^w', ''], b: ['^q', undefined] } },
    { name: 'flows bound to different programs do not collide',
      local: [hk('a', '^q', { module: 'auto', target: { exe: 'one.exe' } })],
      rows: [row('hotkey', 'b', T1, { keys: '^q', action: 'y', module: 'auto', target: { exe: 'two.exe' } })],
      want: { a: ['^q', undefined], b: ['^q', undefined] } },
  ];
  for (const c of cases) {
    const m = Transfer.syncMerge(doc({ hotkeys: structuredClone(c.local) }), c.rows, opts());
    const got = Object.fromEntries(m.data.hotkeys.map(h => [h.id, [h.keys, h.keys2]]));
    assert.deepEqual(got, c.want, c.name);
  }
});

test('syncMerge settings rows follow the stamps', () => {
  const local = () => doc({ settings: { theme: 'light', pcId: 'me', _st: { theme: { v: '"light"', t: T1 } } } });
  const cases = [
    { name: 'newer row wins', rows: [row('setting', 'theme', T2, { v: 'dark' })], theme: 'dark', changed: true },
    { name: 'same time ignored', rows: [row('setting', 'theme', T1, { v: 'dark' })], theme: 'light', changed: false },
    { name: 'older ignored', rows: [row('setting', 'theme', T0, { v: 'dark' })], theme: 'light', changed: false },
    { name: 'unsynced key ignored', rows: [row('setting', 'pcId', T2, { v: 'evil' })], theme: 'light', changed: false },
    { name: 'row without v ignored', rows: [row('setting', 'theme', T2, {})], theme: 'light', changed: false },
  ];
  for (const c of cases) {
    const m = Transfer.syncMerge(local(), c.rows, opts());
    assert.equal(m.data.settings.theme, c.theme, c.name);
    assert.equal(m.data.settings.pcId, 'me', c.name);
    assert.equal(m.changed, c.changed, c.name);
  }
  const m = Transfer.syncMerge(local(), [row('setting', 'pcs', T2, { v: { other: { name: 'B' } } })], opts());
  assert.deepEqual(m.data.settings._st.pcs, { v: '{"other":{"name":"B"}}', t: T2 });
});

test('tidyCategories merges names and drops empty untouched defaults', () => {
  const d = doc({
    categories: [
      { id: 'c2', name: 'Privat', updatedAt: T0 },
      { id: 'c1', name: 'privat', updatedAt: T0 },
      { id: 'c3', name: 'PRIVAT', updatedAt: T0 },
      { id: 'c4', name: 'Vorlage', updatedAt: T0, seed: T0 },
      { id: 'c5', name: 'Vorlage2', updatedAt: T0, seed: T0 },
      { id: 'c6', name: 'Weg', updatedAt: T0, deletedAt: T0 },
    ],
    snippets: [sn('s1', 'a', { categoryId: 'c2' }), sn('s2', 'b', { categoryId: 'c3' }), sn('s3', 'c', { categoryId: 'c5' }),
      sn('s4', 'd', { categoryId: 'c1' })],
  });
  assert.equal(Transfer.tidyCategories(d, NOW), true);
  assert.deepEqual(d.categories.filter(c => !c.deletedAt).map(c => c.id), ['c1', 'c5']);
  assert.deepEqual(d.snippets.map(s => s.categoryId), ['c1', 'c1', 'c5', 'c1']);
  assert.equal(d.snippets[0].updatedAt, NOW);
  assert.equal(d.snippets[3].updatedAt, T0, 'a snippet that stays is not stamped');
  assert.equal(Transfer.tidyCategories(d, NOW), false, 'a second run finds nothing');
});

test('default entry helpers', () => {
  const mk = () => doc({
    categories: [{ id: 'c', name: 'X', updatedAt: T0, seed: T0 }],
    snippets: [sn('s1', 'a', { seedKey: 'k1', seed: T0 }), sn('s2', 'b', { seedKey: 'k2', seed: T0, updatedAt: T1 }), sn('s3', 'c', { categoryId: 'c' })],
    hotkeys: [{ id: 'h1', keys: '', seedKey: 'k1', seed: T0, updatedAt: T0 }],
    dateStrings: [{ id: 'd1', trigger: 'dd', seedKey: 'k3', seed: T0, updatedAt: T0 }],
  });
  let d = mk();
  assert.equal(Transfer.dropSeeds(d, ['k1', 'k2'], NOW), 2, 'the changed default stays');
  assert.equal(Transfer.dropSeeds(d, [], NOW), 0);
  d = mk();
  assert.equal(Transfer.countSeeds(d), 4);
  assert.equal(Transfer.hasOwn(d), true);
  assert.equal(Transfer.hasOwn(doc({ snippets: [sn('s1', 'a', { seed: T0 }), sn('s2', 'b', { localOnly: true })] })), false);
  assert.equal(Transfer.removeSeeds(d, NOW), 4);
  assert.ok(d.snippets[0].seedOff && d.snippets[0].deletedAt === NOW && !('seed' in d.snippets[0]));
  assert.equal(Transfer.countSeeds(d), 0);

  const cases = [
    { name: 'empty account removes nothing', remote: Transfer.rowsToRemote([]), items: [], want: 0 },
    { name: 'unnamed defaults leave without trace', remote: Transfer.rowsToRemote([row('snippet', 'r', T1, { trigger: 'zz' })]),
      items: [{ kind: 'snippet', local: null }], want: 2 },
    { name: 'a deleted default in the account is enough', remote: Transfer.rowsToRemote([row('snippet', 'r', T1, { seedKey: 'q' }, true)]),
      items: [], want: 3 },
  ];
  for (const c of cases) {
    d = mk();
    const items = c.items.map(it => (it.kind === 'snippet' && it.local === null ? { ...it, local: d.snippets[0] } : it));
    assert.equal(Transfer.dropUnmatchedSeeds(d, c.remote, items, NOW), c.want, c.name);
  }
  d = mk();
  Transfer.dropUnmatchedSeeds(d, Transfer.rowsToRemote([row('snippet', 'r', T1, { trigger: 'zz' })]), [], NOW);
  assert.deepEqual(d.snippets.map(s => s.id), ['s2', 's3']);
  assert.deepEqual(d.hotkeys, []);
});

test('syncMerge ends with tidied categories of one name', () => {
  const local = doc({ categories: [{ id: 'b', name: 'Privat', updatedAt: T0 }], snippets: [sn('s', 'x', { categoryId: 'b' })] });
  const m = Transfer.syncMerge(local, [row('category', 'a', T1, { name: 'privat' })], opts());
  assert.deepEqual(m.data.categories.filter(c => !c.deletedAt).map(c => c.id), ['a']);
  assert.equal(m.data.snippets[0].categoryId, 'a');
});

// Every computer ends with the same names and joins, whatever it held when
// the rows came and in which order they came.
test('syncMerge judges the rows once they are all in, each record by its newest row', () => {
  const names = d => d.snippets.map(s => [s.id, s.trigger, s.deletedAt ? 'deleted' : 'live', s.joinedTo ?? null]);
  const cases = [
    { name: 'an older live row and the deletion after it: the record never collides on its way through, and stays deleted',
      local: [sn('b', 'x', { text: 'mine' })],
      rows: [row('snippet', 'a', T1, { trigger: 'x', text: 'theirs' }), row('snippet', 'a', T2, { trigger: 'x', text: 'theirs' }, true)],
      want: [['b', 'x', 'live', null], ['a', 'x', 'deleted', null]], resend: [] },
    { name: 'a name that a later row frees is no collision',
      local: [sn('a', 'x', { text: 'mine' })],
      rows: [row('snippet', 'c', T1, { trigger: 'x', text: 'theirs' }), row('snippet', 'a', T1, { trigger: 'y', text: 'mine' })],
      want: [['a', 'y', 'live', null], ['c', 'x', 'live', null]], resend: [] },
    { name: 'nor is one that a later deletion frees',
      local: [sn('a', 'x', { text: 'mine' })],
      rows: [row('snippet', 'c', T1, { trigger: 'x', text: 'theirs' }), row('snippet', 'a', T1, { trigger: 'x', text: 'mine' }, true)],
      want: [['a', 'x', 'deleted', null], ['c', 'x', 'live', null]], resend: [] },
    { name: 'a "Geheim" entry first on the name does not hide the twin behind it',
      local: [sn('l', 'x', { text: 'same', localOnly: true }), sn('a', 'x', { text: 'same' })],
      rows: [row('snippet', 'b', T1, { trigger: 'x', text: 'same' })],
      want: [['l', 'x', 'live', null], ['a', 'x', 'live', null], ['b', 'x', 'deleted', 'a']], resend: ['a', 'b'] },
    { name: 'a loser renamed onto its twin becomes one with it, as where it arrives under that name',
      local: [sn('a', 'x', { text: '1' }), sn('c', 'x2', { text: '2' })],
      rows: [row('snippet', 'b', T1, { trigger: 'x', text: '2' })],
      want: [['a', 'x', 'live', null], ['c', 'x2', 'deleted', 'b'], ['b', 'x2', 'live', null]], resend: ['b', 'c'] },
    { name: 'where it arrives renamed, it is the same twin',
      local: [sn('a', 'x', { text: '1' }), sn('c', 'x2', { text: '2' })],
      rows: [row('snippet', 'b', JUST_AFTER_T1, { trigger: 'x2', text: '2' })],
      want: [['a', 'x', 'live', null], ['c', 'x2', 'deleted', 'b'], ['b', 'x2', 'live', null]], resend: ['b', 'c'] },
    { name: 'a record of this computer back from the account is judged as where it is new: its twin joins',
      local: [sn('a', 'x', { text: 'same' }), sn('b', 'x', { text: 'same', updatedAt: T1 })],
      rows: [row('snippet', 'b', T1, { trigger: 'x', text: 'same' })],
      want: [['a', 'x', 'live', null], ['b', 'x', 'deleted', 'a']], resend: ['a', 'b'] },
  ];
  for (const c of cases) {
    const m = Transfer.syncMerge(doc({ snippets: structuredClone(c.local) }), c.rows, opts());
    assert.deepEqual(names(m.data), c.want, c.name);
    assert.deepEqual([...new Set(m.resend.map(r => r.id))].sort(), c.resend, c.name + ': sent again');
  }
  // A deletion alone, for a record this computer never held, is still not kept.
  const alone = Transfer.syncMerge(doc(), [row('snippet', 'a', T2, { trigger: 'x' }, true)], opts());
  assert.deepEqual(alone.data.snippets, []);
});

test('syncMerge: a record joined elsewhere into one this computer declined takes that one after all', () => {
  const mine = sn('j', 'gr', { text: 'Hallo', updatedAt: T1 });
  const join = row('snippet', 'j', JUST_AFTER_T1, { trigger: 'gr', text: 'Hallo', joinedTo: 'k' }, true);
  const kept = row('snippet', 'k', T0, { trigger: 'gr', text: 'Hallo', categoryId: 'c1' });
  const merge = (rows, ignored, local = mine) => Transfer.syncMerge(doc({ snippets: [structuredClone(local)] }), rows, opts(ignored));
  const cases = [
    { name: 'the declined record\'s row comes with the join', rows: [kept, join], ignored: ['k'],
      want: [['j', 'deleted'], ['k', 'live']], adopted: ['k'] },
    { name: 'without its row: asked for again', rows: [join], ignored: ['k'], want: [['j', 'deleted']], adopted: ['k'] },
    { name: 'not declined here: nothing to take', rows: [join], ignored: [], want: [['j', 'deleted']], adopted: [] },
    { name: 'edited here after the join: it stays, and the declined one stays declined',
      local: { ...mine, text: 'Hallo!', updatedAt: T2 }, rows: [join], ignored: ['k'], want: [['j', 'live']], adopted: [] },
  ];
  for (const c of cases) {
    const m = merge(c.rows, c.ignored, c.local);
    assert.deepEqual(m.data.snippets.map(s => [s.id, s.deletedAt ? 'deleted' : 'live']), c.want, c.name);
    assert.deepEqual(m.adopted, c.adopted, c.name);
  }
  assert.equal(merge([kept, join], ['k']).data.snippets[1].categoryId, 'c1', 'the declined record as the account holds it');
});

test('syncMerge: a twin joined into a record shares its fate only where the join was known', () => {
  const J = JUST_AFTER_T1;
  const AFTER_J = '2026-02-01T00:00:00.002Z';
  const MID = '2026-01-15T00:00:00.000Z';
  const hallo = { trigger: 'gr', text: 'Hallo' };
  const merge = (d, rows) => Transfer.syncMerge(d, rows, opts());
  // Computer X holds "a" and joins the twin "b" that another computer made.
  const x = merge(doc({ snippets: [sn('a', 'gr', { text: 'Hallo' })] }), [row('snippet', 'b', T1, hallo)]);
  const joined = x.data.snippets.find(s => s.id === 'b');
  assert.deepEqual([joined.deletedAt, joined.joinedTo], [J, 'a']);
  const joinRow = row('snippet', 'b', J, structuredClone(joined), true);
  const state = (d, id) => { const e = d.snippets.find(s => s.id === id); return e && [e.updatedAt, e.deletedAt, e.joinedTo ?? null]; };
  const byUser = (d, id, t) => { const c = structuredClone(d); const e = c.snippets.find(s => s.id === id); e.deletedAt = e.updatedAt = t; return c; };
  const cases = [
    { name: 'deleted elsewhere without knowing of the join: the joined one comes back just after its join',
      d: x.data, rows: [row('snippet', 'a', T2, { ...hallo, deletedAt: T2 }, true)], want: [AFTER_J, null, null], resend: true },
    { name: 'the join arrives where the kept one is deleted: it comes back alike',
      d: doc({ snippets: [sn('a', 'gr', { text: 'Hallo', updatedAt: T2, deletedAt: T2 })] }), rows: [joinRow], want: [AFTER_J, null, null], resend: true },
    { name: 'deleted by the user who saw the join: a plain deletion at the user\'s time',
      d: byUser(x.data, 'a', T2), rows: [], want: [T2, T2, null], resend: true },
    { name: 'and the revival of a computer that did not know loses against it',
      d: merge(byUser(x.data, 'a', T2), []).data, rows: [row('snippet', 'b', AFTER_J, hallo)], want: [T2, T2, null] },
    { name: 'joined into an out-of-date copy: the kept one was already different before the join, and stays one record with it',
      d: x.data, rows: [row('snippet', 'a', MID, { trigger: 'gr', text: 'Tschüss' })], want: [J, J, 'a'] },
    { name: 'an older version that differs only in a name a collision gave it is no out-of-date copy',
      d: x.data, rows: [row('snippet', 'a', MID, { trigger: 'gr2', text: 'Hallo' })], want: [J, J, 'a'] },
    { name: 'an edit of the kept one after the join is an edit of both',
      d: x.data, rows: [row('snippet', 'a', T2, { trigger: 'gr', text: 'Tschüss' })], want: [J, J, 'a'] },
    { name: 'a "Geheim" kept one decides nothing here',
      d: byUser({ ...x.data, snippets: x.data.snippets.map(s => (s.id === 'a' ? { ...s, localOnly: true } : s)) }, 'a', T2), rows: [], want: [J, J, 'a'] },
  ];
  for (const c of cases) {
    const m = merge(structuredClone(c.d), c.rows);
    assert.deepEqual(state(m.data, 'b'), c.want, c.name);
    assert.equal(m.resend.some(r => r.id === 'b'), !!c.resend, c.name + ': sent again');
  }
  // That one record is the newer version, the joined one's, just after the join.
  const outOfDate = merge(structuredClone(x.data), [row('snippet', 'a', MID, { trigger: 'gr', text: 'Tschüss' })]);
  assert.deepEqual(['text', 'updatedAt', 'deletedAt'].map(k => outOfDate.data.snippets.find(s => s.id === 'a')[k]), ['Hallo', AFTER_J, null]);
  assert.ok(outOfDate.resend.some(r => r.id === 'a'), 'the kept one is sent again');
  // Edited before that deletion: it comes back as the deleted one was (the
  // same row everywhere); a "Geheim" switch carries nothing, so as joined.
  const back = rows => merge(structuredClone(x.data), rows).data.snippets.find(s => s.id === 'b');
  assert.deepEqual(back([row('snippet', 'a', T2, { trigger: 'gr', text: 'Tschüss', deletedAt: T2 }, true)]),
    { id: 'b', trigger: 'gr', text: 'Tschüss', updatedAt: AFTER_J, deletedAt: null });
  assert.equal(back([row('snippet', 'a', T2, { id: 'a', deletedAt: T2 }, true)]).text, 'Hallo');
  // What was joined into the deleted one stays named by it alone.
  assert.deepEqual(back([row('snippet', 'a', T2, { trigger: 'gr', text: 'Tschüss', deletedAt: T2, joined: { b: J } }, true)]),
    { id: 'b', trigger: 'gr', text: 'Tschüss', updatedAt: AFTER_J, deletedAt: null });
  // Deleted before the join was made: the joined one's own version is the newer.
  assert.equal(back([row('snippet', 'a', MID, { trigger: 'gr', text: 'Tschüss', deletedAt: MID }, true)]).text, 'Hallo');
  // Two computers that revive compute the same record: an echo.
  const here = merge(structuredClone(x.data), [row('snippet', 'a', T2, { ...hallo, deletedAt: T2 }, true)]).data.snippets.find(s => s.id === 'b');
  const there = merge(doc({ snippets: [sn('a', 'gr', { text: 'Hallo', updatedAt: T2, deletedAt: T2 })] }), [joinRow]).data.snippets.find(s => s.id === 'b');
  assert.deepEqual(here, there);
  // A chain: "c" joined into "b", "b" into "a"; deleting "a" knowingly deletes all three.
  const chain = doc({ snippets: [sn('a', 'gr', { text: 'Hallo', updatedAt: T2, deletedAt: T2 }),
    sn('b', 'gr', { text: 'Hallo', updatedAt: J, deletedAt: J, joinedTo: 'a' }), sn('c', 'gr', { text: 'Hallo', updatedAt: J, deletedAt: J, joinedTo: 'b' })] });
  const settled = merge(chain, []).data;
  assert.deepEqual([state(settled, 'b'), state(settled, 'c')], [[T2, T2, null], [T2, T2, null]]);
});

test('syncMerge: a user\'s deletion of a category joined here into another deletes that one too, unless it was edited later', () => {
  // Categories are one by their name: the user who deleted "Privat" on a
  // computer that had not seen the join deleted the kept one as well.
  const J = JUST_AFTER_T0;
  const cats = kept => doc({ categories: [{ id: 'c1', name: 'Privat', updatedAt: kept, deletedAt: null },
    { id: 'c3', name: 'Privat', sortOrder: 1, updatedAt: J, deletedAt: J, joinedTo: 'c1' }] });
  const cases = [
    { name: 'a user deleted the joined one after the kept one\'s last edit', kept: T0,
      rows: [row('category', 'c3', T1, { id: 'c3', name: 'Privat', deletedAt: T1 }, true)], want: [T1, T1], resend: true },
    { name: 'the kept one was edited after that deletion', kept: T2,
      rows: [row('category', 'c3', T1, { id: 'c3', name: 'Privat', deletedAt: T1 }, true)], want: [T2, null] },
    { name: 'a join told again by another computer deletes nothing', kept: T0,
      rows: [row('category', 'c3', T1, { id: 'c3', name: 'Privat', deletedAt: T1, joinedTo: 'c1' }, true)], want: [T0, null] },
  ];
  for (const c of cases) {
    const m = Transfer.syncMerge(cats(c.kept), c.rows, opts());
    const c1 = m.data.categories.find(x => x.id === 'c1');
    assert.deepEqual([c1.updatedAt, c1.deletedAt], c.want, c.name);
    assert.equal(m.resend.some(r => r.id === 'c1'), !!c.resend, c.name + ': sent again');
  }
  // Seen from the computer where the user deleted it: the kept one and the
  // older join arrive afterwards.
  const here = doc({ categories: [{ id: 'c3', name: 'Privat', updatedAt: T1, deletedAt: T1 }] });
  const m = Transfer.syncMerge(here, [row('category', 'c1', T0, { id: 'c1', name: 'Privat' }),
    row('category', 'c3', J, { id: 'c3', name: 'Privat', deletedAt: J, joinedTo: 'c1' }, true)], opts());
  assert.deepEqual(m.data.categories.map(c => [c.id, c.deletedAt]), [['c3', T1], ['c1', T1]]);
});

test('syncMerge: a category made after another of its name was deleted lives on, though a computer joined it into that one first', () => {
  // A deletion never beats what a user made after it.
  const J = JUST_AFTER_T1;
  const here = kept => doc({
    categories: [{ id: 'c1', name: 'Privat', updatedAt: kept, deletedAt: kept },
      { id: 'c2', name: 'Privat', sortOrder: 1, updatedAt: J, deletedAt: J, joinedTo: 'c1' }],
    snippets: [sn('s', 'gr', { categoryId: 'c1', updatedAt: J })],
  });
  const cases = [
    { name: 'deleted before the other was made', kept: T0, want: [['c1', T0], ['c2', null]], cat: 'c2', resend: true },
    { name: 'deleted after it was made: the name is gone', kept: T2, want: [['c1', T2], ['c2', J]], cat: 'c1' },
  ];
  for (const c of cases) {
    const m = Transfer.syncMerge(here(c.kept), [], opts());
    assert.deepEqual(m.data.categories.map(x => [x.id, x.deletedAt]), c.want, c.name);
    assert.equal(m.data.snippets[0].categoryId, c.cat, c.name + ': its snippets');
    assert.equal(m.resend.some(r => r.id === 'c2'), !!c.resend, c.name + ': sent again');
  }
});

test('syncMerge: a menu entry follows a joined record even after a deletion that did not know of the join', () => {
  // "b" was joined into its twin "a"; then a computer that still held "b"
  // deleted it or switched it "Geheim" (that row carries nothing but the id).
  // A menu entry naming "b" that arrives afterwards must still name "a".
  const J = JUST_AFTER_T0;
  const T3 = '2026-04-01T00:00:00.000Z';
  const joined = sn('b', 'gr', { updatedAt: J, deletedAt: J, joinedTo: 'a' });
  const a = sn('a', 'gr');
  const menu = row('setting', 'ctxMenus', T3, { v: [{ id: 'm', items: [{ id: 'i', kind: 'ref', src: 'snippet', ref: 'b' }] }] });
  const purge = row('snippet', 'b', T1, { id: 'b', deletedAt: T1 }, true);
  const merge = (d, rows) => Transfer.syncMerge(d, rows, opts());
  const cases = [
    { name: 'a "Geheim" switch replaces the joined row here', local: [a, joined], rows: [purge] },
    { name: 'a user\'s deletion replaces it', local: [a, joined], rows: [row('snippet', 'b', T1, { ...sn('b', 'gr'), deletedAt: T1 }, true)] },
    { name: 'deleted here, the older join arrives', local: [a, sn('b', 'gr', { updatedAt: T1, deletedAt: T1 })],
      rows: [row('snippet', 'b', J, structuredClone(joined), true)], resend: true },
    { name: '"Geheim" here, the join arrives', local: [a, sn('b', 'gr', { updatedAt: T1, localOnly: true })],
      rows: [row('snippet', 'b', J, structuredClone(joined), true)], geheim: true },
  ];
  for (const c of cases) {
    const first = merge(doc({ snippets: structuredClone(c.local) }), c.rows);
    const b = first.data.snippets.find(s => s.id === 'b');
    if (!c.geheim) {
      // Kept here; sent again by the computer that held the plain deletion,
      // so that a service that keeps only a record's last row still tells
      // every computer of the join.
      assert.equal(b.wasJoinedTo, 'a', c.name + ': the link kept');
      assert.equal(b.joinedTo, undefined, c.name + ': no join, which a deletion of "a" would undo');
      assert.equal(first.resend.some(r => r.id === 'b'), !!c.resend, c.name + ': sent again');
    }
    const second = merge(first.data, [menu]);
    assert.equal(second.data.settings.ctxMenus[0].items[0].ref, 'a', c.name + ': the menu entry follows');
    if (c.geheim) continue;
    // A computer that gets only the resent row learns the link from it.
    const sent = namedRows(first.data, [{ kind: 'snippet', id: 'b' }]);
    const there = merge(doc({ snippets: [structuredClone(a)] }), [...sent, menu]);
    assert.equal(there.data.settings.ctxMenus[0].items[0].ref, 'a', c.name + ': elsewhere too');
    // And a later deletion of "a" brings back nothing that a user deleted.
    const gone = merge(first.data, [row('snippet', 'a', T2, { ...a, deletedAt: T2 }, true)]);
    assert.ok(gone.data.snippets.find(s => s.id === 'b').deletedAt, c.name + ': stays deleted');
  }
});

test('syncMerge: a record deleted without knowing of a join lives on in the one joined into it', () => {
  // "b" was joined into its twin "a"; a computer that never saw the join
  // deleted "a", so "b" comes back. A menu entry naming "a" now shows "b",
  // and an edit of "a" made later elsewhere is an edit of "b": one record.
  const J = JUST_AFTER_T0;
  const T3 = '2026-04-01T00:00:00.000Z';
  const merge = (d, rows) => Transfer.syncMerge(d, rows, opts());
  const x = doc({ snippets: [sn('a', 'gr'), sn('b', 'gr', { updatedAt: J, deletedAt: J, joinedTo: 'a' })] });
  const first = merge(x, [row('snippet', 'a', T1, { ...sn('a', 'gr'), deletedAt: T1 }, true)]);
  const a = first.data.snippets.find(s => s.id === 'a');
  assert.deepEqual([a.deletedAt, a.wasJoinedTo, a.joinedTo], [T1, 'b', undefined]);
  assert.ok(first.resend.some(r => r.id === 'a'), 'sent again');
  const menu = row('setting', 'ctxMenus', T3, { v: [{ id: 'm', items: [{ id: 'i', kind: 'ref', src: 'snippet', ref: 'a' }] }] });
  assert.equal(merge(first.data, [menu]).data.settings.ctxMenus[0].items[0].ref, 'b');
  // Every computer that revives "b" sends the same row for "a".
  const there = merge(doc({ snippets: [sn('a', 'gr', { updatedAt: T1, deletedAt: T1 })] }), [row('snippet', 'b', J, { ...sn('b', 'gr'), deletedAt: J, joinedTo: 'a' }, true)]);
  assert.deepEqual(there.data.snippets.find(s => s.id === 'a'), a);
  const edited = merge(first.data, [row('snippet', 'a', T2, { ...sn('a', 'gr'), text: 'neu', updatedAt: T2 })]);
  assert.deepEqual(edited.data.snippets.filter(s => !s.deletedAt).map(s => [s.id, s.text]), [['b', 'neu']]);
});

test('syncMerge: a record switched "Geheim" elsewhere hands its last version to the one joined into it', () => {
  // "b" was joined into "a"; "a" was then edited, and a computer that never
  // saw the join switched "a" "Geheim" (a row with nothing but the id). "b"
  // comes back with that edit, whether the edit came before or together.
  const J = JUST_AFTER_T0;
  const merge = (d, rows) => Transfer.syncMerge(d, rows, opts());
  const b = sn('b', 'gr', { updatedAt: J, deletedAt: J, joinedTo: 'a' });
  const edit = row('snippet', 'a', T1, sn('a', 'gr', { text: 'neu', updatedAt: T1 }));
  const purge = row('snippet', 'a', T2, { id: 'a', deletedAt: T2 }, true);
  const cases = [
    { name: 'the edit held here', local: [sn('a', 'gr', { text: 'neu', updatedAt: T1 }), b], rows: [purge], text: 'neu' },
    { name: 'the edit in the same rows', local: [sn('a', 'gr'), b], rows: [edit, purge], text: 'neu' },
    { name: 'no edit after the join', local: [sn('a', 'gr'), b], rows: [purge], text: 'x' },
  ];
  for (const c of cases) {
    const m = merge(doc({ snippets: structuredClone(c.local) }), c.rows);
    assert.deepEqual(m.data.snippets.filter(s => !s.deletedAt).map(s => [s.id, s.text]), [['b', c.text]], c.name);
    assert.ok(m.data.snippets.find(s => s.id === 'a').deletedAt, c.name + ': "a" stays deleted');
  }
});

test('syncMerge: a record joined into one that already lives on in another joins that one', () => {
  // "b" and "c" were both joined into their twin "a". A computer that knew
  // only of "b" deleted "a", so "b" came back for it and was edited since.
  // "c" is that same record too: it joins "b" and does not come back beside it.
  const J = JUST_AFTER_T0;
  const merge = (d, rows) => Transfer.syncMerge(d, rows, opts());
  const liveOnes = d => d.snippets.filter(s => !s.deletedAt).map(s => [s.id, s.text]);
  const aGone = row('snippet', 'a', T1, { ...sn('a', 'gr'), updatedAt: T1, deletedAt: T1, wasJoinedTo: 'b' }, true);
  const bEdited = row('snippet', 'b', T2, sn('b', 'gr', { text: 'neu', updatedAt: T2 }));
  const cJoined = sn('c', 'gr', { updatedAt: J, deletedAt: J, joinedTo: 'a' });
  const cases = [
    { name: 'the revival and its edit arrive where "c" is held as joined',
      local: [sn('a', 'gr'), cJoined], rows: [aGone, bEdited] },
    { name: 'the join of "c" arrives where "b" already came back',
      local: [sn('a', 'gr', { updatedAt: T1, deletedAt: T1, wasJoinedTo: 'b' }), sn('b', 'gr', { text: 'neu', updatedAt: T2 })],
      rows: [row('snippet', 'c', J, structuredClone(cJoined), true)] },
  ];
  const results = [];
  for (const c of cases) {
    const m = merge(doc({ snippets: structuredClone(c.local) }), c.rows);
    assert.deepEqual(liveOnes(m.data), [['b', 'neu']], c.name);
    const cc = m.data.snippets.find(s => s.id === 'c');
    assert.equal(cc.joinedTo, 'b', c.name + ': "c" joined into "b"');
    results.push(cc);
  }
  // Both computers hold the same row for "c".
  assert.deepEqual(results[0], results[1]);
});

// The computer that made the edit, the one that made the join and one that
// held neither must end with the same rows, whichever of them the edit or
// the join reached last: the edit is the kept record's, the joined one is
// joined again just after it.
test('syncMerge: a join that meets an edit of the joined record made after it ends alike on every computer', () => {
  const J = JUST_AFTER_T0;
  const base = { trigger: 'gr', text: 'Hallo', mode: 'instant' };
  const edit = { ...base, mode: 'confirm' };
  const join = row('snippet', 'r', J, { ...base, joinedTo: 'k' }, true);
  const editRow = row('snippet', 'r', T2, edit);
  const cases = [
    { name: 'K older than the edit', k: T1, want: [['r', 'deleted', 'k', '2026-03-01T00:00:00.001Z'], ['k', 'live', 'confirm', T2]] },
    { name: 'K newer than the edit', k: '2026-04-01T00:00:00.000Z', want: [['r', 'deleted', 'k', '2026-03-01T00:00:00.001Z'], ['k', 'live', 'instant', '2026-04-01T00:00:00.000Z']] },
  ];
  for (const c of cases) {
    const kRow = row('snippet', 'k', c.k, base);
    const computers = [
      // This computer's own edit, not sent yet, when the join row comes.
      { name: 'the editor, before it sent the edit', local: [sn('r', 'gr', { ...edit, updatedAt: T2 })], rows: [kRow, join] },
      { name: 'the editor, its edit back from the account', local: [sn('r', 'gr', { ...edit, updatedAt: T2 })], rows: [kRow, join, editRow] },
      { name: 'the joiner', local: [sn('r', 'gr', { ...base, updatedAt: J, deletedAt: J, joinedTo: 'k' }), sn('k', 'gr', { ...base, updatedAt: c.k })], rows: [editRow] },
      { name: 'a computer that held the old version', local: [sn('r', 'gr', base)], rows: [kRow, join, editRow] },
    ];
    for (const p of computers) {
      const m = Transfer.syncMerge(doc({ snippets: structuredClone(p.local) }), p.rows, opts());
      const got = ['r', 'k'].map(id => m.data.snippets.find(s => s.id === id))
        .map(s => (s.deletedAt ? [s.id, 'deleted', s.joinedTo, s.updatedAt] : [s.id, 'live', s.mode, s.updatedAt]));
      assert.deepEqual(got, c.want, `${c.name}: ${p.name}`);
      assert.ok(m.resend.some(r => r.id === 'r'), `${c.name}: ${p.name} sends the join again`);
    }
  }
});

test('syncMerge: a shortcut edited where its join was not yet known hands the kept one the keys its user gave it', () => {
  // Computer X joined "h9" (made elsewhere) into its twin "h1"; the user of
  // computer Y, which holds "h9" alone, switches it off at T2, after the join.
  const J = JUST_AFTER_T0;
  const K = { keys: '^a', action: 'x', enabled: true };
  const kept = row('hotkey', 'h1', T1, K);
  const join = row('hotkey', 'h9', J, { ...K, deletedAt: J, joinedTo: 'h1' }, true);
  const mine = (keys, t = T2) => doc({ hotkeys: [{ id: 'h9', keys, action: 'x', enabled: false, updatedAt: t, deletedAt: null }] });
  const merge = (d, rows) => Transfer.syncMerge(d, rows, opts()).data;
  const cases = [
    { name: 'kept one and join in one answer', d: mine('^a'), steps: [[kept, join]], want: '^a' },
    { name: 'the kept one first: it took the keys in a collision, the join gives them back', d: mine('^a'), steps: [[kept], [join]], want: '^a' },
    { name: 'the user cleared the keys after the join', d: mine(''), steps: [[kept, join]], want: '' },
    { name: 'the user saved it again without keys after that collision', d: mine('^a'),
      steps: [[kept], d => { const h = d.hotkeys.find(e => e.id === 'h9'); h.updatedAt = '2026-04-01T00:00:00.000Z'; }, [join]], want: '' },
  ];
  for (const c of cases) {
    let d = structuredClone(c.d);
    for (const s of c.steps) { if (typeof s === 'function') s(d); else d = merge(d, s); }
    const h1 = d.hotkeys.find(e => e.id === 'h1'), h9 = d.hotkeys.find(e => e.id === 'h9');
    assert.deepEqual([h1.keys, h1.enabled, h1.deletedAt], [c.want, false, null], c.name);
    assert.deepEqual([!!h9.deletedAt, h9.joinedTo], [true, 'h1'], c.name);
  }
});

test('syncMerge: a join made with an out-of-date copy of the kept one keeps one record, as the newer version', () => {
  // Computer X held "h1" on ^b when "h9" came, identical, and joined it;
  // meanwhile, before the join, a user had moved "h1" to ^c elsewhere.
  const J = JUST_AFTER_T1;
  const AFTER_J = '2026-02-01T00:00:00.002Z';
  const MID = '2026-01-15T00:00:00.000Z';
  const merge = (d, rows) => Transfer.syncMerge(d, rows, opts());
  const x = merge(doc({ hotkeys: [{ id: 'h1', keys: '^b', action: 'x', updatedAt: T0, deletedAt: null }] }), [row('hotkey', 'h9', T1, { keys: '^b', action: 'x' })]);
  assert.deepEqual(x.data.hotkeys.map(h => [h.id, h.deletedAt, h.joinedTo]), [['h1', null, undefined], ['h9', J, 'h1']]);
  const joinRow = row('hotkey', 'h9', J, structuredClone(x.data.hotkeys[1]), true);
  const y = doc({ hotkeys: [{ id: 'h1', keys: '^c', action: 'x', updatedAt: MID, deletedAt: null }] });
  const state = d => d.hotkeys.map(h => [h.id, h.keys, h.updatedAt, h.deletedAt, h.joinedTo ?? null]).sort();
  const cases = [
    { name: 'the older edit reaches the joining computer', d: x.data, rows: [row('hotkey', 'h1', MID, { keys: '^c', action: 'x' })],
      want: [['h1', '^b', AFTER_J, null, null], ['h9', '^b', J, J, 'h1']], resend: true },
    { name: 'the join reaches the computer that made that edit', d: y, rows: [row('hotkey', 'h9', T1, { keys: '^b', action: 'x' }), joinRow],
      want: [['h1', '^b', AFTER_J, null, null], ['h9', '^b', J, J, 'h1']], resend: true },
    { name: 'an edit made after the join wins', d: x.data, rows: [row('hotkey', 'h1', T2, { keys: '^c', action: 'x' })],
      want: [['h1', '^c', T2, null, null], ['h9', '^b', J, J, 'h1']], resend: false },
  ];
  for (const c of cases) {
    const m = merge(structuredClone(c.d), c.rows);
    assert.deepEqual(state(m.data), c.want, c.name);
    assert.equal(m.resend.some(r => r.id === 'h1'), c.resend, c.name + ': sent again');
  }
});

test('syncMerge: a shortcut edited where its join was not known outlives a deletion of the kept one that did not know it either', () => {
  // This computer holds "h9" as joined into "h1"; another computer, which
  // knew of no join, edited "h9" at T1; "h1" was deleted elsewhere.
  const J = JUST_AFTER_T0;
  const MID = '2026-01-15T00:00:00.000Z';
  const LATER = '2026-02-15T00:00:00.000Z';
  const joined = doc({ hotkeys: [{ id: 'h1', keys: '^a', action: 'x', enabled: true, updatedAt: T0, deletedAt: null },
    { id: 'h9', keys: '^a', action: 'x', enabled: true, updatedAt: J, deletedAt: J, joinedTo: 'h1' }] });
  const edit = (extra = {}, t = T1) => row('hotkey', 'h9', t, { keys: '^a', action: 'x', enabled: false, ...extra });
  const gone = (t, body = { keys: '^a', action: 'x', enabled: true, params: { q: 'neu' } }) => row('hotkey', 'h1', t, { ...body, deletedAt: t }, true);
  const cases = [
    { name: 'deleted after the edit, carrying the kept one\'s version: that is the newer', rows: [edit(), gone(T2)],
      want: ['^a', true, 'neu', JUST_AFTER_T1] },
    { name: 'deleted before the edit: the edit stands', rows: [edit(), gone(MID)], want: ['^a', false, undefined, T1] },
    { name: 'deleted after the edit, carrying a version made before it: the edit stands',
      rows: [edit(), gone(T2, { keys: '^a', action: 'x', enabled: true, params: { q: 'neu' }, editedAt: MID })], want: ['^a', false, undefined, T1] },
    { name: 'carrying a version made after the edit: that one, just after its time',
      rows: [edit(), gone(T2, { keys: '^a', action: 'x', enabled: true, params: { q: 'neu' }, editedAt: LATER })], want: ['^a', true, 'neu', '2026-02-15T00:00:00.001Z'] },
    { name: 'a deletion that carries nothing ("Geheim" elsewhere): the edit stands', rows: [edit(), gone(T2, { id: 'h1' })],
      want: ['^a', false, undefined, T1] },
    { name: 'nor does one that carries only where the deleted one lives on', rows: [edit(), gone(T2, { id: 'h1', wasJoinedTo: 'h0' })],
      want: ['^a', false, undefined, T1] },
    { name: 'the edit had lost its keys to the kept one in a collision: it takes them back', rows: [edit({ keys: '', yielded: { keys: '^a', at: JUST_AFTER_T1 } }, JUST_AFTER_T1), gone(MID)],
      want: ['^a', false, undefined, '2026-02-01T00:00:00.002Z'] },
  ];
  for (const c of cases) {
    const m = Transfer.syncMerge(structuredClone(joined), c.rows, opts());
    const h9 = m.data.hotkeys.find(h => h.id === 'h9');
    assert.deepEqual([h9.keys, h9.enabled, h9.params?.q, h9.updatedAt, h9.deletedAt], [...c.want, null], c.name);
    assert.equal(m.resend.some(r => r.id === 'h9'), c.want[3] !== T1, c.name + ': sent again');
  }
});

test('syncMerge: an edit of a joined record sent before a deletion that did not know of the join is an edit of the kept one', () => {
  // Held here: "s9" joined into "s1". Another computer, not knowing of the
  // join, edited "s9" (and sent it), then deleted it: the deletion carries that version.
  const held = () => doc({ snippets: [sn('s1', 'sig', { joined: { s9: JUST_AFTER_T0 } }), sn('s9', 'sig', { updatedAt: JUST_AFTER_T0, deletedAt: JUST_AFTER_T0, joinedTo: 's1' })] });
  const gone = row('snippet', 's9', T2, { trigger: 'sig', text: 'neu', editedAt: T1 }, true);
  const cases = [
    { name: 'sent as a version of its own', rows: [row('snippet', 's9', T1, { trigger: 'sig', text: 'neu' }), gone], want: ['neu', T1] },
    { name: 'never sent before the deletion', rows: [gone], want: ['x', T0] },
  ];
  for (const c of cases) {
    const m = Transfer.syncMerge(held(), c.rows, opts());
    const s1 = m.data.snippets.find(s => s.id === 's1');
    assert.deepEqual([s1.text, s1.updatedAt, s1.deletedAt], [...c.want, null], c.name);
    assert.ok(m.data.snippets.find(s => s.id === 's9').deletedAt, c.name + ': the joined one stays deleted');
  }
});

test('syncMerge: menu entries naming records whose links cross name one of them, wherever they started', () => {
  // Joins made on different computers crossed: each record links to the
  // other. Every computer must name the same one, or the menus stay apart.
  const menus = refs => ({ ctxMenus: [{ id: 'm', items: refs.map((ref, i) => ({ id: 'i' + i, kind: 'ref', src: 'snippet', ref })) }] });
  const cases = [
    { name: 'both deleted', snippets: [sn('a', 'gr', { deletedAt: T1, wasJoinedTo: 'b' }), sn('b', 'gr', { deletedAt: T1, wasJoinedTo: 'a' })], want: 'a' },
    { name: 'one kept "Geheim" here, the other joined into it', snippets: [sn('z', 'gr', { localOnly: true, wasJoinedTo: 'b' }), sn('b', 'gr', { deletedAt: T1, joinedTo: 'z' })], want: 'z' },
  ];
  for (const c of cases) {
    const ids = c.snippets.map(s => s.id);
    for (const refs of [ids, [...ids].reverse()]) {
      const m = Transfer.syncMerge(doc({ snippets: structuredClone(c.snippets), settings: menus(refs) }), [], opts());
      assert.deepEqual(m.data.settings.ctxMenus[0].items.map(i => i.ref), [c.want, c.want], `${c.name}: ${refs}`);
    }
  }
});

test('syncMerge: menu entries name the record the newest link leads to, also where two computers each keep another of the ring "Geheim"', () => {
  // x was joined into y; y made "Geheim" on one computer, x came back
  // standing for it; then x made "Geheim" on another. Each computer knows
  // the links it learnt, and keeps its own "Geheim" one; the menus must
  // still name one record everywhere: x, which the newest link names.
  const T2 = '2026-03-01T00:00:00.000Z', T3 = '2026-04-01T00:00:00.000Z', T3a = '2026-04-01T00:00:00.001Z';
  const menus = refs => ({ ctxMenus: [{ id: 'm', items: refs.map((ref, i) => ({ id: 'i' + i, kind: 'ref', src: 'snippet', ref })) }] });
  for (const [x, y] of [['a', 'b'], ['b', 'a']]) {
    const computers = [
      { name: 'holding neither', snippets: [sn(x, 'gr', { deletedAt: T2, updatedAt: T2 }), sn(y, 'gr', { deletedAt: T3, updatedAt: T3a, wasJoinedTo: x })] },
      { name: 'keeping y "Geheim"', snippets: [sn(x, 'gr', { deletedAt: T2, updatedAt: T2, wasJoinedTo: y }), sn(y, 'gr', { localOnly: true, updatedAt: T3, wasJoinedTo: x })] },
      { name: 'keeping x "Geheim"', snippets: [sn(x, 'gr', { localOnly: true, updatedAt: T2, wasJoinedTo: y }), sn(y, 'gr', { deletedAt: T3, updatedAt: T3a, wasJoinedTo: x })] },
    ];
    for (const c of computers) {
      for (const refs of [[x, y], [y, x]]) {
        const m = Transfer.syncMerge(doc({ snippets: structuredClone(c.snippets), settings: menus(refs) }), [], opts());
        assert.deepEqual(m.data.settings.ctxMenus[0].items.map(i => i.ref), [x, x], `x=${x}, ${c.name}: ${refs}`);
      }
    }
  }
});

test('syncMerge: a deletion keeps the link of a record joined here only when it deleted a version from before the join', () => {
  // "b" was joined into "a" here at T0+; the deletion arrives without a link.
  // Of a version older than the join it did not know of the join: menu
  // entries naming "b" still follow to "a". Of a version edited after the
  // join, "b" lived on elsewhere as a record of its own (it came back for
  // "a" made "Geheim" there): entries naming it stay with it.
  const T_JOIN = JUST_AFTER_T0;
  const cases = [
    { name: 'a version from before the join', editedAt: T0, link: 'a', ref: 'a' },
    { name: 'a version edited after the join', editedAt: T1, link: undefined, ref: 'b' },
  ];
  for (const c of cases) {
    const local = doc({
      snippets: [sn('a', 'x', { text: 'Gruß', localOnly: true }), sn('b', 'x', { text: 'Gruß', updatedAt: T_JOIN, deletedAt: T_JOIN, joinedTo: 'a' })],
      settings: { ctxMenus: [{ id: 'm', name: 'Menü', items: [{ id: 'i', kind: 'ref', src: 'snippet', ref: 'b' }] }] },
    });
    const m = Transfer.syncMerge(local, [row('snippet', 'b', T2, { trigger: 'x', text: 'Gruß', deletedAt: T2, editedAt: c.editedAt }, true)], opts());
    const b = m.data.snippets.find(s => s.id === 'b');
    assert.equal(b.deletedAt, T2, c.name);
    assert.equal(b.wasJoinedTo, c.link, c.name);
    assert.equal(m.data.settings.ctxMenus[0].items[0].ref, c.ref, c.name);
  }
});

test('a choice made at a first sign-in on an older version of a record holds against a newer edit made elsewhere before it', () => {
  const CHOICE = '2026-01-15T00:00:00.000Z';
  const CHOSEN_AT = '2026-01-01T00:00:00.002Z';
  // "z-x" kept over "0-o" on "gr": without the choice the greater id yields.
  const chosen = row('snippet', 'z-x', CHOSEN_AT, { id: 'z-x', trigger: 'gr', text: 'alt', updatedAt: CHOSEN_AT, deletedAt: null, keptOver: { '0-o': CHOICE } });
  const edited = { id: 'z-x', trigger: 'gr', text: 'neu', updatedAt: T1, deletedAt: null };
  const other = row('snippet', '0-o', T0, sn('0-o', 'gr', { text: 'andere' }));
  const cases = [
    { name: 'the edit made here, the choice among the rows', local: [edited], rows: [chosen, other] },
    { name: 'a computer that gets both among the rows', local: [], rows: [chosen, row('snippet', 'z-x', T1, edited), other] },
  ];
  for (const c of cases) {
    const m = Transfer.syncMerge(doc({ snippets: c.local }), c.rows, opts());
    const got = Object.fromEntries(Transfer.live(m.data.snippets).map(e => [e.id, e]));
    assert.deepEqual([got['z-x'].trigger, got['z-x'].text, got['z-x'].keptOver, got['z-x'].updatedAt], ['gr', 'neu', { '0-o': CHOICE }, JUST_AFTER_T1], c.name + ': the edit, holding its trigger');
    assert.equal(got['0-o'].trigger, 'gr2', c.name + ': the other yields');
    assert.ok(m.resend.some(r => r.id === 'z-x'), c.name + ': sent again');
  }
});

test('a record that arrives beside its twin joins it before anything collides: it renames no record on its way, whatever the order of the rows', () => {
  const CHOICE = '2026-01-15T00:00:00.000Z';
  const date = (id, extra = {}) => ({ id, trigger: 'sig', format: 'dd.MM.yyyy', mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null, ...extra });
  // The snippet was kept over the date "d-a" at a first sign-in; this
  // computer holds "d-c", the twin of "d-a", on the same trigger. The
  // snippet's id is greater or smaller than that of the twin, which leaves.
  for (const sid of ['z-s', 'a-s']) {
    const kept = row('snippet', sid, T1, sn(sid, 'sig', { updatedAt: T1, keptOver: { 'd-a': CHOICE } }));
    const other = row('date', 'd-a', T0, date('d-a'));
    for (const rows of [[kept, other], [other, kept]]) {
      const name = `snippet ${sid}, ${rows[0].kind} first`;
      const m = Transfer.syncMerge(doc({ dateStrings: [date('d-c')] }), rows, opts());
      const got = Object.fromEntries([...m.data.snippets, ...m.data.dateStrings].map(e => [e.id, [e.trigger, e.deletedAt ? e.joinedTo : 'live']]));
      assert.deepEqual(got, { [sid]: ['sig', 'live'], 'd-a': ['sig2', 'live'], 'd-c': ['sig', 'd-a'] }, name);
    }
  }
});

test('three records on one trigger, one kept over another at a first sign-in against the order of the ids: the one given up never holds it, whatever the order of the rows', () => {
  const CHOICE = '2026-01-15T00:00:00.000Z';
  // "k" was kept over "g"; the third one, "t", nobody chose about. By the
  // ids alone "g" may beat "t" and "t" beat "k": the one given up yields to
  // both, and of the other two the smaller id holds the trigger.
  const cases = [
    { name: 'the third between the two', k: 'z-k', g: 'a-g', t: 'm-t' },
    { name: 'the third below both', k: 'z-k', g: 'm-g', t: 'a-t' },
    { name: 'the third above both', k: 'a-k', g: 'm-g', t: 'z-t' },
  ];
  for (const c of cases) {
    const recs = {
      [c.k]: sn(c.k, 'sig', { text: 'behalten', updatedAt: T1, keptOver: { [c.g]: CHOICE } }),
      [c.g]: sn(c.g, 'sig', { text: 'aufgegeben' }),
      [c.t]: sn(c.t, 'sig', { text: 'dritter' }),
    };
    // Each one held here and the others among the rows, in both orders.
    for (const here of [c.k, c.g, c.t]) {
      const others = Object.keys(recs).filter(id => id !== here);
      for (const order of [others, others.slice().reverse()]) {
        const m = Transfer.syncMerge(doc({ snippets: [recs[here]] }), order.map(id => row('snippet', id, recs[id].updatedAt, recs[id])), opts());
        const on = Object.fromEntries(m.data.snippets.map(e => [e.id, e.trigger]));
        const name = `${c.name}: ${here} here, rows ${order.join(', ')}`;
        // The others take the next free names, in the order they yield.
        assert.deepEqual([on[[c.k, c.t].sort()[0]], new Set(Object.values(on)).size], ['sig', 3], name);
      }
    }
  }
});

test('a choice held here outlives a newer version of its record from elsewhere that bears the number a collision gave it without the choice', () => {
  const CHOICE = '2026-02-15T00:00:00.000Z';
  // Kept here over "o-1" on "sig" at a first sign-in; the account holds a
  // version edited elsewhere before the choice, which a service that keeps
  // only each record's last row kept instead of the one with the choice.
  const mine = id => sn(id, 'sig', { text: 'alt', keptOver: { 'o-1': CHOICE } });
  const theirs = (id, trigger, updatedAt = T1) => row('snippet', id, updatedAt, sn(id, trigger, { text: 'neu', updatedAt }));
  const other = sn('o-1', 'sig', { text: 'andere', keptOver: { x: T0 } });
  const KEPT = [{ 'o-1': CHOICE }, JUST_AFTER_T1, true];
  const cases = [
    { name: 'renamed by a collision elsewhere, the other one not held here', id: 'z-k', local: [], trigger: 'sig2', want: ['sig', ...KEPT] },
    { name: 'the same with the kept one\'s id smaller', id: '0-k', local: [], trigger: 'sig2', want: ['sig', ...KEPT] },
    { name: 'renamed by a collision elsewhere, the other one held here', id: 'z-k', local: [other], trigger: 'sig2', want: ['sig', ...KEPT], otherOn: 'sig2' },
    // The choice no longer names its trigger: the newer version as it is.
    { name: 'a new trigger typed elsewhere', id: 'z-k', local: [], trigger: 'gruss', want: ['gruss', undefined, T1, false] },
    // A version made after the choice is the later word on its trigger.
    { name: 'a version made after the choice', id: 'z-k', local: [], trigger: 'sig2', at: T2, want: ['sig2', undefined, T2, false] },
  ];
  for (const c of cases) {
    const m = Transfer.syncMerge(doc({ snippets: [mine(c.id), ...c.local] }), [theirs(c.id, c.trigger, c.at)], opts());
    const got = m.data.snippets.find(e => e.id === c.id);
    assert.deepEqual([got.trigger, got.text, got.keptOver, got.updatedAt, m.resend.some(r => r.id === c.id)], [c.want[0], 'neu', ...c.want.slice(1)], c.name);
    if (c.otherOn) assert.equal(m.data.snippets.find(e => e.id === 'o-1').trigger, c.otherOn, c.name + ': the other yields');
  }
});
