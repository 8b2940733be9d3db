// The shortcut pages and the shortcut dialog in the real program: capturing
// keys, the refusals, saving, and what reaches data.json and engine.tsv.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  Key, TEST_MS, PC, T0, fixtureDoc, hotkey, readData, readEngine, waitFor, waitForData, withDoc, click, goTo, press,
  typeInto, waitForToast, text, shot, showTheme, choose, shown,
} = require('./kit');

const OTHER_PC = 'pc-test-0000-4000-8000-000000000002';
const live = (d) => d.hotkeys.filter((h) => !h.deletedAt);
const byId = (d, id) => d.hotkeys.find((h) => h.id === id);
const attr = (app, selector, name) => app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.getAttribute(arguments[1]) : null', selector, name);
const dialogOpen = (app) => shown(app, '#hk-body #hk-save');

async function captureInto(app, selector, ...keys) {
  await click(app, selector);
  await waitFor(async () => (await text(app, selector)) === 'Tasten drücken …', 'capture running');
  await press(app, ...keys);
}

test('Ctrl+Alt+Z captured in the Google dialog is stored as ^!z with the result window and reaches the engine', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc(), async (app) => {
    await goTo(app, 'google');
    await press(app, Key.CONTROL, 'n');
    await waitFor(() => dialogOpen(app), 'dialog open by Ctrl+N');
    assert.equal(await text(app, '#hk-h'), 'Neuer Google-Shortcut');
    assert.equal(await attr(app, '#hk-remove', 'hidden'), '', 'no "Entfernen" for a new shortcut');
    await captureInto(app, '#hk-keys', Key.CONTROL, Key.ALT, 'z');
    await waitFor(async () => (await text(app, '#hk-keys')) === 'Strg + Alt + Z', 'key box label');
    await press(app, Key.CONTROL, 's');
    await waitForToast(app, 'Shortcut gespeichert');
    assert.equal(await dialogOpen(app), false);
    const doc = await waitForData(app, (d) => d.hotkeys.length === 1, 'shortcut stored');
    const h = doc.hotkeys[0];
    assert.match(h.id, /^[0-9a-f-]{36}$/);
    assert.notEqual(h.updatedAt, T0);
    assert.deepEqual({ ...h, id: 'x', updatedAt: 't' }, {
      id: 'x', module: 'google', enabled: true, deletedAt: null, action: 'gsearch', keys: '^!z', updatedAt: 't',
      window: false, sized: true, w: 1000, h: 800, esc: false, mins: 10,
    });
    await waitFor(() => readEngine(app).includes('@hotkey\t^!z\tgsearch\t\t0\t1000\t800\t0\t10\t1'), 'engine line');
    assert.equal(await text(app, '[data-hkedit]'), 'Strg + Alt + Z');
  });
});

test('a letter alone is refused, F8 alone accepted, Esc during a capture keeps the old keys', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({ hotkeys: [hotkey({ id: 'g1', module: 'google', action: 'gsearch', keys: '^!g' })] });
  await withDoc(doc, async (app) => {
    await goTo(app, 'google');
    await click(app, '[data-rowedit="g1"] .hk-res');
    await waitFor(() => dialogOpen(app), 'dialog open by a row click');
    assert.equal(await text(app, '#hk-h'), 'Google-Shortcut bearbeiten');
    assert.equal(await text(app, '#hk-keys'), 'Strg + Alt + G');

    await captureInto(app, '#hk-keys', Key.ESCAPE);
    await waitFor(async () => (await text(app, '#hk-keys')) === 'Strg + Alt + G', 'old keys back');
    assert.equal(await dialogOpen(app), true, 'Esc ended only the capture');

    await captureInto(app, '#hk-keys', 'z');
    await waitForToast(app, 'Bitte Strg, Alt, Umschalt oder Win dazunehmen');
    assert.equal(await text(app, '#hk-keys'), 'Strg + Alt + G');

    await captureInto(app, '#hk-keys', Key.F8);
    await waitFor(async () => (await text(app, '#hk-keys')) === 'F8', 'F8 taken');
    await click(app, '#hk-save');
    await waitForToast(app, 'Shortcut gespeichert');
    const saved = await waitForData(app, (d) => byId(d, 'g1').keys === 'F8', 'F8 stored');
    assert.equal(saved.hotkeys.length, 1);

    // Escape outside a capture closes without saving; so does a click beside the dialog.
    await click(app, '[data-hkedit="g1"]');
    await waitFor(() => dialogOpen(app), 'dialog open by the key box');
    await captureInto(app, '#hk-keys', Key.CONTROL, Key.ALT, 'q');
    await waitFor(async () => (await text(app, '#hk-keys')) === 'Strg + Alt + Q', 'captured');
    await press(app, Key.ESCAPE);
    await waitFor(async () => !(await dialogOpen(app)), 'closed by Esc');
    await click(app, '[data-hkedit="g1"]');
    await waitFor(() => dialogOpen(app), 'open again');
    assert.equal(await text(app, '#hk-keys'), 'F8', 'the closed dialog kept nothing');
    await app.driver.actions().move({ x: 20, y: 20 }).click().perform();
    await waitFor(async () => !(await dialogOpen(app)), 'closed by a click beside it');
    assert.equal(byId(readData(app), 'g1').keys, 'F8');
  });
});

