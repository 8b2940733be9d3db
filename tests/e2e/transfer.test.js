// Export, import and backups in the real program: the system's file dialogs,
// the comparison dialog, the backup before an import, undo, and the refusals.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const {
  TEST_MS, T0, fixtureDoc, hotkey, readData, waitFor, waitForData, withDoc, click, goTo, waitForToast, text, shot, shown,
  dataFolder, answerFileDialog, choose, sleep, toastText,
} = require('./kit');

const snippet = (id, trigger, fields = {}) => ({
  id, trigger, text: 'Text von ' + trigger, mode: 'instant', enabled: true, categoryId: null, updatedAt: T0, deletedAt: null, ...fields,
});
const LATER = '2026-02-01T00:00:00.000Z';
const doc = () => fixtureDoc({
  snippets: [snippet('s1', 'mfg'), snippet('s2', 'adr')],
  hotkeys: [hotkey({ id: 'g1', module: 'google', action: 'gsearch', keys: '^!g' })],
});
const dialogShown = (app) => shown(app, '#xov .dlg');
const scratch = () => fs.mkdtempSync(path.join(os.tmpdir(), 'velquor-files-'));

async function openSettings(app) {
  await goTo(app, 'set');
  await waitFor(() => shown(app, '[data-bk="export"]'), 'card "Sicherung"');
}

