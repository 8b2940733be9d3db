// A data.json the page could not load, used as a user would: every change
// is refused with the load's reason, no notice claims that it was kept, and
// the file stays as it was.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const {
  Key, TEST_MS, fixtureDoc, withDocFiles, click, goTo, press, typeInto, toastText, waitFor, choose, shown, dataFolder, sleep, captureInto, text,
  filesUnder,
} = require('./kit');

const REASON = 'data.json stammt von einer neueren Version. Bitte VELQUOR aktualisieren.';
const REFUSED = 'Speichern fehlgeschlagen: ' + REASON;

const autostartEntry = (app) => path.join(app.env.XDG_CONFIG_HOME, 'autostart', 'velquor.desktop');

// Ctrl+N on `page`, then its dialog is open.
async function newEntry(app, page, dialog) {
  await goTo(app, page);
  await press(app, Key.CONTROL, 'n');
  await waitFor(() => shown(app, dialog), `${page}: a new entry`);
}
async function keysInto(app, box, key, shownAs) {
  await captureInto(app, box, key);
  await waitFor(async () => (await text(app, box)) === shownAs, `${shownAs} taken`);
}

// What the user does, each ending in a save; the notice that claimed success before.
const steps = [
  { name: 'a new snippet saved', claimed: 'Gespeichert', act: async (app) => {
    await goTo(app, 'text');
    await click(app, '#new');
    await typeInto(app, '#e-trig', 'gruss');
    await click(app, '#save');
  } },
  { name: 'that snippet deleted', claimed: 'Gelöscht', act: async (app) => {
    await click(app, '.sn-row');
    await click(app, '#del');
  } },
  { name: 'a shortcut saved', claimed: 'Shortcut gespeichert', act: async (app) => {
    await newEntry(app, 'keys', '#hk-body #hk-save');
    await keysInto(app, '#hk-keys', Key.F8, 'F8');
    await click(app, '#hk-save');
  } },
  { name: 'a date string saved', claimed: 'Gespeichert', act: async (app) => {
    await newEntry(app, 'dates', '#d-body #d-save');
    await typeInto(app, '#d-trig', 'hhh');
    await click(app, '#d-save');
  } },
  { name: 'a flow saved', claimed: 'Ablauf gespeichert', act: async (app) => {
    await newEntry(app, 'auto', '#a-body #a-save');
    await keysInto(app, '#a-keys', Key.F9, 'F9');
    await click(app, '#a-save');
  } },
  { name: 'a category deleted', claimed: 'Kategorie gelöscht – ihre Bausteine stehen jetzt unter „Ohne Kategorie“', act: async (app) => {
    await goTo(app, 'text');
    await click(app, '#cats-open');
    await typeInto(app, '#cat-new', 'Arbeit');
    await click(app, '#cat-add');
    await click(app, '[data-catdel]');
    // A confirming click counts once the question has been seen.
    await sleep(450);
    await click(app, '[data-catdel]');
  }, after: (app) => click(app, '#cats-close') },
  { name: 'the way of inserting changed', claimed: 'Einfügen geändert', act: async (app) => {
    await goTo(app, 'set');
    await choose(app, '#insmode', 'type');
  } },
  // The entry would change for a choice that is never stored.
  { name: 'autostart switched off', claimed: 'Autostart ist aus: …', act: async (app) => {
    await goTo(app, 'set');
    await click(app, '#autostart');
  }, check: async (app) => {
    assert.equal(await app.driver.executeScript('return document.getElementById("autostart").checked'), true, 'the switch goes back');
    assert.equal(fs.existsSync(autostartEntry(app)), true, 'the autostart entry stays');
  } },
  // A master password set up now would replace key.bin for metadata that is never stored.
  { name: 'a snippet encrypted', claimed: 'Master-Passwort festlegen', act: async (app) => {
    await goTo(app, 'text');
    await click(app, '#new');
    await typeInto(app, '#e-trig', 'pin');
    await typeInto(app, '#e-text', 'Pin 4711');
    await click(app, '#e-enc');
    await click(app, '#save');
  }, check: async (app) => assert.equal(await shown(app, '#xov'), false, 'no master-password question') },
  // Leaving "remember" would delete key.bin.
  { name: 'the security mode changed', claimed: 'Das Master-Passwort wird bei jedem Einfügen abgefragt', act: async (app) => {
    await goTo(app, 'set');
    await click(app, 'input[name="sec-mode"][value="always"]');
  }, check: async (app) => assert.equal(await app.driver.executeScript('return document.querySelector("input[name=sec-mode]:checked").value'), 'remember') },
  // The backup before an import would copy the damaged file over a good one.
  { name: 'a backup restored', claimed: 'the comparison dialog', act: async (app) => {
    await goTo(app, 'set');
    await waitFor(() => shown(app, '[data-bk="restore"]'), 'a backup row');
    await click(app, '[data-bk="restore"]');
  }, check: async (app) => assert.equal(await shown(app, '#xov'), false, 'no comparison dialog') },
  { name: 'a file imported', claimed: 'the file dialog', act: (app) => click(app, '[data-bk="import"]'),
    check: async () => {
      const r = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^VELQUOR-Sicherung öffnen$'], { encoding: 'utf8' });
      assert.equal(r.stdout.trim(), '', 'no file dialog');
    } },
];