test('keys another entry uses are refused with its name, in the dialog and when saving', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({
    hotkeys: [
      hotkey({ id: 't1', action: 'center', keys: '^!c' }),
      hotkey({ id: 'g1', module: 'google', action: 'gmaps', keys: '^!m', pcId: OTHER_PC }),
    ],
    settings: { pcs: { [PC]: { name: 'Testplatz', color: '#4DA3FF' }, [OTHER_PC]: { name: 'Laptop', color: '#FF9F43' } } },
  });
  await withDoc(doc, async (app) => {
    await goTo(app, 'google');
    await click(app, '#hk-add');
    await waitFor(() => dialogOpen(app), 'dialog open');
    await captureInto(app, '#hk-keys', Key.CONTROL, Key.ALT, 'c');
    await waitForToast(app, 'Bereits vergeben: Textbausteine öffnen');
    assert.equal(await text(app, '#hk-keys'), 'Nicht belegt');
    // Keys bound to another PC are free on this one, and taken again when the draft is for all PCs.
    await choose(app, '#hk-pc', PC);
    await captureInto(app, '#hk-keys', Key.CONTROL, Key.ALT, 'm');
    await waitFor(async () => (await text(app, '#hk-keys')) === 'Strg + Alt + M', 'free on this PC');
    await choose(app, '#hk-pc', '');
    await click(app, '#hk-save');
    await waitForToast(app, 'Bereits vergeben: Google Maps');
    assert.equal(await dialogOpen(app), true);
    assert.equal(readData(app).hotkeys.length, 2, 'nothing stored');
    await choose(app, '#hk-pc', PC);
    await click(app, '#hk-save');
    await waitForToast(app, 'Shortcut gespeichert');
    const d = await waitForData(app, (x) => x.hotkeys.length === 3, 'stored for this PC');
    assert.equal(d.hotkeys[2].pcId, PC);
    assert.equal(d.hotkeys[2].keys, '^!m');
  });
});

test('an own search needs an https address with {text}; capitals are stored in lower case', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc(), async (app) => {
    await goTo(app, 'google');
    await click(app, '#hk-add');
    await waitFor(() => dialogOpen(app), 'dialog open');
    assert.equal(await shown(app, '#hk-web'), false);
    assert.equal(await shown(app, '#hk-win'), true);
    await choose(app, '#hk-action', 'websearch');
    await waitFor(() => shown(app, '#hk-web'), 'search fields shown');
    assert.equal(await shown(app, '#hk-win'), false, 'a search opens as a tab');
    await captureInto(app, '#hk-keys', Key.CONTROL, Key.ALT, 'w');
    await waitFor(async () => (await text(app, '#hk-keys')) === 'Strg + Alt + W', 'captured');
    await click(app, '#hk-save');
    await waitForToast(app, 'Bitte einen Namen für die Suche eingeben');
    await typeInto(app, '#hk-web-name', '  Beispiel  ');
    await typeInto(app, '#hk-web-url', 'http://example.org/?q={text}');
    await click(app, '#hk-save');
    await waitForToast(app, 'Die Adresse muss mit https:// beginnen, {text} enthalten und darf keine Leerzeichen haben');
    assert.equal(readData(app).hotkeys.length, 0);
    await typeInto(app, '#hk-web-url', ' HTTPS://example.org/?q={text}');
    await click(app, '#hk-save');
    await waitForToast(app, 'Shortcut gespeichert');
    const d = await waitForData(app, (x) => x.hotkeys.length === 1, 'search stored');
    assert.deepEqual(d.hotkeys[0].params, { name: 'Beispiel', url: 'https://example.org/?q={text}' });
    assert.equal(d.hotkeys[0].action, 'websearch');
    await waitFor(() => readEngine(app).includes('@hotkey\t^!w\twebsearch\thttps://example.org/?q={text}\t'), 'engine line');
    assert.equal(await text(app, '[data-rowedit] .hk-name'), 'Eigene SucheBeispiel');
  });
});

