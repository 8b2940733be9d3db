import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { Transfer } from '../../src/transfer.js';
import { NOT_VALID, NOT_VELQUOR, TOO_NEW } from '../../src/transfer/export.js';
import {
  modCount, exportName, xDescribe, startChoice, chooseAll, chooseNew, chooseNone, importIntro, newerNote, keepCrypto, fmtWhen,
} from '../../src/rules/exchange.js';
import { state } from '../../src/frame/state.js';
import { saveData, allSaved } from '../../src/frame/store.js';
import { xs } from '../../src/features/xov.js';
import { register } from '../../src/frame/register.js';
import { backups } from '../../src/features/backups.js';
import { xImportOpen, xPlan, xImportGo, xUndoImport, xExportOpen, xExportGo, importUndo } from '../../src/features/transfer-dialog.js';
import { fakeBridge as bridge } from './fake-bridge.js';

const dom = installFakeDom();
register(backups);
const T = '2026-01-01T00:00:00.000Z';
const sn = (id, trigger, extra = {}) => ({ id, trigger, text: 'Text ' + trigger, mode: 'instant', enabled: true, updatedAt: T, deletedAt: null, ...extra });
const hk = (id, module, extra = {}) => ({ id, module, action: 'gsearch', keys: '', enabled: true, updatedAt: T, deletedAt: null, ...extra });

function sample() {
  return {
    schemaVersion: 1, updatedAt: T, sync: { userEmail: 'a@b.de' },
    categories: [{ id: 'c1', name: 'Mail', sortOrder: 0, updatedAt: T, deletedAt: null }, { id: 'c2', name: 'Alt', deletedAt: T }],
    snippets: [sn('s1', 'mfg', { enc: null }), sn('s2', 'weg', { deletedAt: T }), sn('s3', 'neu', { draft: true }),
      sn('s4', 'pw', { text: '', encrypted: true, enc: { n: 'a', c: 'b' }, localOnly: true, pcId: 'p1' })],
    dateStrings: [{ id: 'd1', trigger: 'heute', format: 'dd.MM.yyyy', updatedAt: T, deletedAt: null }],
    hotkeys: [hk('g1', 'google'), hk('t1', undefined, { action: 'add' }), hk('w1', 'win', { deletedAt: T }), hk('a1', 'auto')],
    settings: { theme: 'dark', tooltips: false, pcId: 'me', autostart: true, security: { mode: 'always' }, crypto: null,
      moduleOrder: ['text'], _st: { theme: { v: '"dark"', t: T } } },
  };
}

test('an export holds the live entries of the chosen modules and the present synced settings', () => {
  const d = sample();
  const cases = [
    { name: 'only google', opts: { modules: ['google'], settings: false }, data: { hotkeys: ['g1'] } },
    { name: 'only settings', opts: { modules: [], settings: true }, data: { hotkeys: [], settings: { theme: 'dark', tooltips: false, moduleOrder: ['text'] } } },
    { name: 'text', opts: { modules: ['text'], settings: false }, data: { categories: ['c1'], snippets: ['s1', 's4'], hotkeys: ['t1'] } },
    { name: 'date and auto', opts: { modules: ['date', 'auto'], settings: false }, data: { dateStrings: ['d1'], hotkeys: ['a1'] } },
  ];
  for (const c of cases) {
    const f = Transfer.exportData(d, c.opts, '2026-03-01T23:30:00.000Z');
    assert.deepEqual(Object.keys(f), ['app', 'format', 'schemaVersion', 'exportedAt', 'data'], c.name);
    assert.deepEqual([f.app, f.format, f.schemaVersion, f.exportedAt], ['velquor', 1, 1, '2026-03-01T23:30:00.000Z'], c.name);
    const ids = Object.fromEntries(Object.entries(f.data).map(([k, v]) => [k, Array.isArray(v) ? v.map(e => e.id) : v]));
    assert.deepEqual(ids, c.data, c.name);
  }
  const f = Transfer.exportData(d, { modules: ['text'], settings: false }, T);
  assert.deepEqual(f.data.snippets[1], d.snippets[3], 'a sealed snippet travels complete, with localOnly and pcId');
  f.data.snippets[0].trigger = 'x';
  assert.equal(d.snippets[0].trigger, 'mfg', 'a copy, not the document');
});

