// The window shortcuts in the real program: saving a switch with its rules
// and program start, the refusals, approval on this PC, the global
// exclusions, the window pick through the engine's files, and engine.tsv.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  Key, TEST_MS, PC, fixtureDoc, hotkey, readData, readEngine, waitFor, waitForData, withDoc, click, goTo, press,
  typeInto, waitForToast, text, paintedShot, showTheme, choose, shown, focusOn, sendAction, dataFolder,
  captureInto,
} = require('./kit');

const dialogOpen = (app) => shown(app, '#w-body #w-save');
const value = (app, selector) => app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.value : null', selector);
const disabled = (app, selector) => app.driver.executeScript('return document.querySelector(arguments[0]).disabled', selector);
const live = (d) => d.hotkeys.filter((h) => !h.deletedAt);

async function saveRefused(app, message) {
  await click(app, '#w-save');
  await waitForToast(app, message);
  assert.equal(await dialogOpen(app), true, `still open after "${message}"`);
}

const switchRec = (fields) => hotkey({
  module: 'win', action: 'wswitch', keys: 'F8', keys2: '', prefer: 'auto', tabKey: 'next', name: 'Explorer wechseln',
  target: { exe: 'explorer.exe', cls: '', title: '', titleMode: 'any', useExe: true, useCls: false },
  launch: { on: true, path: 'C:\\Windows\\explorer.exe', args: '' }, whenActive: 'next', exclude: [], ...fields,
});

test('a window switch: the refusals in their own German words, then saved with its rules, approved, in engine.tsv', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({ hotkeys: [hotkey({ id: 'g1', module: 'google', action: 'gsearch', keys: '^+g' })] });
  await withDoc(doc, async (app) => {
    await goTo(app, 'win');
    assert.equal(await text(app, '.hk-empty'), 'Noch kein Fenster-Shortcut. Mit „Hinzufügen“ legst du den ersten Wechsel an.');
    await press(app, Key.CONTROL, 'n');
    await waitFor(() => dialogOpen(app), 'dialog open by Ctrl+N');
    assert.equal(await text(app, '#w-h'), 'Neuer Fenster-Wechsel');
    assert.equal(await shown(app, '#w-remove'), false);

    await saveRefused(app, 'Bitte einen Shortcut festlegen');
    await captureInto(app, '#w-keys', Key.CONTROL, Key.SHIFT, 'g');
    await waitForToast(app, 'Bereits vergeben: Google-Suche');
    await captureInto(app, '#w-keys', Key.F9);
    await waitFor(async () => (await text(app, '#w-keys')) === 'F9', 'F9 taken');
    await captureInto(app, '#w-keys2', Key.F9);
    await waitForToast(app, 'Haupt- und Zusatz-Shortcut sind gleich');
    assert.equal(await text(app, '#w-keys2'), 'Nicht belegt');
    assert.equal(await shown(app, '#w-keys2-clear'), false);

    await saveRefused(app, 'Bitte mindestens ein Merkmal des Fensters festlegen');
    await typeInto(app, '[data-w="target.exe"]', 'notepad.exe');
    await choose(app, '[data-w="target.titleMode"]', 'regex');
    assert.equal(await disabled(app, '[data-w="target.title"]'), false, 'a mode enables the title');
    assert.equal(await value(app, '[data-w="target.exe"]'), 'notepad.exe', 'typed text survives the redraw');
    await typeInto(app, '[data-w="target.title"]', 'Editor (');
    await saveRefused(app, 'Ungültiger Regex: Editor (');
    await choose(app, '[data-w="target.titleMode"]', 'contains');

    // A start without a program name to fall back on needs its path.
    await click(app, '[data-w="target.useExe"]');
    await click(app, '[data-w="target.useCls"]');
    await typeInto(app, '[data-w="target.cls"]', 'Notepad');
    await click(app, '[data-w="launch.on"]');
    assert.equal(await disabled(app, '[data-w="launch.path"]'), false);
    await saveRefused(app, 'Zum Starten fehlt der Programmpfad');
    await click(app, '[data-w="target.useExe"]');
    await typeInto(app, '[data-w="launch.args"]', ' --neu ');

    await captureInto(app, '#w-keys2', Key.SHIFT, Key.F9);
    await waitFor(() => shown(app, '#w-keys2-clear'), 'second keys with their "Entfernen"');
    assert.match(await text(app, '#w-keys2-help'), /^Löst aus: Tabs wechseln\./);
    await choose(app, '#w-when', 'back');
    await click(app, '#w-body [data-xadd="d"]');
    await typeInto(app, '#w-body [data-x="d.0"] [data-xf="exe"]', ' cad.exe ');
    await click(app, '#w-body [data-xadd="d"]');
    // Typing into a field and going straight for "Speichern" must not lose the click.
    await typeInto(app, '#w-name', 'Editor');
    await click(app, '#w-save');
    await waitForToast(app, 'Fenster-Wechsel gespeichert');
    assert.equal(await dialogOpen(app), false);

    const d = await waitForData(app, (x) => live(x).length === 2, 'switch stored');
    const w = live(d).find((h) => h.module === 'win');
    assert.deepEqual({ ...w, id: 'x', updatedAt: 't' }, {
      id: 'x', module: 'win', enabled: true, deletedAt: null, action: 'wswitch', keys: 'F9', keys2: '+F9', prefer: 'window', tabKey: 'next',
      name: 'Editor', target: { exe: 'notepad.exe', cls: 'Notepad', title: 'Editor (', titleMode: 'contains', useExe: true, useCls: true },
      launch: { on: true, path: '', args: '--neu' }, whenActive: 'back',
      exclude: [{ exe: 'cad.exe', cls: '', title: '', titleMode: 'any' }], updatedAt: 't',
    });
    assert.deepEqual(d.settings.launchOk, { [w.id]: '\n--neu\nnotepad.exe' });
    await waitFor(() => readEngine(app).includes(
      '@win\tF9\tnotepad.exe\tNotepad\tcontains\tEditor (\t1\t\t--neu\tback\twindow\t+F9\tnext\n@winx\tF9\tcad.exe\t\tany\t\n'), 'engine lines');
    assert.equal(await text(app, '.w-table [data-rowedit] .hk-name div'), 'Editor');
    assert.equal(await text(app, '.w-table .hk-res'), 'Startet, falls nötig · Fenster: springt zurück · 1 Ausnahme');
  });
});