test('the result window switches keep their states in the dialog', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc(), async (app) => {
    await goTo(app, 'google');
    await click(app, '#hk-add');
    await waitFor(() => dialogOpen(app), 'dialog open');
    await choose(app, '#hk-action', 'gtranslate');
    await waitFor(() => shown(app, '#hk-lang'), 'languages shown');
    const states = () => app.driver.executeScript(`const v = id => document.getElementById(id);
      return [v('hk-window').checked, v('hk-sized').checked, v('hk-sized').disabled, v('hk-w').disabled, v('hk-esc').checked,
        v('hk-mins').disabled, v('hk-esc-l').textContent];`);
    assert.deepEqual(await states(), [true, true, false, false, true, false, 'Esc schließt dieses Fenster'], 'translation opens a window');
    await click(app, '#hk-sized');
    await click(app, '#hk-window');
    assert.deepEqual(await states(), [false, false, true, true, true, false, 'Esc schließt den neuen Tab']);
    await click(app, '#hk-window');
    assert.deepEqual((await states()).slice(0, 4), [true, false, false, true], 'fixed size stays off');
    await click(app, '#hk-sized');
    await click(app, '#hk-esc');
    assert.deepEqual(await states(), [true, true, false, false, false, true, 'Esc schließt dieses Fenster']);
    await typeInto(app, '#hk-w', '300');
    await captureInto(app, '#hk-keys', Key.CONTROL, Key.ALT, 't');
    await waitFor(async () => (await text(app, '#hk-keys')) === 'Strg + Alt + T', 'captured');
    await choose(app, '#hk-to', 'de');
    await click(app, '#hk-save');
    await waitForToast(app, 'Quell- und Zielsprache sind gleich');
    await choose(app, '#hk-to', 'fr');
    await click(app, '#hk-save');
    await waitForToast(app, 'Breite und Höhe müssen zwischen 400 und 4000 Pixel liegen');
    await typeInto(app, '#hk-w', '1200');
    await click(app, '#hk-save');
    await waitForToast(app, 'Shortcut gespeichert');
    const h = (await waitForData(app, (x) => x.hotkeys.length === 1, 'stored')).hotkeys[0];
    assert.deepEqual([h.params, h.window, h.sized, h.w, h.h, h.esc], [{ from: 'de', to: 'fr' }, true, true, 1200, 800, false]);
    assert.equal(await text(app, '[data-rowedit] .hk-res'), 'Eigenes Fenster, 1200 × 800 Pixel');
    await waitFor(() => readEngine(app).includes('@hotkey\t^!t\tgtranslate\tde>fr\t1\t1200\t800\t0\t10\t1'), 'engine line');
  });
});

// Whether a key box shows that it records: its text and its look.
const recording = (app, selector) => app.driver.executeScript(
  'const e = document.querySelector(arguments[0]); return !!e && e.textContent === "Tasten drücken …" && e.classList.contains("rec")', selector);

test('page keys: a key box clicked a second time, or another box clicked, shows the capture it runs', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({
    hotkeys: [hotkey({ id: 'k1', action: 'add', keys: '^!n' }), hotkey({ id: 'k2', action: 'center', keys: '^!j' })],
  });
  await withDoc(doc, async (app) => {
    await goTo(app, 'keys');
    await click(app, '[data-rec="k1"]');
    await waitFor(() => recording(app, '[data-rec="k1"]'), 'first click records');
    await click(app, '[data-rec="k1"]');
    assert.equal(await recording(app, '[data-rec="k1"]'), true, 'the second click still shows the recording');
    await press(app, Key.F7);
    await waitForData(app, (x) => byId(x, 'k1').keys === 'F7', 'the key press reaches the box it shows');
    await waitFor(async () => (await text(app, '[data-rec="k1"]')) === 'F7', 'box shows the new keys');

    await click(app, '[data-rec="k1"]');
    await waitFor(() => recording(app, '[data-rec="k1"]'), 'records again');
    await click(app, '[data-rec="k2"]');
    assert.equal(await recording(app, '[data-rec="k2"]'), true, 'the other box shows its recording');
    assert.equal(await text(app, '[data-rec="k1"]'), 'F7', 'the first box is back to its keys');
    assert.equal(await recording(app, '[data-rec="k1"]'), false);
    await press(app, Key.F6);
    const d = await waitForData(app, (x) => byId(x, 'k2').keys === 'F6', 'the other box took the key');
    assert.equal(byId(d, 'k1').keys, 'F7');
  });
});