test('reading an import refuses with the texts and keeps only usable entries', () => {
  const cases = [
    { name: 'not JSON', text: '{', error: NOT_VALID },
    { name: 'a list', text: '[]', error: NOT_VALID },
    { name: 'a number', text: '3', error: NOT_VALID },
    { name: 'empty', text: '', error: NOT_VALID },
    { name: 'another app', text: JSON.stringify({ app: 'x', data: {} }), error: NOT_VELQUOR },
    { name: 'data missing', text: JSON.stringify({ app: 'velquor' }), error: NOT_VELQUOR },
    { name: 'data a list', text: JSON.stringify({ app: 'velquor', data: [] }), error: NOT_VELQUOR },
    { name: 'no schema, no lists', text: JSON.stringify({ snippets: [] }), error: NOT_VELQUOR },
    { name: 'schema 2', text: JSON.stringify({ app: 'velquor', schemaVersion: 2, data: {} }), error: TOO_NEW },
    { name: 'format 2', text: JSON.stringify({ app: 'velquor', format: 2, data: {} }), error: TOO_NEW },
    { name: 'data.json of schema 2', text: JSON.stringify({ schemaVersion: 2, hotkeys: [] }), error: TOO_NEW },
  ];
  for (const c of cases) assert.deepEqual(Transfer.parseImport(c.text), { error: c.error }, c.name);

  const file = Transfer.parseImport(JSON.stringify({
    app: 'velquor', data: {
      snippets: [{ id: 'a' }, { id: '' }, { id: 7 }, null, 'x', { trigger: 'no id' }],
      hotkeys: { id: 'h' }, categories: [{ id: 'c' }], settings: [],
    },
  }));
  assert.deepEqual(file, { file: { exportedAt: '', data: { categories: [{ id: 'c' }], snippets: [{ id: 'a' }], dateStrings: [], hotkeys: [], settings: null } } });

  const bare = Transfer.parseImport(JSON.stringify({ schemaVersion: 1, updatedAt: T, dateStrings: [{ id: 'd' }], settings: { theme: 'x' } }));
  assert.equal(bare.file.exportedAt, T, 'a data.json copy carries its updatedAt');
  assert.deepEqual(bare.file.data.dateStrings, [{ id: 'd' }]);
  assert.deepEqual(bare.file.data.settings, { theme: 'x' });
});

test('counts per module, the proposed name and the labels', () => {
  const d = sample();
  assert.deepEqual(Transfer.MODULES.map(m => modCount(d, m.id)), [4, 1, 0, 1, 1], 'drafts count, deleted ones do not');
  assert.equal(exportName('2026-03-02T00:15:00.000Z'), 'velquor-sicherung-2026-03-02.velquor');
  // Just after midnight in Berlin is still the day before in UTC.
  assert.equal(exportName(new Date('2026-03-02T00:15:00+01:00').toISOString()), 'velquor-sicherung-2026-03-01.velquor');
  const cases = [
    ['snippet', { trigger: 'mfg', text: 'Mit\n\n freundlichen   Grüßen' }, 'mfg – Mit freundlichen Grüßen'],
    ['snippet', { trigger: 'pw', text: 'geheim', encrypted: true }, 'pw – (verschlüsselt)'],
    ['snippet', { trigger: 'x', text: 'ä'.repeat(60) }, 'x – ' + 'ä'.repeat(50)],
    ['date', { trigger: 'heute', format: 'dd.MM.yyyy' }, 'heute – dd.MM.yyyy'],
    ['hotkey', { action: 'gsearch', keys: '^!g' }, 'Google-Suche · Strg + Alt + G'],
    ['hotkey', { name: 'Flow', module: 'auto', target: { exe: 'code.exe' }, keys: '' }, 'Flow (code.exe)'],
    ['hotkey', { action: 'websearch', params: { name: 'GitHub' }, keys: '#g' }, 'Eigene Suche: GitHub · Win + G'],
  ];
  for (const [kind, e, want] of cases) assert.equal(xDescribe(kind, e), want, want);
  assert.equal(fmtWhen(Date.UTC(2026, 2, 14, 8, 5), 'UTC'), '14.03.2026, 08:05');
});

// Items as the comparison makes them, one of each sort.
const ITEMS = [
  { id: 'i0', kind: 'snippet', module: 'text', status: 'new' },
  { id: 'i1', kind: 'snippet', module: 'text', status: 'diff' },
  { id: 'i2', kind: 'snippet', module: 'text', status: 'clash', noReplace: true },
  { id: 'i3', kind: 'hotkey', module: 'google', status: 'clash', seedLocal: true },
  { id: 'i4', kind: 'hotkey', module: 'win', status: 'same' },
  { id: 'i5', kind: 'settings', module: 'settings', status: 'diff' },
];

