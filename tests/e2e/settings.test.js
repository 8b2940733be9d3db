// The settings page in the real program: theme, autostart and its warning,
// the default entries off and on, insert mode, the browser and this PC's name.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  TEST_MS, PC, T0, fixtureDoc, hotkey, readEngine, waitFor, waitForData, withDoc, withDocFiles, click, goTo, typeInto, waitForToast, text,
  shot, showTheme, choose, shown, sleep,
} = require('./kit');

const AUTOSTART_WARNING = 'Achtung: Ohne Autostart sind deine Shortcuts nach dem Windows-Start nicht da.' +
  'VELQUOR und seine Shortcuts funktionieren nur, solange das Programm läuft. Öffne es dann nach jedem Start selbst, sonst passiert beim Drücken eines Shortcuts nichts. ' +
  'Wir empfehlen, „Mit Windows starten“ eingeschaltet zu lassen: Dann steht dir alles direkt nach dem Anmelden zur Verfügung, ohne dass du etwas tun musst.';
const texts = (app, selector) => app.driver.executeScript('return [...document.querySelectorAll(arguments[0])].map(e => e.textContent)', selector);
const value = (app, selector) => app.driver.executeScript('return document.querySelector(arguments[0]).value', selector);
const live = (list) => list.filter((r) => !r.deletedAt);

test('theme, tooltips and autostart with its warning', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc({ settings: { autostart: true } }), async (app) => {
    await goTo(app, 'set');
    assert.equal(await text(app, '.hdr-title'), 'Einstellungen');
    assert.deepEqual(await texts(app, '#theme option'), ['Wie Windows', 'Dunkel', 'Hell']);
    assert.equal(await value(app, '#theme'), 'light');
    assert.equal(await shown(app, '[role=alert]'), false, 'no warning while on');

    await choose(app, '#theme', 'dark');
    assert.equal(await app.driver.executeScript('return document.documentElement.getAttribute("data-theme")'), 'dark');
    await waitForData(app, (d) => d.settings.theme === 'dark', 'theme saved');

    await click(app, '#autostart');
    await waitForToast(app, 'Autostart ist aus: VELQUOR und seine Shortcuts funktionieren nur, solange das Programm läuft. Empfohlen: mit Windows starten.');
    await waitForData(app, (d) => d.settings.autostart === false, 'autostart off saved');
    assert.equal(await text(app, '[role=alert]'), AUTOSTART_WARNING);

    // Without an engine beside the program the entry cannot be written: the switch stays off, and so does the warning.
    await click(app, '#autostart');
    await waitForToast(app, 'Autostart konnte nicht geändert werden: Engine nicht gefunden.');
    assert.equal(await app.driver.executeScript('return document.getElementById("autostart").checked'), false);
    assert.equal(await text(app, '[role=alert]'), AUTOSTART_WARNING);

    await click(app, '#tips');
    await waitForData(app, (d) => d.settings.tooltips === false, 'tooltips off');
  });
});

test('default entries switched off and on again with the page\'s texts', { timeout: TEST_MS }, async () => {
  const T1 = '2026-02-02T00:00:00.000Z';
  const doc = fixtureDoc({
    hotkeys: [
      hotkey({ id: 'seeded', action: 'add', keys: '^!p', seedKey: 't:add', seed: T0 }),
      hotkey({ id: 'changed', action: 'center', keys: '^!k', seedKey: 't:center', seed: T0, updatedAt: T1 }),
    ],
    snippets: [{ id: 'hhw', trigger: 'hhw', text: 'Hello World 123', categoryId: null, mode: 'confirm', enabled: true, seedKey: 's:hhw', seed: T0, updatedAt: T0, deletedAt: null }],
    settings: { ctxMenus: [] },
  });
  await withDoc(doc, async (app) => {
    await goTo(app, 'set');
    assert.equal(await text(app, '#set-defaults-t'), 'Die Installation bringt Beispiel-Textbausteine, Kategorien und Shortcuts mit. ' +
      'Du kannst die 2 unveränderten Standardeinträge deaktivieren; was du selbst angelegt oder geändert hast, bleibt. Mit einem Konto gilt das für das Konto und damit für alle deine Geräte (das Konto ist die Vorlage, jeder PC spiegelt es). ' +
      'Du kannst sie jederzeit wieder aktivieren.');
    assert.equal(await text(app, '#set-defaults'), 'Standardeinträge deaktivieren');
    await click(app, '#set-defaults');
    await waitForToast(app, '2 Standardeinträge deaktiviert. Unter Einstellungen kannst du sie wieder aktivieren.');
    let d = await waitForData(app, (x) => x.hotkeys[0].deletedAt, 'defaults off');
    assert.deepEqual([d.hotkeys[0].seedOff, d.snippets[0].seedOff, !!d.snippets[0].deletedAt], [true, true, true]);
    assert.equal(d.hotkeys[1].deletedAt, null, 'a changed default stays');

    assert.equal(await text(app, '#set-defaults-t'), 'Die Installation bringt Beispiel-Textbausteine, Kategorien und Shortcuts mit. ' +
      'Zurzeit sind keine unveränderten Standardeinträge aktiv. Mit „Aktivieren“ werden fehlende wieder angelegt; Vorhandenes bleibt. Du kannst sie jederzeit wieder aktivieren.');
    assert.equal(await text(app, '#set-defaults'), 'Standardeinträge aktivieren');
    await click(app, '#set-defaults');
    await waitForToast(app, 'Standardeinträge aktiviert');
    d = await waitForData(app, (x) => live(x.hotkeys).length > 2, 'defaults on');
    // What was missing came back under new ids; the changed one stays the only "t:center".
    assert.equal(live(d.hotkeys).filter((h) => h.seedKey === 't:add').length, 1);
    assert.notEqual(live(d.hotkeys).find((h) => h.seedKey === 't:add').id, 'seeded');
    assert.deepEqual(live(d.hotkeys).filter((h) => h.seedKey === 't:center').map((h) => h.id), ['changed']);
    assert.equal(live(d.hotkeys).filter((h) => h.module === 'google').length, 10);
    assert.equal(live(d.snippets).length, 4);
    assert.equal(live(d.dateStrings).length, 5);
    assert.deepEqual(d.settings.ctxMenus, [], 'the context menus are not seeded again');
    assert.equal(await text(app, '#set-defaults'), 'Standardeinträge deaktivieren');
  });
});