test('after a failed load every save shows its refusal, never the caller\'s own notice; key.bin and the backups stay', { timeout: TEST_MS }, async () => {
  const stored = JSON.stringify({ ...fixtureDoc(), schemaVersion: 2 });
  const good = JSON.stringify(fixtureDoc());
  await withDocFiles(null, { 'data.json': stored }, async (app) => {
    await waitFor(async () => (await toastText(app)) === 'Daten konnten nicht geladen werden: ' + REASON, 'the load notice');
    // A key remembered and a good backup, from before the file was damaged.
    const key = Buffer.from('a remembered key, as this computer protects it');
    fs.mkdirSync(path.dirname(app.env.VELQUOR_KEY_FILE), { recursive: true });
    fs.writeFileSync(app.env.VELQUOR_KEY_FILE, key);
    const backups = path.join(dataFolder(app), 'backups');
    fs.mkdirSync(backups, { recursive: true });
    fs.writeFileSync(path.join(backups, 'vor-import-20260101-080000.json'), good);
    // The automatic backup at start is the backend's own: only the import's count here.
    const beforeImport = () => filesUnder(backups).filter((f) => path.basename(f.path).startsWith('vor-import-'));
    const backupsBefore = beforeImport();
    fs.mkdirSync(path.dirname(autostartEntry(app)), { recursive: true });
    fs.writeFileSync(autostartEntry(app), '[Desktop Entry]\nType=Application\nName=Velquor\n');
    for (const s of steps) {
      // A notice left from the step before must not stand in for this one.
      await app.driver.executeScript('document.getElementById("toast").classList.remove("show")');
      await s.act(app);
      await waitFor(async () => (await toastText(app)) !== '', `${s.name}: a notice`);
      // The caller's notice came at once after the refusal; give it its chance.
      await sleep(200);
      assert.equal(await toastText(app), REFUSED, `${s.name}: not "${s.claimed}"`);
      assert.equal(await shown(app, '#undo'), false, `${s.name}: nothing to undo`);
      if (s.check) await s.check(app);
      if (s.after) await s.after(app);
    }
    assert.equal(fs.readFileSync(path.join(dataFolder(app), 'data.json'), 'utf8'), stored);
    assert.deepEqual(fs.readFileSync(app.env.VELQUOR_KEY_FILE), key, 'key.bin as it was');
    assert.deepEqual(beforeImport(), backupsBefore, 'no backup before an import made, none pruned');
  });
});