test('the choices start, and the three buttons change them', () => {
  const start = startChoice(ITEMS);
  assert.deepEqual(Object.values(start).map(c => c.take), [true, true, true, true, false, true]);
  assert.ok(Object.values(start).every(c => c.res === 'skip'));
  const cases = [
    { name: 'all', fn: chooseAll, take: [true, true, true, true, true, true], res: ['x', 'replace', 'both', 'replace', 'replace', 'x'] },
    { name: 'new', fn: chooseNew, take: [true, false, false, 'kept', false, true], res: ['skip', 'x', 'x', 'x', 'x', 'skip'] },
    { name: 'none', fn: chooseNone, take: [false, false, false, 'kept', false, false], res: ['skip', 'skip', 'skip', 'x', 'skip', 'skip'] },
  ];
  for (const c of cases) {
    const choice = Object.fromEntries(ITEMS.map(it => [it.id, { take: 'kept', res: 'x' }]));
    c.fn(ITEMS, choice);
    assert.deepEqual(ITEMS.map(it => choice[it.id].take), c.take, c.name);
    if (c.name !== 'new') assert.deepEqual(ITEMS.map(it => choice[it.id].res), c.res, c.name);
  }
});

test('a first sign-in starts each version of one record on the newer side; an import on what is here', () => {
  const OLD = '2026-01-01T00:00:00.000Z', NEW = '2026-02-01T00:00:00.000Z';
  const item = (status, inc, local, x = {}) => ({ id: 'i', kind: 'snippet', status, inc: { updatedAt: inc }, local: local === null ? null : { updatedAt: local, ...x.local }, ...x.item });
  const cases = [
    { name: 'one record, the account\'s newer', it: item('diff', NEW, OLD), sync: 'replace' },
    { name: 'one record, this computer\'s newer', it: item('diff', OLD, NEW), sync: 'skip' },
    { name: 'one record, as old', it: item('diff', OLD, OLD), sync: 'skip' },
    { name: 'one snippet under two ids, the account\'s newer', it: item('clash', NEW, OLD, { item: { one: true } }), sync: 'replace' },
    { name: 'two snippets on one trigger', it: item('clash', NEW, OLD), sync: 'skip' },
    { name: 'a "Geheim" one here stays', it: item('diff', NEW, OLD, { local: { localOnly: true } }), sync: 'skip' },
    { name: 'of the other kind', it: item('clash', NEW, OLD, { item: { one: true, noReplace: true } }), sync: 'skip' },
    { name: 'an untouched default', it: item('diff', NEW, OLD, { item: { seedLocal: true } }), sync: 'skip' },
    { name: 'new', it: item('new', NEW, null), sync: 'skip' },
  ];
  for (const c of cases) {
    assert.deepEqual(startChoice([c.it], true).i, { take: true, res: c.sync }, c.name);
    assert.deepEqual(startChoice([c.it]).i, { take: true, res: 'skip' }, c.name + ': an import');
  }
});

test('the intro line and the note under "newer"', () => {
  const fmt = ms => `<${ms}>`;
  const cases = [
    { sync: false, file: { exportedAt: T }, want: `Sicherung vom <${Date.parse(T)}>. 4 Einträge zur Auswahl, 1 sind schon identisch vorhanden.` },
    { sync: false, file: { exportedAt: '' }, want: '4 Einträge zur Auswahl, 1 sind schon identisch vorhanden.' },
    { sync: true, file: { exportedAt: T }, want: 'Dein Konto enthält schon Daten. Wähle, was auf diesem Gerät übernommen wird. Was du lokal behältst, wird in dein Konto übertragen. 4 Einträge zur Auswahl, 1 sind schon identisch vorhanden.' },
  ];
  for (const c of cases) assert.equal(importIntro(ITEMS, c.file, c.sync, fmt), c.want);
  assert.equal(importIntro(ITEMS.slice(0, 1), { exportedAt: '' }, false, fmt), '1 Einträge zur Auswahl.');
  const NEWER = 'Die Datei ist neuer: wird ersetzt.', KEEP = 'Lokal ist neuer oder gleich: bleibt unverändert.';
  const notes = [
    [{ inc: { updatedAt: '2026-02' }, local: { updatedAt: '2026-01' } }, NEWER],
    [{ inc: { updatedAt: '2026-01' }, local: { updatedAt: '2026-01' } }, KEEP],
    [{ inc: { updatedAt: '2026-02' }, local: { updatedAt: '2026-01' }, noReplace: true }, KEEP],
    [{ inc: {}, local: { updatedAt: '2026-01' } }, KEEP],
  ];
  for (const [it, want] of notes) assert.equal(newerNote(it), want, JSON.stringify(it));
});

