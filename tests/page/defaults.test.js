// Default entries and migrations as (document, defaults, time, ids) → document.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {
  hasSeed, seedRec, seedText, seedGoogle, seedWin, seedWinTop, seedDate, seedSnippets, seedCtx,
  migrateGoogle, migrateWin, migrateWinNames, migrateLaunch,
} from '../../src/rules/defaults.js';
import { Transfer } from '../../src/transfer.js';
import { launchSig } from '../../src/rules/windows-shortcuts.js';

const DEFAULTS = JSON.parse(fs.readFileSync(new URL('../../src/defaults.json', import.meta.url), 'utf8'));
const T = '2026-03-04T05:06:07.000Z';
const T2 = '2026-05-06T07:08:09.000Z';
const OLD = '2025-01-01T00:00:00.000Z';
const preview = f => `<${f}>`;

function ids() { let n = 0; return () => `id-${++n}`; }
function doc(lists = {}, settings = {}) {
  return { schemaVersion: 1, categories: [], snippets: [], dateStrings: [], hotkeys: [], ...lists, settings: { pcId: 'pc1', ...settings } };
}
function hk(fields) { return { id: fields.id || 'u-' + Math.random(), module: 'text', action: 'add', keys: '', enabled: true, updatedAt: OLD, deletedAt: null, ...fields }; }
const live = l => l.filter(r => !r.deletedAt);
const keysOf = (d, module) => live(d.hotkeys).filter(h => (h.module || 'text') === module);
const MARKERS = ['textSeeded', 'googleSeeded', 'winSeeded', 'winTopSeeded', 'winExtSeeded', 'dateSeeded', 'snippetsSeeded', 'ctxSeeded',
  'googleMigrated', 'winAutoMigrated', 'winNamesMigrated', 'launchApproved'];

// The start sequence's order; answers which steps asked for a save.
function startAll(d, defs = DEFAULTS, t = T, newId = ids()) {
  const steps = [
    ['seedText', () => seedText(d, defs, t, newId)], ['seedGoogle', () => seedGoogle(d, defs, t, newId)],
    ['seedWin', () => seedWin(d, defs, t, newId)], ['seedWinTop', () => seedWinTop(d, defs, t, newId)],
    ['seedDate', () => seedDate(d, defs, t, newId)], ['seedSnippets', () => seedSnippets(d, defs, t, newId)],
    ['seedCtx', () => seedCtx(d, t, newId, preview)], ['migrateGoogle', () => migrateGoogle(d, defs, t, newId)],
    ['migrateWin', () => migrateWin(d, t)], ['migrateWinNames', () => migrateWinNames(d, t)], ['migrateLaunch', () => migrateLaunch(d)],
  ];
  return steps.filter(([, run]) => run()).map(([name]) => name);
}