test('export through the save dialog writes the chosen modules; cancelling leaves the dialog open', { timeout: TEST_MS }, async () => {
  const dir = scratch();
  try {
    await withDoc(doc(), async (app) => {
      await openSettings(app);
      await click(app, '[data-bk="export"]');
      await waitFor(() => dialogShown(app), 'export dialog');
      assert.equal(await text(app, '#x-h'), 'Shortcuts exportieren');
      assert.equal(await text(app, '#x-go'), 'Exportieren …');
      assert.match(await text(app, '#x-body'), /Textbausteine \(2\)Google-Funktionen \(1\)Fenster \(0\)/);
      assert.equal(await app.driver.executeScript('return document.querySelector(\'[data-xmod="win"]\').disabled'), true);
      shot('transfer-export-dialog.png');

      await click(app, '#x-go');
      await answerFileDialog('VELQUOR-Sicherung speichern', null, { save: true });
      await sleep(1000);
      assert.equal(await dialogShown(app), true, 'cancelling keeps the export dialog');

      await click(app, '[data-xmod="text"]');
      const target = path.join(dir, 'nur-google');
      await click(app, '#x-go');
      await answerFileDialog('VELQUOR-Sicherung speichern', target, { save: true });
      await waitForToast(app, `Gespeichert: ${target}.velquor`);
      assert.equal(await dialogShown(app), false);
      const written = fs.readFileSync(target + '.velquor', 'utf8');
      assert.ok(written.startsWith('{\n  "app": "velquor",\n  "format": 1,\n  "schemaVersion": 1,\n  "exportedAt": "'));
      const file = JSON.parse(written);
      assert.deepEqual(Object.keys(file.data), ['hotkeys', 'settings']);
      assert.deepEqual(file.data.hotkeys.map((h) => h.id), ['g1']);
      assert.equal(file.data.settings.theme, 'light');
      assert.equal(file.data.settings.autostart, undefined, 'device settings stay home');
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('an export typed without its extension over an existing file comes back to the dialog with the whole name', { timeout: TEST_MS }, async () => {
  const dir = scratch();
  const existing = path.join(dir, 'meine.velquor');
  fs.writeFileSync(existing, 'ältere Sicherung');
  try {
    await withDoc(doc(), async (app) => {
      await openSettings(app);
      await click(app, '[data-bk="export"]');
      await waitFor(() => dialogShown(app), 'export dialog');
      await click(app, '#x-go');
      await answerFileDialog('VELQUOR-Sicherung speichern', path.join(dir, 'meine'), { save: true });
      // The dialog comes again, in that folder, proposing the name that would be replaced.
      await sleep(1500);
      const name = await waitFor(() => {
        const r = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^VELQUOR-Sicherung speichern$'], { encoding: 'utf8' });
        return r.status === 0 && r.stdout.trim() ? r.stdout.trim() : null;
      }, 'the save dialog again');
      assert.ok(name);
      shot('transfer-export-again.png');
      // Accepting the whole name brings the dialog's own question; declining it replaces nothing.
      spawnSync('xdotool', ['windowfocus', '--sync', name.split('\n').pop()]);
      spawnSync('xdotool', ['key', '--clearmodifiers', 'Return']);
      await sleep(1000);
      shot('transfer-export-replace-question.png');
      spawnSync('xdotool', ['key', '--clearmodifiers', 'Escape']);
      await sleep(500);
      assert.equal(fs.readFileSync(existing, 'utf8'), 'ältere Sicherung', 'nothing replaced without the question');
      await answerFileDialog('VELQUOR-Sicherung speichern', null, { save: true });
      await sleep(1000);
      assert.equal(await dialogShown(app), true, 'cancelling keeps the export dialog');
      assert.equal(fs.readFileSync(existing, 'utf8'), 'ältere Sicherung');
      assert.deepEqual(fs.readdirSync(dir), ['meine.velquor']);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('import through the open dialog: comparison, "Übernehmen", the backup before it, and undo', { timeout: TEST_MS }, async () => {
  const dir = scratch();
  const file = path.join(dir, 'sicherung.velquor');
  fs.writeFileSync(file, JSON.stringify({
    app: 'velquor', format: 1, schemaVersion: 1, exportedAt: '2026-03-14T08:05:00.000Z',
    data: {
      snippets: [snippet('s1', 'mfg', { text: 'Mit freundlichen Grüßen', updatedAt: LATER }), snippet('n1', 'neu'), snippet('s2', 'adr')],
      hotkeys: [hotkey({ id: 'x1', module: 'google', action: 'gsearch', keys: '^!g', enabled: false })],
    },
  }));
  try {
    await withDoc(doc(), async (app) => {
      const before = fs.readFileSync(path.join(dataFolder(app), 'data.json'), 'utf8');
      await openSettings(app);
      await click(app, '[data-bk="import"]');
      await answerFileDialog('VELQUOR-Sicherung öffnen', file);
      await waitFor(() => dialogShown(app), 'import dialog');
      assert.equal(await text(app, '#x-h'), 'Shortcuts importieren');
      assert.match(await text(app, '.x-intro'), /^Sicherung vom \d\d\.\d\d\.2026, \d\d:\d\d\. 3 Einträge zur Auswahl, 1 sind schon identisch vorhanden\.$/);
      assert.equal(await text(app, '#x-go'), 'Übernehmen (1)');
      assert.match(await text(app, '#x-body'), /mfg – Mit freundlichen Grüßen UnterschiedlichLokal: mfg – Text von mfg/);
      assert.match(await text(app, '#x-body'), /Google-Suche · Strg \+ Alt \+ G Shortcut vergeben/);
      shot('transfer-import-dialog.png');

      await choose(app, '[data-xres="i0"]', 'replace');
      await waitFor(async () => (await text(app, '#x-go')) === 'Übernehmen (2)', 'count follows the choice');
      await click(app, 'input[name="x-policy"][value="newer"]');
      await waitFor(async () => /Die Datei ist neuer: wird ersetzt\./.test(await text(app, '#x-body')), 'note under "newer"');
      await click(app, 'input[name="x-policy"][value="ask"]');
      await click(app, '#x-go');
      await waitForToast(app, 'Importiert: 1 neu, 1 ersetzt, 1 übersprungen');
      const after = await waitForData(app, (d) => d.snippets.some((s) => s.id === 'n1'), 'import stored');
      assert.equal(after.snippets.find((s) => s.id === 's1').text, 'Mit freundlichen Grüßen');
      const backups = fs.readdirSync(path.join(dataFolder(app), 'backups'));
      const pre = backups.filter((n) => /^vor-import-\d{8}-\d{6}\.json$/.test(n));
      assert.equal(pre.length, 1, 'one backup before the import');
      assert.equal(fs.readFileSync(path.join(dataFolder(app), 'backups', pre[0]), 'utf8'), before, 'the backup holds data.json as it was');
      await waitFor(async () => /vor einem Import/.test(await text(app, '#card-backup')), 'backup listed');

      await click(app, '[data-bk="undo"]');
      await waitForToast(app, 'Import rückgängig gemacht');
      const undone = await waitForData(app, (d) => !d.snippets.some((s) => s.id === 'n1'), 'undo stored');
      assert.equal(undone.snippets.find((s) => s.id === 's1').text, 'Text von mfg');
      assert.equal(await shown(app, '[data-bk="undo"]'), false, 'undo once only');
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The backend refuses a document with a lone surrogate at every save; one
// brought in by an import must not cost every change made after it.
test('an import with a lone surrogate is taken with U+FFFD, and a later change is saved', { timeout: TEST_MS }, async () => {
  const dir = scratch();
  const file = path.join(dir, 'kaputt.velquor');
  fs.writeFileSync(file, '{"app":"velquor","format":1,"schemaVersion":1,"exportedAt":"2026-03-14T08:05:00.000Z","data":{"snippets":[' +
    JSON.stringify(snippet('n1', 'neu')).replace('"Text von neu"', '"Text \\ud800 von neu"') + ']}}');
  try {
    await withDoc(doc(), async (app) => {
      await openSettings(app);
      await click(app, '[data-bk="import"]');
      await answerFileDialog('VELQUOR-Sicherung öffnen', file);
      await waitFor(() => dialogShown(app), 'import dialog');
      await click(app, '#x-go');
      await waitForToast(app, 'Importiert: 1 neu, 0 ersetzt, 0 übersprungen');
      const imported = await waitForData(app, (d) => d.snippets.some((s) => s.id === 'n1'), 'import stored');
      assert.equal(imported.snippets.find((s) => s.id === 'n1').text, 'Text \ufffd von neu');

      await click(app, '#tips');
      const later = await waitForData(app, (d) => d.settings.tooltips === false, 'a later change stored');
      assert.ok(later.snippets.some((s) => s.id === 'n1'));
      assert.doesNotMatch(await toastText(app), /Speichern fehlgeschlagen/);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('bad files are refused with their texts and data.json stays as it was', { timeout: TEST_MS }, async () => {
  const dir = scratch();
  const cases = [
    ['kaputt.json', '{"app": "velquor",', 'Die Datei ist keine gültige VELQUOR-Sicherung.'],
    ['fremd.velquor', JSON.stringify({ app: 'x', data: {} }), 'Die Datei ist keine VELQUOR-Sicherung.'],
    ['neu.velquor', JSON.stringify({ app: 'velquor', schemaVersion: 2, data: {} }), 'Die Sicherung stammt von einer neueren VELQUOR-Version. Bitte VELQUOR aktualisieren.'],
    ['leer.velquor', JSON.stringify({ app: 'velquor', data: { hotkeys: [{ keys: 'no id' }] } }), 'Die Datei enthält keine Shortcuts'],
    ['latin1.json', Buffer.from([0x7b, 0x22, 0xe4, 0x22, 0x7d]), 'Datei nicht lesbar: stream did not contain valid UTF-8'],
  ];
  try {
    await withDoc(doc(), async (app) => {
      const before = fs.readFileSync(path.join(dataFolder(app), 'data.json'));
      await openSettings(app);
      for (const [name, content, message] of cases) {
        fs.writeFileSync(path.join(dir, name), content);
        await click(app, '[data-bk="import"]');
        await answerFileDialog('VELQUOR-Sicherung öffnen', path.join(dir, name));
        await waitForToast(app, message);
        assert.equal(await dialogShown(app), false, name);
      }
      await click(app, '[data-bk="import"]');
      await answerFileDialog('VELQUOR-Sicherung öffnen', null);
      assert.equal(await dialogShown(app), false, 'cancelling does nothing');
      assert.deepEqual(fs.readFileSync(path.join(dataFolder(app), 'data.json')), before);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a backup row opens the comparison; a failing backup aborts the import with data.json unchanged', { timeout: TEST_MS }, async () => {
  const old = doc();
  old.snippets.push(snippet('b1', 'alt'));
  await withDoc(doc(), async (app) => {
    const folder = dataFolder(app);
    fs.mkdirSync(path.join(folder, 'backups'), { recursive: true });
    fs.writeFileSync(path.join(folder, 'backups', 'auto-20260301-080000.json'), JSON.stringify({ ...old, updatedAt: '2026-03-01T08:00:00.000Z' }));
    await openSettings(app);
    await waitFor(async () => /automatisch/.test(await text(app, '#card-backup')), 'backup row');
    shot('transfer-backup-card.png');
    await click(app, '[data-bk="restore"]');
    await waitFor(() => dialogShown(app), 'comparison of the backup');
    assert.match(await text(app, '.x-intro'), /^Sicherung vom 01\.03\.2026, \d\d:\d\d\. 1 Einträge zur Auswahl, 4 sind schon identisch vorhanden\.$/);
    assert.match(await text(app, '#x-body'), /alt – Text von alt Neu/);

    // The backups folder can no longer be written: a file stands in its place.
    const before = fs.readFileSync(path.join(folder, 'data.json'));
    fs.renameSync(path.join(folder, 'backups'), path.join(folder, 'backups-away'));
    fs.writeFileSync(path.join(folder, 'backups'), 'kein Ordner');
    await click(app, '#x-go');
    await waitFor(async () => /^Sicherung fehlgeschlagen, Import abgebrochen: /.test(await text(app, '#toast')), 'import aborted');
    assert.deepEqual(fs.readFileSync(path.join(folder, 'data.json')), before);
    assert.equal(readData(app).snippets.some((s) => s.id === 'b1'), false);

    fs.rmSync(path.join(folder, 'backups'));
    fs.renameSync(path.join(folder, 'backups-away'), path.join(folder, 'backups'));
    await click(app, '#x-go');
    await waitForToast(app, 'Importiert: 1 neu, 0 ersetzt, 0 übersprungen');
    await waitForData(app, (d) => d.snippets.some((s) => s.id === 'b1'), 'backup entry back');
  });
});