test('a different master password from a file never replaces this computer\'s', () => {
  const mine = { crypto: { salt: 'a' }, _st: { crypto: { v: 'x', t: T } } };
  const cases = [
    { name: 'different', after: { crypto: { salt: 'b' }, _st: { crypto: { v: 'y', t: 'later' } } }, kept: true },
    { name: 'removed', after: { _st: {} }, kept: true },
    { name: 'same', after: { crypto: { salt: 'a' }, _st: { crypto: { v: 'x', t: T } } }, kept: false },
  ];
  for (const c of cases) {
    assert.equal(keepCrypto(mine, c.after), c.kept, c.name);
    assert.deepEqual(c.after.crypto, mine.crypto, c.name);
    assert.deepEqual(c.after._st.crypto, mine._st.crypto, c.name);
  }
  const none = { crypto: { salt: 'b' } };
  assert.equal(keepCrypto({}, none), false, 'no local one: the file\'s is taken');
  assert.deepEqual(none.crypto, { salt: 'b' });
});

// --- the dialog against a fake bridge ---

function useDoc(d) {
  state.data = d;
  state.docLoaded = true;
  state.cur = 'text';
}
const fileOf = data => JSON.stringify({ app: 'velquor', exportedAt: T, data });
const toastText = () => dom.byId('toast').innerHTML;

test('xPlan counts what the choices would add or replace, without changing the document', () => {
  const d = sample();
  useDoc(d);
  const before = JSON.stringify(d);
  const file = fileOf({
    snippets: [sn('s1', 'mfg', { text: 'anders', updatedAt: '2027-01-01T00:00:00.000Z' }), sn('n1', 'neu1'), sn('n2', 'neu2')],
    hotkeys: [hk('g1', 'google')],
  });
  assert.equal(xImportOpen(file), true);
  assert.equal(xs.items.length, 4);
  const cases = [
    { name: 'start: the new ones', set: () => {}, want: 2 },
    { name: 'replace the changed one', set: () => { xs.choice.i0.res = 'replace'; }, want: 3 },
    { name: 'keep both', set: () => { xs.choice.i0.res = 'both'; }, want: 3 },
    { name: 'newer wins', set: () => { xs.policy = 'newer'; }, want: 3 },
    { name: 'nothing', set: () => { chooseNone(xs.items, xs.choice); }, want: 0 },
  ];
  for (const c of cases) {
    c.set();
    assert.equal(xPlan(), c.want, c.name);
  }
  assert.equal(JSON.stringify(d), before);
});

test('opening an import: refusals as notices, nothing opened', () => {
  useDoc(sample());
  const cases = [
    ['{', NOT_VALID], [JSON.stringify({ app: 'x', data: {} }), NOT_VELQUOR], [fileOf({}), 'Die Datei enthält keine Shortcuts'],
  ];
  for (const [text, want] of cases) {
    assert.equal(xImportOpen(text), false, want);
    assert.equal(toastText(), want);
  }
});

// A lone surrogate has no UTF-8 form: the backend refuses every document
// that holds one. An import or a backup brings it in as an escape; the page
// takes the file with U+FFFD in its place, keys included, so later saves go on.
test('a lone surrogate in an import file is taken as U+FFFD, so the saved document is UTF-8', async () => {
  const d = sample();
  d.snippets = d.snippets.filter(x => !x.draft);
  useDoc(d);
  const file = '{"app":"velquor","exportedAt":"' + T + '","data":{"snippets":[' +
    '{"id":"n1","trigger":"a\\ud800","text":"\\udc00b\\ud83d\\ude00","updatedAt":"' + T + '","x\\udbff":1}]}}';
  const parsed = Transfer.parseImport(file);
  const got = parsed.file.data.snippets[0];
  assert.equal(got.trigger, 'a\ufffd');
  assert.equal(got.text, '\ufffdb\u{1F600}', 'a pair stays a pair');
  assert.deepEqual(Object.keys(got).filter(k => k.startsWith('x')), ['x\ufffd']);

  let saved = '';
  bridge({ backup_now: null, list_backups: [], save_data: ({ json }) => { saved = json; return null; } });
  assert.equal(xImportOpen(file), true);
  assert.equal(await xImportGo(), true);
  await allSaved();
  assert.ok(saved.includes('a\ufffd'), 'the imported snippet is saved');
  assert.ok(!/[\ud800-\udfff]/u.test(saved) && saved.isWellFormed(), 'no lone surrogate reaches save_data');
});