test('a first start fills an empty document with the defaults, all unchanged', () => {
  const d = doc();
  const saved = startAll(d);
  assert.equal(saved.length, 11, 'every step saved once');
  assert.equal(keysOf(d, 'text').length, 5);
  assert.equal(keysOf(d, 'google').length, 10);
  const win = keysOf(d, 'win');
  assert.deepEqual(win.map(h => [h.action, h.name, h.enabled]), [
    ['wswitch', 'Explorer wechseln', true], ['wswitch', 'Chrome wechseln', true],
    ['wtop', 'Fenster im Vordergrund halten', true], ['wext', 'Dateiendungen ein-/ausblenden', false],
  ]);
  for (const h of win.filter(x => x.action === 'wswitch')) assert.equal(d.settings.launchOk[h.id], launchSig(h), h.name);
  assert.equal(live(d.dateStrings).length, 5);
  assert.equal(keysOf(d, 'date').length, 7);
  assert.equal(live(d.snippets).length, 4);
  assert.deepEqual(live(d.categories).map(c => [c.name, c.sortOrder, c.seedKey]),
    [['Default', 0, 'c:default'], ['Office', 1, 'c:office'], ['Coding', 2, 'c:coding'], ['Example List', 3, 'c:example list']]);
  assert.equal(d.settings.ctxMenus.length, 2);
  for (const list of ['hotkeys', 'dateStrings', 'snippets', 'categories']) {
    for (const r of d[list]) assert.ok(Transfer.isSeed(r), `${list} ${r.seedKey} is an unchanged default`);
  }
  for (const m of MARKERS) assert.equal(d.settings[m], true, m);
  // Seed keys as the synchronisation knows them.
  const keys = d.hotkeys.map(h => h.seedKey);
  for (const k of ['t:add', 'g:gtranslate:de-en', 'g:gtranslate:en-de', 'g:claude', 'w:Explorer', 'w:Chrome', 'w:top', 'w:ext', 'r:^d', 'r:F12']) {
    assert.ok(keys.includes(k), k);
  }
  assert.deepEqual(d.dateStrings.map(x => x.seedKey), ['d:ddd', 'd:ddi', 'd:ddl', 'd:ddh', 'd:dß']);
  assert.ok(d.snippets.every(s => s.seedKey === 's:' + s.trigger.toLowerCase() && s.enabled === true));
  // A second start adds nothing and saves nothing.
  const before = JSON.stringify(d);
  assert.deepEqual(startAll(d), []);
  assert.equal(JSON.stringify(d), before);
});

test('the records of the defaults carry the given fields and the record conventions', () => {
  const d = doc();
  startAll(d);
  const by = k => d.hotkeys.find(h => h.seedKey === k);
  assert.deepEqual(by('w:Chrome'), {
    id: by('w:Chrome').id, keys: 'F6', module: 'win', action: 'wswitch', keys2: '', prefer: 'auto', tabKey: 'next', name: 'Chrome wechseln',
    target: { exe: 'chrome.exe', cls: '', title: '', titleMode: 'any', useExe: true, useCls: false },
    launch: { on: true, path: 'C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe', args: '' },
    whenActive: 'next', exclude: [], enabled: true, seedKey: 'w:Chrome', seed: T, updatedAt: T, deletedAt: null,
  });
  assert.deepEqual(by('g:gtranslate:en-de').params, { from: 'en', to: 'de' });
  assert.equal('params' in by('g:gsearch'), false);
  assert.deepEqual(by('r:^!i'), {
    id: by('r:^!i').id, keys: '^!i', module: 'date', action: 'rename', fn: 'prefix', format: 'yyyy_MM_dd_HH_mm-',
    enter: false, ask: false, outside: true, enabled: true, seedKey: 'r:^!i', seed: T, updatedAt: T, deletedAt: null,
  });
  const dß = d.dateStrings.find(x => x.trigger === 'dß');
  assert.deepEqual({ ...dß, id: 0 }, { id: 0, trigger: 'dß', format: 'yyyy_MM_dd', mode: 'instant', ask: true, enabled: true, seedKey: 'd:dß', seed: T, updatedAt: T, deletedAt: null });
  const cc = d.snippets.find(s => s.trigger === 'cc');
  assert.equal(cc.categoryId, d.categories.find(c => c.name === 'Example List').id);
  assert.equal(cc.mode, 'instant');
});

test('the sample triggers and the date triggers never collide', () => {
  const triggers = DEFAULTS.snippets.map(s => s.trigger).concat(DEFAULTS.dates.map(x => x.trigger)).map(t => t.toLowerCase());
  assert.equal(new Set(triggers).size, triggers.length);
  // A trigger that ends another one would fire while the longer one is typed.
  for (const a of triggers) for (const b of triggers) if (a !== b) assert.ok(!a.endsWith(b), `${a} ends with ${b}`);
  const first = DEFAULTS.snippets[0];
  assert.equal(Array.from(first.trigger).length, 3);
});