test('page keys stores the action, keys, switch and deletion at once', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({
    hotkeys: [hotkey({ id: 'k1', action: 'add', keys: '^!n' }), hotkey({ id: 'k2', action: 'center', keys: '' })],
  });
  await withDoc(doc, async (app) => {
    await goTo(app, 'keys');
    assert.equal(await text(app, '[data-rec="k2"]'), 'Nicht belegt');
    await choose(app, '[data-act="k1"]', 'search');
    let d = await waitForData(app, (x) => byId(x, 'k1').action === 'search', 'action stored');
    assert.notEqual(byId(d, 'k1').updatedAt, T0);

    await captureInto(app, '[data-rec="k2"]', Key.CONTROL, Key.ALT, 'k');
    d = await waitForData(app, (x) => byId(x, 'k2').keys === '^!k', 'keys stored');
    await waitFor(async () => (await text(app, '[data-rec="k2"]')) === 'Strg + Alt + K', 'row redrawn');
    await waitFor(() => readEngine(app).includes('@hotkey\t^!k\tcenter\t'), 'engine has the new keys');

    await captureInto(app, '[data-rec="k2"]', Key.CONTROL, Key.ALT, 'n');
    await waitForToast(app, 'Bereits vergeben: Smart-Search öffnen');
    await waitFor(async () => (await text(app, '[data-rec="k2"]')) === 'Strg + Alt + K', 'old keys after the refusal');

    await click(app, '[data-on="k1"]');
    d = await waitForData(app, (x) => byId(x, 'k1').enabled === false, 'switched off');
    assert.equal(await text(app, '[data-rowedit="k1"] .sw-l'), 'Aus');
    await waitFor(() => !readEngine(app).includes('\t^!n\t'), 'engine drops the switched-off shortcut');

    await click(app, '[data-hkdel="k2"]');
    d = await waitForData(app, (x) => !!byId(x, 'k2').deletedAt, 'deleted');
    assert.equal(byId(d, 'k2').deletedAt, byId(d, 'k2').updatedAt);
    assert.deepEqual(live(d).map((h) => h.id), ['k1']);
    assert.equal(await attr(app, '[data-rowedit="k2"]', 'data-rowedit'), null, 'row gone');
    await waitFor(() => !readEngine(app).includes('\t^!k\t'), 'engine drops the deleted shortcut');

    await press(app, Key.CONTROL, 'n');
    await waitFor(() => dialogOpen(app), 'Ctrl+N opens a new shortcut');
    assert.equal(await text(app, '#hk-h'), 'Neuer Shortcut');
    assert.equal(await app.driver.executeScript('return document.getElementById("hk-action").value'), 'add');
    assert.equal(await shown(app, '#hk-win'), false);
  });
});

test('screenshots of the shortcut pages and the dialog, light and dark', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({
    hotkeys: [
      hotkey({ id: 'k1', action: 'add', keys: '^!n' }),
      hotkey({ id: 'k2', action: 'datum', keys: '^+d' }),
      hotkey({ id: 'k3', action: 'search', keys: '', enabled: false }),
      hotkey({ id: 'g1', module: 'google', action: 'gsearch', keys: '^!g' }),
      hotkey({ id: 'g2', module: 'google', action: 'gtranslate', keys: '^!ü', window: true, esc: true, params: { from: 'auto', to: 'de' } }),
      hotkey({ id: 'g3', module: 'google', action: 'websearch', keys: 'F8', params: { name: 'GitHub', url: 'https://github.com/search?q={text}' } }),
      hotkey({ id: 'g4', module: 'google', action: 'claude', keys: '', pcId: OTHER_PC }),
    ],
    settings: { pcs: { [PC]: { name: 'Testplatz', color: '#4DA3FF' }, [OTHER_PC]: { name: 'Laptop', color: '#FF9F43' } } },
  });
  await withDoc(doc, async (app) => {
    for (const theme of ['light', 'dark']) {
      await showTheme(app, theme);
      await goTo(app, 'keys');
      await shot(`shortcuts-keys-${theme}.png`);
      await goTo(app, 'google');
      await shot(`shortcuts-google-${theme}.png`);
      await click(app, '[data-hkedit="g2"]');
      await waitFor(() => dialogOpen(app), 'dialog open');
      await shot(`shortcuts-dialog-${theme}.png`);
      // A click on the last help text scrolls the dialog to its result block.
      await click(app, '#hk-win .fld-help');
      await shot(`shortcuts-dialog-foot-${theme}.png`);
      await press(app, Key.ESCAPE);
      await waitFor(async () => !(await dialogOpen(app)), 'closed');
    }
  });
});