test('taking over: the backup first, a failing backup changes nothing, undo restores the text', async () => {
  const d = sample();
  d.snippets = d.snippets.filter(x => !x.draft);
  d.settings.crypto = { salt: 'mine' };
  useDoc(d);
  bridge();
  await saveData(); // as stored: stamped, with this PC
  const file = fileOf({ snippets: [sn('n1', 'neu1')], settings: { theme: 'light', crypto: { salt: 'theirs' } } });

  let calls = bridge({ backup_now: new Error('Sicherung fehlgeschlagen: Permission denied (os error 13)') });
  const before = JSON.stringify(state.data);
  xImportOpen(file);
  assert.equal(await xImportGo(), false);
  assert.equal(toastText(), 'Sicherung fehlgeschlagen, Import abgebrochen: Sicherung fehlgeschlagen: Permission denied (os error 13)');
  assert.equal(JSON.stringify(state.data), before, 'nothing changed');
  assert.deepEqual(calls.map(c => c[0]), ['backup_now']);
  assert.equal(xs.mode, 'import', 'the dialog stays');

  calls = bridge({ backup_now: null, list_backups: [] });
  assert.equal(await xImportGo(), true, 'a backup answering null counts as made');
  assert.equal(calls[0][0], 'backup_now', 'the backup comes first');
  assert.deepEqual(calls.map(c => c[0]).sort(), ['backup_now', 'list_backups', 'save_data']);
  assert.deepEqual(calls[0][1], { kind: 'vor-import' });
  assert.equal(xs, null);
  assert.ok(state.data.snippets.some(s => s.id === 'n1'));
  assert.equal(state.data.settings.theme, 'light');
  assert.deepEqual(state.data.settings.crypto, { salt: 'mine' }, 'the local master password stays');
  assert.match(toastText(), /^Importiert: 1 neu, 1 ersetzt, 0 übersprungen\. Das Master-Passwort dieses PCs bleibt/);
  assert.equal(importUndo, before);

  state.data.snippets.push(sn('later', 'spaeter'));
  calls = bridge();
  xUndoImport();
  await allSaved();
  assert.equal(JSON.stringify({ ...state.data, updatedAt: '' }), JSON.stringify({ ...JSON.parse(before), updatedAt: '' }));
  assert.equal(importUndo, null);
  assert.equal(toastText(), 'Import rückgängig gemacht');
  assert.deepEqual(calls.map(c => c[0]), ['save_data']);
});

test('export: the chosen parts go to the save dialog; cancelling keeps the dialog open', async () => {
  useDoc(sample());
  const cases = [
    { name: 'cancelled', answer: null, open: true, toast: null },
    { name: 'failed', answer: new Error('Datei konnte nicht geschrieben werden: x'), open: true, toast: 'Export fehlgeschlagen: Datei konnte nicht geschrieben werden: x' },
    { name: 'saved', answer: '/tmp/a.velquor', open: false, toast: 'Gespeichert: /tmp/a.velquor' },
  ];
  for (const c of cases) {
    dom.byId('toast').innerHTML = '';
    const calls = bridge({ export_save: c.answer });
    xExportOpen();
    assert.deepEqual([...xs.mods], ['text', 'google', 'date', 'auto'], 'modules with entries');
    xs.mods.delete('auto');
    await xExportGo();
    const [, args] = calls[0];
    assert.match(args.name, /^velquor-sicherung-\d{4}-\d{2}-\d{2}\.velquor$/);
    const f = JSON.parse(args.content);
    assert.ok(args.content.startsWith('{\n  "app": "velquor"'), 'two-space indentation');
    assert.deepEqual(f.data.hotkeys.map(h => h.id), ['g1', 't1'], c.name);
    assert.equal(!!xs, c.open, c.name);
    if (c.toast) assert.equal(toastText(), c.toast, c.name);
    if (xs) xs.mods.clear();
  }
  xExportOpen();
  xs.mods.clear();
  xs.settings = false;
  const calls = bridge();
  await xExportGo();
  assert.equal(toastText(), 'Bitte etwas zum Exportieren auswählen');
  assert.deepEqual(calls, []);
});