test('seedRec leaves taken keys empty', () => {
  const cases = [
    { name: 'free keys', hotkeys: [], keys: '^+g', want: '^+g' },
    { name: 'taken by a live shortcut', hotkeys: [hk({ keys: '^+G' })], keys: '^+g', want: '' },
    { name: 'taken as second keys of a switch', hotkeys: [hk({ module: 'win', action: 'wswitch', keys: 'F2', keys2: '^+g' })], keys: '^+g', want: '' },
    { name: 'taken on another computer', hotkeys: [hk({ keys: '^+g', pcId: 'other' })], keys: '^+g', want: '' },
    { name: 'a deleted shortcut takes nothing', hotkeys: [hk({ keys: '^+g', deletedAt: OLD })], keys: '^+g', want: '^+g' },
    { name: 'taken by a recorder key', hotkeys: [], recorder: { startKeys: '', pauseKeys: 'F8', stopKeys: '' }, keys: 'F8', want: '' },
    { name: 'empty keys stay empty', hotkeys: [], keys: '', want: '' },
  ];
  for (const c of cases) {
    const d = doc({ hotkeys: c.hotkeys }, c.recorder ? { recorder: c.recorder } : {});
    const rec = seedRec(d, 'g:x', { module: 'google', action: 'gsearch', keys: c.keys }, T, () => 'new');
    assert.equal(rec.keys, c.want, c.name);
    assert.deepEqual([rec.id, rec.seedKey, rec.seed, rec.updatedAt, rec.deletedAt], ['new', 'g:x', T, T, null], c.name);
  }
  const missing = seedRec(doc(), 'g:y', { action: 'claude' }, T, () => 'n');
  assert.equal(missing.keys, '');
});

test('a user shortcut on a default key takes it first: the default gets no keys', () => {
  const d = doc({ hotkeys: [hk({ id: 'mine', module: 'auto', action: 'macro', keys: '^d' }), hk({ id: 'g', module: 'text', action: 'search', keys: '^+g' })] },
    { recorder: { startKeys: 'F6', pauseKeys: 'Pause', stopKeys: '' } });
  startAll(d);
  const by = k => d.hotkeys.find(h => h.seedKey === k);
  assert.equal(by('r:^d').keys, '');
  assert.equal(by('g:gsearch').keys, '');
  assert.equal(by('w:Chrome').keys, '');
  assert.equal(by('w:Explorer').keys, 'F8');
  // The own text shortcut means no text defaults at all.
  assert.equal(keysOf(d, 'text').length, 1);
  assert.equal(d.settings.textSeeded, true);
});

