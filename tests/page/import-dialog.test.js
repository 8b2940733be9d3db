// The import's step after its backup, against the fake bridge: a dialog
// closed while the backup runs takes nothing over, and a document that
// could not be loaded takes no import at all.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { installIo } from '../../src/frame/io.js';
import { allSaved } from '../../src/frame/store.js';
import { hookFor, register } from '../../src/frame/register.js';
import { xov, xs, xSet, xClose } from '../../src/features/xov.js';
import { xExportOpen, xImportOpen, xImportGo, xImportPick, xImportBackup, xImportSync, importUndo } from '../../src/features/transfer-dialog.js';
import { fakeBridge as bridge, tick, until } from './fake-bridge.js';

const dom = installFakeDom();
register(xov);

const T0 = '2026-01-01T00:00:00.000Z';
const FILE = JSON.stringify({ app: 'velquor', format: 1, schemaVersion: 1, exportedAt: T0,
  data: { snippets: [{ id: 'imp', trigger: 'imp', text: 'importiert', updatedAt: T0, deletedAt: null }] } });

function page(loaded = true) {
  state.data = {
    schemaVersion: 1, updatedAt: T0, categories: [], dateStrings: [], hotkeys: [],
    snippets: [{ id: 's1', trigger: 'mfg', text: 'Grüße', categoryId: null, mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null }],
    settings: { theme: 'light', pcId: 'me', pcs: { me: { name: 'Tisch', color: '#4DA3FF' } } },
  };
  state.docLoaded = loaded;
  state.loadError = loaded ? '' : 'data.json stammt von einer neueren Version. Bitte VELQUOR aktualisieren.';
  state.cur = 'set';
  dom.byId('toast').innerHTML = '';
}

test('closing the dialog while its backup runs: after the wait nothing is taken over or stored', async () => {
  const esc = { key: 'Escape', preventDefault() {} };
  const ways = [
    ['Esc', () => hookFor('overlayKeys', 'xov')(esc)],
    ['"Abbrechen"', () => xClose()],
    ['a click beside', () => hookFor('closeBeside', 'xov')()],
  ];
  for (const [way, close] of ways) {
    page();
    const before = JSON.stringify(state.data);
    let backupDone = null;
    const calls = bridge({ save_data: null, backup_now: () => new Promise(resolve => { backupDone = resolve; }) });
    assert.equal(xImportOpen(FILE), true, way);
    const going = xImportGo();
    await tick();
    assert.ok(backupDone, `${way}: the backup runs`);
    close();
    assert.equal(xs, null, `${way}: closed`);
    backupDone(null);
    assert.equal(await going, false, way);
    await allSaved();
    assert.equal(JSON.stringify(state.data), before, `${way}: the document as it was`);
    assert.deepEqual(calls.map(c => c[0]), ['backup_now'], `${way}: nothing stored`);
    assert.equal(importUndo, null, `${way}: nothing to undo`);
    assert.equal(dom.byId('toast').innerHTML, '', `${way}: nothing said`);
  }
});

test('a first sign-in taken without its dialog goes through when another dialog opens during its backup', async () => {
  const opens = [
    ['an import file', () => assert.equal(xImportOpen(FILE), true)],
    ['the export', () => xExportOpen()],
  ];
  for (const [what, open] of opens) {
    page();
    let backupDone = null;
    bridge({ save_data: null, backup_now: () => new Promise(resolve => { backupDone = resolve; }) });
    const applied = [];
    const incoming = { snippets: [{ id: 'acc', trigger: 'acc', text: 'vom Konto', updatedAt: T0, deletedAt: null }] };
    const going = xImportSync(incoming, { email: 'a@b.de', alive: () => true, onApplied: r => applied.push(r), onDone() {} }, false);
    await until(() => backupDone, `${what}: the backup runs`);
    open();
    const other = xs;
    backupDone(null);
    assert.equal(await going, true, `${what}: the step is taken`);
    await allSaved();
    assert.equal(applied.length, 1, `${what}: the sync state is set`);
    assert.ok(state.data.snippets.some(s => s.id === 'acc'), `${what}: the account's snippet is here`);
    assert.equal(xs, other, `${what}: the dialog the user opened stays`);
    xClose();
  }
});

test('a first sign-in taken without its dialog leaves an open question as it is', async () => {
  page();
  bridge({ save_data: null, backup_now: null });
  const answers = [];
  const question = { mode: 'crypto', kind: 'unlock', answer: v => answers.push(v) };
  assert.equal(xSet(question), true);
  dom.byId('xov').hidden = false;
  const incoming = { snippets: [{ id: 'acc', trigger: 'acc', text: 'vom Konto', updatedAt: T0, deletedAt: null }] };
  const applied = [];
  assert.equal(await xImportSync(incoming, { email: 'a@b.de', alive: () => true, onApplied: r => applied.push(r), onDone() {} }, false), true);
  await allSaved();
  assert.equal(applied.length, 1, 'the step is taken');
  assert.deepEqual(answers, [], 'the question is still asked');
  assert.equal(xs, question);
  assert.equal(dom.byId('xov').hidden, false, 'and still shown');
  xClose();
});

test('not loaded: import, restore and the import step are refused before any backup, with the load\'s reason', async () => {
  const starts = [
    ['"Importieren …"', () => xImportPick()],
    ['a backup\'s "Importieren …"', () => xImportBackup('auto-20260301-080000.json')],
    ['"Übernehmen"', async () => {
      assert.equal(xImportOpen(FILE), true);
      return xImportGo();
    }],
  ];
  for (const [what, start] of starts) {
    page(false);
    const before = JSON.stringify(state.data);
    const calls = bridge({ import_pick: FILE, read_backup: FILE, backup_now: null, save_data: null });
    const notices = [];
    installIo({ notify: text => notices.push(text) });
    await start();
    await allSaved();
    assert.deepEqual(calls.map(c => c[0]), [], what);
    assert.equal(JSON.stringify(state.data), before, what);
    assert.deepEqual(notices, ['Speichern fehlgeschlagen: ' + state.loadError], what);
    xClose();
  }
});