test('a start changed in the data waits for confirmation until it is saved here', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({
    hotkeys: [switchRec({ id: 'w1', launch: { on: true, path: 'C:\\Windows\\explorer.exe', args: '/e,C:\\' } })],
    settings: { launchOk: { w1: 'C:\\Windows\\explorer.exe\n\nexplorer.exe' } },
  });
  await withDoc(doc, async (app) => {
    await goTo(app, 'win');
    assert.equal(await text(app, '.w-table .hk-res b'), 'Start wartet auf deine Bestätigung');
    await waitFor(() => readEngine(app).includes('@win\tF8\texplorer.exe\t\tany\t\t0\tC:\\\\Windows\\\\explorer.exe\t/e,C:\\\\\tnext\tauto\t\tnext\n'), 'engine gets no start');
    await click(app, '[data-rowedit="w1"] .hk-res');
    await waitFor(() => dialogOpen(app), 'dialog open by a row click');
    assert.equal(await text(app, '#w-h'), 'Fenster-Wechsel bearbeiten');
    assert.match(await text(app, '.w-alert'), /^Dieser Start wurde auf diesem PC noch nicht bestätigt \(er kam über den Abgleich/);
    await press(app, Key.CONTROL, 's');
    await waitForToast(app, 'Fenster-Wechsel gespeichert');
    const d = await waitForData(app, (x) => x.settings.launchOk.w1 === 'C:\\Windows\\explorer.exe\n/e,C:\\\nexplorer.exe', 'approved');
    assert.equal(d.hotkeys[0].name, 'Explorer wechseln');
    await waitFor(() => readEngine(app).includes('@win\tF8\texplorer.exe\t\tany\t\t1\t'), 'engine gets the start');
    assert.equal(await text(app, '.w-table .hk-res'), 'Startet, falls nötig · Fenster: schaltet durch');
  });
});

test('keep-on-top: its own texts, an invalid exclusion regex refused, saved with its frame', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({ hotkeys: [hotkey({ id: 't1', module: 'win', action: 'wtop', keys: '^!Space', name: 'Fenster im Vordergrund halten' })] });
  await withDoc(doc, async (app) => {
    await goTo(app, 'win');
    await click(app, '[data-wedit="t1"]');
    await waitFor(() => dialogOpen(app), 'dialog open by the key box');
    assert.equal(await text(app, '#w-h'), 'Fenster im Vordergrund bearbeiten');
    await click(app, '#w-body [data-xadd="d"]');
    await choose(app, '#w-body [data-x="d.0"] [data-xf="titleMode"]', 'regex');
    await typeInto(app, '#w-body [data-x="d.0"] [data-xf="title"]', '*.dwg');
    await saveRefused(app, 'Ungültiger Regex: *.dwg');
    await typeInto(app, '#w-body [data-x="d.0"] [data-xf="title"]', '\\.dwg$');
    await click(app, '[data-w="frame"]');
    await click(app, '#w-save');
    await waitForToast(app, 'Shortcut gespeichert');
    const d = await waitForData(app, (x) => x.hotkeys[0].frame === false, 'stored');
    assert.deepEqual(d.hotkeys[0].exclude, [{ exe: '', cls: '', title: '\\.dwg$', titleMode: 'regex' }]);
    await waitFor(() => readEngine(app).includes('@wtop\t^!Space\t0\t1FF3CD\n@winx\t^!Space\t\t\tregex\t\\\\.dwg$\n'), 'engine lines');
  });
});