test('each seed: when it adds, when it only sets its marker, when it waits', () => {
  const textKey = hk({ id: 'own', module: 'text', action: 'center', keys: '^k' });
  const deletedGoogle = hk({ id: 'dg', module: 'google', action: 'gsearch', deletedAt: OLD });
  const deletedText = hk({ id: 'dt', module: 'text', action: 'add', deletedAt: OLD });
  const cases = [
    { name: 'text shortcuts without marker: only the marker', seed: seedText, d: doc({ hotkeys: [textKey] }), added: 0, save: true, marker: 'textSeeded' },
    { name: 'text marker set: nothing', seed: seedText, d: doc({}, { textSeeded: true }), added: 0, save: false },
    { name: 'all text shortcuts deleted and no marker: added again', seed: seedText, d: doc({ hotkeys: [deletedText] }), added: 5, save: true, marker: 'textSeeded' },
    { name: 'no textKeys in the defaults: no marker', seed: seedText, d: doc(), defs: {}, added: 0, save: false, noMarker: 'textSeeded' },
    { name: 'all Google shortcuts deleted: deleted ones count', seed: seedGoogle, d: doc({ hotkeys: [deletedGoogle] }), added: 0, save: true, marker: 'googleSeeded' },
    { name: 'no google list: waits for the next start', seed: seedGoogle, d: doc(), defs: { textKeys: [] }, added: 0, save: false, noMarker: 'googleSeeded' },
    { name: 'a live window shortcut of the user: no switches', seed: seedWin, d: doc({ hotkeys: [hk({ module: 'win', action: 'wtop' })] }), added: 0, save: true, marker: 'winSeeded' },
    { name: 'switches only deleted: added', seed: seedWin, d: doc({ hotkeys: [hk({ module: 'win', action: 'wswitch', deletedAt: OLD })] }), added: 2, save: true, marker: 'winSeeded' },
    { name: 'keep-on-top seeded before, extensions not', seed: seedWinTop, d: doc({}, { winTopSeeded: true }), added: 1, save: true, marker: 'winExtSeeded' },
    { name: 'a live keep-on-top of the user', seed: seedWinTop, d: doc({ hotkeys: [hk({ module: 'win', action: 'wtop' })] }), added: 1, save: true, marker: 'winTopSeeded' },
    { name: 'both groups seeded before', seed: seedWinTop, d: doc({}, { winTopSeeded: true, winExtSeeded: true }), added: 0, save: false },
    { name: 'date strings only deleted: none added, renames added', seed: seedDate, d: doc({ dateStrings: [{ id: 'x', trigger: 'q', format: 'd', deletedAt: OLD }] }), added: 7, save: true, marker: 'dateSeeded' },
    { name: 'a deleted rename: date strings added, no renames', seed: seedDate, d: doc({ hotkeys: [hk({ module: 'date', action: 'rename', deletedAt: OLD })] }), added: 5, save: true, marker: 'dateSeeded' },
    { name: 'a live snippet of the user: no samples', seed: seedSnippets, d: doc({ snippets: [{ id: 's', trigger: 'abc', text: 'x', deletedAt: null }] }), added: 0, save: true, marker: 'snippetsSeeded' },
    { name: 'an empty sample list sets the marker', seed: seedSnippets, d: doc(), defs: { snippets: [] }, added: 0, save: true, marker: 'snippetsSeeded' },
  ];
  const size = d => d.hotkeys.length + d.dateStrings.length + d.snippets.length;
  for (const c of cases) {
    const before = size(c.d);
    const save = c.seed(c.d, c.defs || DEFAULTS, T, ids());
    assert.equal(save, c.save, c.name);
    assert.equal(size(c.d) - before, c.added, c.name);
    if (c.marker) assert.equal(c.d.settings[c.marker], true, c.name);
    if (c.noMarker) assert.equal(c.d.settings[c.noMarker], undefined, c.name);
  }
});

test('seedDate creates the date list when it is missing, even when it seeds nothing', () => {
  const d = doc({}, { dateSeeded: true });
  delete d.dateStrings;
  assert.equal(seedDate(d, DEFAULTS, T, ids()), false);
  assert.deepEqual(d.dateStrings, []);
});

test('an entry of the defaults without a field gives a record without it', () => {
  const d = doc();
  seedGoogle(d, { google: [{ action: 'claude' }] }, T, ids());
  const [h] = d.hotkeys;
  assert.equal('enabled' in h, false);
  assert.equal('params' in h, false);
  assert.equal(h.keys, '');
});

test('forced seeding adds only what is missing by seed key', () => {
  const d = doc();
  startAll(d);
  const gsearch = d.hotkeys.find(h => h.seedKey === 'g:gsearch');
  const gmaps = d.hotkeys.find(h => h.seedKey === 'g:gmaps');
  const hhw = d.snippets.find(s => s.seedKey === 's:hhw');
  // One unchanged default deleted, one changed and live, one sample replaced by an own snippet on its trigger.
  Object.assign(gsearch, { deletedAt: T2, updatedAt: T2 });
  Object.assign(gmaps, { keys: '^+k', updatedAt: T2 });
  Object.assign(hhw, { deletedAt: T2, updatedAt: T2 });
  d.snippets.push({ id: 'own', trigger: 'HHW', text: 'mine', deletedAt: null, updatedAt: T2 });
  const n = d.hotkeys.length + d.snippets.length;
  const newId = ids();
  for (const seed of [seedText, seedGoogle, seedWin, seedWinTop, seedDate, seedSnippets]) seed(d, DEFAULTS, T2, () => 'f-' + newId(), true);
  assert.equal(d.hotkeys.length + d.snippets.length, n + 1);
  const back = live(d.hotkeys).filter(h => h.seedKey === 'g:gsearch');
  assert.equal(back.length, 1);
  assert.match(back[0].id, /^f-/);
  assert.equal(back[0].seed, T2);
  assert.equal(live(d.hotkeys).filter(h => h.seedKey === 'g:gmaps').length, 1);
  assert.equal(gmaps.keys, '^+k');
  assert.equal(live(d.snippets).filter(s => s.trigger.toLowerCase() === 'hhw').length, 1);
});