test('insert mode, the browser list from the engine\'s file and this PC\'s name', { timeout: TEST_MS }, async () => {
  const browsers = 'installed\tedge\tMicrosoft Edge\r\ninstalled\tchrome\tGoogle Chrome\r\ndefault\tedge\r\nauto\tchrome\r\nused\tchrome\r\n';
  await withDocFiles(fixtureDoc(), { 'browsers.txt': browsers }, async (app) => {
    await goTo(app, 'set');
    assert.equal(await value(app, '#insmode'), 'paste');
    await choose(app, '#insmode', 'type');
    await waitForToast(app, 'Einfügen geändert');
    await waitForData(app, (d) => d.settings.insertMode === 'type', 'typing stored');
    await waitFor(() => readEngine(app).includes('@insert\ttype'), 'engine types');
    await choose(app, '#insmode', 'paste');
    await waitForData(app, (d) => !('insertMode' in d.settings), 'clipboard removes the member');

    await waitFor(async () => (await text(app, '#brw-help')) === 'Automatisch nimmt zurzeit: Google Chrome.', 'browser help from the file');
    const options = () => app.driver.executeScript('return [...document.querySelectorAll("#brw option")].map(o => [o.value, o.textContent, o.disabled])');
    assert.deepEqual(await options(), [
      ['auto', 'Automatisch (empfohlen)', false], ['default', 'Windows-Standardbrowser', false],
      ['chrome', 'Google Chrome', false], ['edge', 'Microsoft Edge', false],
      ['firefox', 'Mozilla Firefox (nicht installiert)', true], ['brave', 'Brave (nicht installiert)', true], ['opera', 'Opera (nicht installiert)', true],
    ]);
    await choose(app, '#brw', 'edge');
    await waitForToast(app, 'Browser geändert');
    await waitForData(app, (d) => d.settings.browser === 'edge', 'browser stored');
    await choose(app, '#brw', 'auto');
    await waitForData(app, (d) => !('browser' in d.settings), 'automatic removes the member');

    await typeInto(app, `[data-pcn="${PC}"]`, 'Werkbank');
    await waitForData(app, (d) => d.settings.pcs[PC].name === 'Werkbank', 'PC renamed');
    assert.equal(await text(app, '.set-me'), 'dieser PC');
  });
});

test('without the engine\'s browser file the help says so and no browser is disabled', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc({ settings: { browser: 'firefox' } }), async (app) => {
    await goTo(app, 'set');
    assert.equal(await text(app, '#brw-help'), 'Wird erkannt, sobald VELQUOR im Hintergrund läuft.');
    assert.equal(await app.driver.executeScript('return [...document.querySelectorAll("#brw option")].some(o => o.disabled)'), false);
    assert.match(await text(app, '#brw-note'), /Bei Firefox wird das Ergebnisfenster nach dem Öffnen platziert\.$/);
  });
});

test('screenshots of the settings page, light and dark', { timeout: TEST_MS }, async () => {
  await withDocFiles(fixtureDoc({ settings: { autostart: false } }), { 'browsers.txt': 'installed\tchrome\tGoogle Chrome\nauto\tchrome\n' }, async (app) => {
    await goTo(app, 'set');
    await waitFor(async () => (await text(app, '#brw-help')).startsWith('Automatisch'), 'browser information');
    for (const theme of ['light', 'dark']) {
      await showTheme(app, theme);
      await sleep(300);
      shot(`settings-${theme}.png`);
    }
  });
});