test('global exclusions are saved after typing and reach engine.tsv', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc(), async (app) => {
    await goTo(app, 'win');
    assert.equal(await text(app, '.w-excl .xempty'), 'Keine Ausnahmen.');
    await click(app, '[data-xadd="g"]');
    await typeInto(app, '[data-x="g.0"] [data-xf="exe"]', 'Inventor.exe');
    await waitForData(app, (d) => Array.isArray(d.settings.winExclude) && d.settings.winExclude[0] && d.settings.winExclude[0].exe === 'Inventor.exe', 'typed rule saved');
    await waitFor(() => readEngine(app).includes('@winx\t*\tInventor.exe\t\tany\t\n'), 'engine line');
  });
});

test('a window pick: the request file, the answer as the engine gives it, and a pick no engine takes', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc(), async (app) => {
    const request = path.join(dataFolder(app), 'pick-request.txt');
    await goTo(app, 'win');
    await click(app, '#w-add');
    await waitFor(() => dialogOpen(app), 'dialog open');
    await click(app, '#w-pick');
    await waitFor(() => fs.existsSync(request), 'pick request written');
    assert.equal(fs.readFileSync(request, 'utf8'), '1');
    // The engine takes the request, writes its answer and starts the program with the action.
    fs.unlinkSync(request);
    fs.writeFileSync(path.join(dataFolder(app), 'pick-result.txt'),
      'chrome.exe\tC:\\\\Program Files\\\\Google\\\\chrome.exe\tChrome_WidgetWin_1\tNeuer Tab - Google Chrome\r\n');
    await sendAction(app, 'picked');
    await waitForToast(app, 'Ausgewählt: chrome.exe');
    assert.equal(await value(app, '[data-w="target.exe"]'), 'chrome.exe');
    assert.equal(await value(app, '[data-w="target.cls"]'), 'Chrome_WidgetWin_1');
    assert.equal(await value(app, '[data-w="target.title"]'), 'Neuer Tab - Google Chrome');
    assert.equal(await value(app, '[data-w="launch.path"]'), 'C:\\Program Files\\Google\\chrome.exe');
    assert.equal(await value(app, '#w-name'), 'chrome');

    // No engine: the watchdog withdraws the request and the page says so.
    await click(app, '#w-pick');
    await waitFor(() => fs.existsSync(request), 'second request written');
    await waitForToast(app, 'Auswahl abgebrochen');
    assert.equal(fs.existsSync(request), false);
    assert.equal(await dialogOpen(app), true, 'the dialog keeps its working copy');
    assert.equal(await value(app, '[data-w="target.exe"]'), 'chrome.exe');
    assert.equal(readData(app).hotkeys.length, 0, 'nothing stored');
  });
});

test('screenshots of the window page and dialog, light and dark', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({
    hotkeys: [
      switchRec({ id: 'w1', seedKey: 'w:Explorer', exclude: [{ exe: 'cad.exe', cls: '', title: '', titleMode: 'any' }] }),
      switchRec({ id: 'w2', keys: 'F6', keys2: '+F6', name: 'Chrome wechseln', target: { exe: 'chrome.exe', cls: '', title: 'Google', titleMode: 'contains', useExe: true, useCls: false },
        launch: { on: true, path: 'C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe', args: '' } }),
      hotkey({ id: 't1', module: 'win', action: 'wtop', keys: '^!Space' }),
      hotkey({ id: 'e1', module: 'win', action: 'wext', keys: 'F1', enabled: false }),
    ],
    settings: { launchOk: { w1: 'C:\\Windows\\explorer.exe\n\nexplorer.exe' }, winExclude: [{ exe: 'Inventor.exe', cls: '', title: '', titleMode: 'any' }] },
  });
  await withDoc(doc, async (app) => {
    for (const theme of ['light', 'dark']) {
      await showTheme(app, theme);
      await goTo(app, 'win');
      await paintedShot(app, `windows-page-${theme}.png`);
      await click(app, '[data-wedit="w2"]');
      await waitFor(() => dialogOpen(app), 'dialog open');
      await paintedShot(app, `windows-dialog-${theme}.png`);
      await focusOn(app, '#w-save');
      await paintedShot(app, `windows-dialog-lower-${theme}.png`);
      await press(app, Key.ESCAPE);
      await waitFor(async () => !(await dialogOpen(app)), 'closed');
      await click(app, '[data-wedit="t1"]');
      await waitFor(() => dialogOpen(app), 'keep-on-top open');
      await paintedShot(app, `windows-dialog-top-${theme}.png`);
      await press(app, Key.ESCAPE);
      await waitFor(async () => !(await dialogOpen(app)), 'closed');
    }
  });
});