test('seedCtx: the two menus once, referencing renames and date strings', () => {
  const d = doc();
  startAll(d);
  const [explorer, everywhere] = d.settings.ctxMenus;
  assert.equal(explorer.name, 'Explorer');
  assert.deepEqual(explorer.rules, [{ exe: 'explorer.exe', cls: 'CabinetWClass', title: '', titleMode: 'any' }]);
  const renames = d.hotkeys.filter(h => h.action === 'rename');
  assert.deepEqual(explorer.items.map(it => [it.kind, it.src, it.ref, it.seedKey, it.enabled]),
    renames.map(h => ['ref', 'hotkey', h.id, h.seedKey, true]));
  assert.equal(explorer.items[0].label, 'Umbenennen: Datum vor den Namen setzen (<yyMMdd->)');
  assert.equal(everywhere.name, 'Überall');
  assert.deepEqual(everywhere.rules, []);
  assert.deepEqual(everywhere.items.map(it => it.label), d.dateStrings.map(x => `Datum: <${x.format}> (${x.trigger})`));
  assert.deepEqual(d.settings._st.ctxMenus, { v: JSON.stringify(d.settings.ctxMenus), t: '1970-01-01T00:00:00.000Z' });

  const cases = [
    { name: 'marker set', settings: { ctxSeeded: true }, save: false, menus: undefined },
    { name: 'menus already there (also empty)', settings: { ctxMenus: [] }, save: false, menus: [] },
    { name: 'nothing to reference yet', settings: {}, save: true, menus: 2 },
  ];
  for (const c of cases) {
    const x = doc({}, structuredClone(c.settings));
    assert.equal(seedCtx(x, T, ids(), preview), c.save, c.name);
    assert.equal(x.settings.ctxSeeded, true, c.name);
    if (typeof c.menus === 'number') {
      assert.equal(x.settings.ctxMenus.length, c.menus, c.name);
      assert.ok(x.settings.ctxMenus.every(m => m.items.length === 0), c.name);
    } else {
      assert.deepEqual(x.settings.ctxMenus, c.menus, c.name);
    }
  }
});

test('migrateGoogle gives empty default shortcuts their keys and adds missing services', () => {
  const g = (fields) => hk({ module: 'google', ...fields });
  const cases = [
    { name: 'search without keys gets them', hotkeys: [g({ id: 'a', action: 'gsearch' })], check: d => d.hotkeys[0].keys === '^+g' && d.hotkeys[0].updatedAt === T },
    { name: 'own keys stay', hotkeys: [g({ id: 'a', action: 'gsearch', keys: '^q' })], check: d => d.hotkeys[0].keys === '^q' && d.hotkeys[0].updatedAt === OLD },
    { name: 'taken keys are not given', hotkeys: [g({ id: 'a', action: 'gmaps' }), hk({ id: 'b', keys: '^+m' })], check: d => d.hotkeys[0].keys === '' },
    { name: 'taken only on another PC than the match', hotkeys: [g({ id: 'a', action: 'gmaps', pcId: 'p1' }), hk({ id: 'b', keys: '^+m', pcId: 'p2' })], check: d => d.hotkeys[0].keys === '^+m' },
    { name: 'translation matched by its languages', hotkeys: [g({ id: 'a', action: 'gtranslate', params: { from: 'en', to: 'de' } })], check: d => d.hotkeys[0].keys === '^+v' },
    { name: 'other languages do not match', hotkeys: [g({ id: 'a', action: 'gtranslate', params: { from: 'fr', to: 'de' } })], check: d => d.hotkeys[0].keys === '' },
    { name: 'a deleted match is no match', hotkeys: [g({ id: 'a', action: 'gsearch', deletedAt: OLD })], check: d => d.hotkeys[0].keys === '' },
  ];
  for (const c of cases) {
    const d = doc({ hotkeys: c.hotkeys });
    assert.equal(migrateGoogle(d, { google: DEFAULTS.google.slice(0, 4) }, T, ids()), true, c.name);
    assert.ok(c.check(d), c.name);
    assert.equal(d.settings.googleMigrated, true, c.name);
  }
  // Services other than search, maps and translation are added when nothing carries their seed key.
  const d = doc({ hotkeys: [g({ id: 'c', action: 'claude' }), g({ id: 'p', action: 'chatgpt', seedKey: 'g:perplexity', deletedAt: OLD })] });
  migrateGoogle(d, DEFAULTS, T, ids());
  const added = d.hotkeys.slice(2).map(h => h.action);
  assert.deepEqual(added, ['chatgpt', 'youtube', 'wikipedia', 'deepl']);
  assert.ok(d.hotkeys.slice(2).every(h => h.seedKey === 'g:' + h.action && h.seed === T));
  // Marker set, or no list: nothing.
  assert.equal(migrateGoogle(doc({}, { googleMigrated: true }), DEFAULTS, T, ids()), false);
  const none = doc();
  assert.equal(migrateGoogle(none, {}, T, ids()), false);
  assert.equal(none.settings.googleMigrated, undefined);
});

test('migrateWin and migrateWinNames touch only default switches', () => {
  const sw = fields => hk({ module: 'win', action: 'wswitch', ...fields });
  const cases = [
    // Both migrations change an unchanged default; it stays one, so the renaming still sees it so.
    { name: 'old default without prefer', h: sw({ seedKey: 'w:Explorer', name: 'Explorer', seed: OLD }), prefer: 'auto', updated: T, newName: 'Explorer wechseln', seed: T },
    { name: 'prefer window', h: sw({ seedKey: 'w:Chrome', prefer: 'window', name: 'Chrome' }), prefer: 'auto', updated: T, newName: 'Chrome wechseln', seed: undefined },
    { name: 'changed default keeps its changed state', h: sw({ seedKey: 'w:Chrome', prefer: 'tab', name: 'Chrome', seed: '2024-01-01T00:00:00.000Z' }), prefer: 'tab', updated: T, newName: 'Chrome wechseln', seed: '2024-01-01T00:00:00.000Z' },
    { name: 'second keys stay as they are', h: sw({ seedKey: 'w:Explorer', keys2: '^F8', name: 'Mein Explorer' }), prefer: undefined, updated: OLD, newName: 'Mein Explorer', seed: undefined },
    { name: 'own switch', h: sw({ name: 'Explorer' }), prefer: undefined, updated: OLD, newName: 'Explorer', seed: undefined },
    { name: 'deleted default', h: sw({ seedKey: 'w:Explorer', name: 'Explorer', deletedAt: OLD }), prefer: undefined, updated: OLD, newName: 'Explorer', seed: undefined },
  ];
  for (const c of cases) {
    const d = doc({ hotkeys: [c.h] });
    assert.equal(migrateWin(d, T), true);
    assert.equal(migrateWinNames(d, T), true);
    const h = d.hotkeys[0];
    assert.deepEqual([h.prefer, h.updatedAt, h.name, h.seed], [c.prefer, c.updated, c.newName, c.seed], c.name);
  }
  // An unchanged default renamed by the migration is still one.
  const d = doc({ hotkeys: [sw({ seedKey: 'w:Explorer', name: 'Explorer', prefer: 'auto', seed: OLD })] });
  migrateWinNames(d, T);
  assert.ok(Transfer.isSeed(d.hotkeys[0]));
  const marked = doc({ hotkeys: [sw({ seedKey: 'w:Explorer', name: 'Explorer' })] }, { winAutoMigrated: true, winNamesMigrated: true });
  assert.equal(migrateWin(marked, T) || migrateWinNames(marked, T), false);
  assert.equal(marked.hotkeys[0].name, 'Explorer');
});

// A migration that changes an unchanged default entry moves its `seed` with
// its `updatedAt`; a default the user changed keeps its own `seed`.
test('a migration keeps an unchanged default unchanged and a changed one changed', () => {
  const g = fields => hk({ module: 'google', seedKey: 'g:' + fields.action, seed: OLD, ...fields });
  const sw = fields => hk({ module: 'win', action: 'wswitch', seedKey: 'w:Explorer', name: 'Explorer wechseln', seed: OLD, ...fields });
  const cases = [
    { name: 'migrateGoogle, unchanged', h: g({ action: 'gsearch' }), run: d => migrateGoogle(d, DEFAULTS, T, ids()), seed: T },
    { name: 'migrateGoogle, changed', h: g({ action: 'gmaps', enabled: false, updatedAt: T2 }), run: d => migrateGoogle(d, DEFAULTS, T, ids()), seed: OLD },
    { name: 'migrateWin, unchanged', h: sw({}), run: d => migrateWin(d, T), seed: T },
    { name: 'migrateWin, changed', h: sw({ prefer: 'window', updatedAt: T2 }), run: d => migrateWin(d, T), seed: OLD },
    { name: 'migrateWinNames, unchanged', h: sw({ name: 'Explorer', prefer: 'auto' }), run: d => migrateWinNames(d, T), seed: T },
    { name: 'migrateWinNames, changed', h: sw({ name: 'Explorer', prefer: 'auto', updatedAt: T2 }), run: d => migrateWinNames(d, T), seed: OLD },
  ];
  for (const c of cases) {
    const d = doc({ hotkeys: [c.h] });
    assert.equal(c.run(d), true, c.name);
    const h = d.hotkeys[0];
    assert.deepEqual([h.updatedAt, h.seed, Transfer.isSeed(h)], [T, c.seed, c.seed === T], c.name);
  }
  // An older version's default switch after the whole start: still an unchanged default.
  const d = doc({ hotkeys: [sw({ name: 'Explorer' })] }, Object.fromEntries(MARKERS.filter(m => !/^win(Auto|Names)/.test(m)).map(m => [m, true])));
  startAll(d);
  assert.deepEqual([d.hotkeys[0].name, d.hotkeys[0].prefer], ['Explorer wechseln', 'auto']);
  assert.ok(Transfer.isSeed(d.hotkeys[0]));
});

test('migrateLaunch approves the program starts that exist', () => {
  const sw = fields => hk({ module: 'win', action: 'wswitch', target: { exe: 'a.exe', useExe: true }, ...fields });
  const d = doc({ hotkeys: [
    sw({ id: 'on', launch: { on: true, path: 'C:\\a.exe', args: '-x' } }),
    sw({ id: 'off', launch: { on: false, path: 'C:\\b.exe' } }),
    sw({ id: 'gone', launch: { on: true, path: 'C:\\c.exe' }, deletedAt: OLD }),
    sw({ id: 'noexe', target: { exe: 'd.exe', useExe: false }, launch: { on: true, path: 'C:\\d.exe' } }),
  ] }, { launchOk: { keep: 'x' } });
  assert.equal(migrateLaunch(d), true);
  assert.deepEqual(d.settings.launchOk, { keep: 'x', on: 'C:\\a.exe\n-x\na.exe', noexe: 'C:\\d.exe\n\n' });
  assert.equal(d.settings.launchApproved, true);
  assert.equal(migrateLaunch(d), false);
});

test('hasSeed looks at live records only', () => {
  const list = [{ seedKey: 'a', deletedAt: OLD }, { seedKey: 'b', deletedAt: null }];
  assert.deepEqual(['a', 'b', 'c'].map(k => hasSeed(list, k)), [false, true, false]);
  assert.equal(hasSeed(undefined, 'a'), false);
});
