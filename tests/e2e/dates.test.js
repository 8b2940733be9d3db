// Date strings and rename shortcuts in the real program: the dialog with its
// preview, format list and tokens, the refusals, the stored records and
// their engine.tsv lines, and the rows' own controls.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  Key, TEST_MS, PC, T0, fixtureDoc, hotkey, readData, readEngine, waitFor, waitForData, withDoc, click, goTo, press,
  typeInto, waitForToast, text, paintedShot, showTheme, choose, shown, focusOn,
  captureInto,
} = require('./kit');

const OTHER_PC = 'pc-test-0000-4000-8000-000000000002';
const dialogOpen = (app) => shown(app, '#d-body #d-save');
const value = (app, selector) => app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.value : null', selector);
const two = (n) => String(n).padStart(2, '0');
// Today as the program formats it; the program runs in this process's time zone.
function today() {
  const d = new Date();
  return { yy: two(d.getFullYear() % 100), yyyy: String(d.getFullYear()), MM: two(d.getMonth() + 1), dd: two(d.getDate()) };
}
const dateRec = (fields) => ({ id: fields.id, trigger: '', format: 'yyMMdd_', mode: 'instant', ask: false, enabled: true, updatedAt: T0, deletedAt: null, ...fields });
const renRec = (fields) => hotkey({ module: 'date', action: 'rename', fn: 'prefix', format: 'yyMMdd-', enter: true, ask: false, outside: false, ...fields });

async function saveRefused(app, message) {
  await click(app, '#d-save');
  await waitForToast(app, message);
  assert.equal(await dialogOpen(app), true, `still open after "${message}"`);
}

test('a date string: preview of today, refusals, tokens and the format list, saved and in engine.tsv', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({
    dateStrings: [dateRec({ id: 'd1', trigger: 'ddd', format: 'yyyy_MM_dd-' })],
    snippets: [{ id: 's1', trigger: 'hhw', text: 'Hallo', category: '', mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null, pcId: OTHER_PC }],
    settings: { pcs: { [PC]: { name: 'Testplatz', color: '#4DA3FF' }, [OTHER_PC]: { name: 'Laptop', color: '#FF9F43' } } },
  });
  await withDoc(doc, async (app) => {
    const t = today();
    await goTo(app, 'dates');
    assert.equal(await text(app, '[data-drow="d1"] .d-prevcell'), `${t.yyyy}_${t.MM}_${t.dd}-`);
    await press(app, Key.CONTROL, 'n');
    await waitFor(() => dialogOpen(app), 'dialog open by Ctrl+N');
    assert.equal(await text(app, '#d-h'), 'Neuer Datum-Shortcut');
    assert.equal(await value(app, '#d-fmt'), 'yyMMdd_');
    assert.equal(await text(app, '#d-prev'), `${t.yy}${t.MM}${t.dd}_`);
    assert.equal(await shown(app, '#d-remove'), false);

    await typeInto(app, '#d-fmt', ' ');
    await saveRefused(app, 'Bitte ein Datumsformat eingeben');
    await typeInto(app, '#d-fmt', 'dd.MM. ');
    assert.equal(await text(app, '#d-prev'), `${t.dd}.${t.MM}. `, 'the preview keeps the trailing space');
    await saveRefused(app, 'Bitte einen Shortcut eingeben');
    await typeInto(app, '#d-trig', 'DDD');
    await saveRefused(app, 'Diesen Shortcut gibt es schon');
    // The snippet "hhw" is bound to another PC: free here only for this PC.
    await typeInto(app, '#d-trig', 'hhw');
    await saveRefused(app, 'Diesen Shortcut gibt es schon');

    // A token goes in at the caret.
    await click(app, '#d-fmt');
    await press(app, Key.END);
    await click(app, '[data-dtok="yyyy"]');
    assert.equal(await value(app, '#d-fmt'), 'dd.MM. yyyy');
    assert.equal(await text(app, '#d-prev'), `${t.dd}.${t.MM}. ${t.yyyy}`);

    // The list: formats in use with their uses, then suggestions; choosing one fills the field.
    await click(app, '#d-fmtdrop');
    await waitFor(() => shown(app, '#d-fmtlist'), 'list open');
    const groups = await app.driver.executeScript('return [...document.querySelectorAll("#d-fmtlist .d-fmtgrp")].map(e => e.textContent)');
    assert.deepEqual(groups, ['Deine Formate', 'Vorschläge']);
    assert.equal(await text(app, '[data-dfmt="yyyy_MM_dd-"] .d-fmtuse'), 'ddd');
    await press(app, Key.ESCAPE);
    await waitFor(async () => !(await shown(app, '#d-fmtlist')), 'Esc closes the list first');
    assert.equal(await dialogOpen(app), true);
    await click(app, '#d-fmtdrop');
    await click(app, '[data-dfmt="dd.MM.yyyy"]');
    assert.equal(await value(app, '#d-fmt'), 'dd.MM.yyyy');
    assert.equal(await shown(app, '#d-fmtlist'), false);
    assert.equal(await text(app, '#d-prev'), `${t.dd}.${t.MM}.${t.yyyy}`);

    await click(app, '#d-mode');
    await click(app, '[data-d="ask"]');
    await choose(app, '#d-pc', PC);
    await typeInto(app, '#d-trig', ' h hw ');
    await click(app, '#d-save');
    await waitForToast(app, 'Gespeichert');
    const d = await waitForData(app, (x) => x.dateStrings.length === 2, 'stored');
    const s = d.dateStrings[1];
    assert.match(s.id, /^[0-9a-f-]{36}$/);
    assert.deepEqual({ ...s, id: 'x', updatedAt: 't' }, {
      id: 'x', enabled: true, deletedAt: null, trigger: 'hhw', format: 'dd.MM.yyyy', mode: 'confirm', ask: true, updatedAt: 't', pcId: PC,
    });
    await waitFor(() => readEngine(app).includes('@datestr\thhw\tconfirm\tdd.MM.yyyy\t1\n'), 'engine line');
    assert.equal(await text(app, `[data-drow="${s.id}"] .sub`), 'fragt nach dem Datum');
  });
});

test('a rename shortcut: keys needed and checked, function help with its example, saved and in engine.tsv', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({ hotkeys: [renRec({ id: 'r1', keys: '^d' })] });
  await withDoc(doc, async (app) => {
    const t = today();
    await goTo(app, 'rename');
    assert.equal(await text(app, '[data-rowedit="r1"] .hk-res'), `${t.yy}${t.MM}${t.dd}-Bericht.docx`);
    await click(app, '#d-add');
    await waitFor(() => dialogOpen(app), 'dialog open');
    assert.equal(await text(app, '#d-h'), 'Neuer Umbenennen-Shortcut');
    await saveRefused(app, 'Bitte einen Shortcut festlegen');
    await captureInto(app, '#d-keys', Key.CONTROL, 'd');
    await waitForToast(app, 'Bereits vergeben: Umbenennen: Datum vor den Namen setzen');
    assert.equal(await text(app, '#d-keys'), 'Nicht belegt');
    await captureInto(app, '#d-keys', Key.CONTROL, Key.ALT, 'r');
    await waitFor(async () => (await text(app, '#d-keys')) === 'Strg + Alt + R', 'keys taken');
    await choose(app, '#d-fn', 'replace');
    assert.equal(await text(app, '#d-fnhelp'),
      `Öffnet das Umbenennen (F2), löscht den Namen (die Endung bleibt) und tippt das Datum. Beispiel: ${t.yy}${t.MM}${t.dd}-.docx`);
    await click(app, '[data-d="enter"]');
    await click(app, '[data-d="outside"]');
    await click(app, '#d-save');
    await waitForToast(app, 'Gespeichert');
    const d = await waitForData(app, (x) => x.hotkeys.length === 2, 'stored');
    assert.deepEqual({ ...d.hotkeys[1], id: 'x', updatedAt: 't' }, {
      id: 'x', module: 'date', enabled: true, deletedAt: null, action: 'rename', fn: 'replace', keys: '^!r', format: 'yyMMdd-',
      enter: false, ask: false, outside: true, updatedAt: 't',
    });
    await waitFor(() => readEngine(app).includes('@ren\t^!r\treplace\tyyMMdd-\t0\t0\t1\n'), 'engine line');
    assert.equal(await text(app, `[data-rowedit="${d.hotkeys[1].id}"] .hk-name .sub`), 'yyMMdd- · außerhalb: Datum einfügen');
  });
});

test('date rows: mode toggle, switch, delete at once; a row click opens it and Esc closes', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({ dateStrings: [dateRec({ id: 'd1', trigger: 'ddd' }), dateRec({ id: 'd2', trigger: 'ddi', format: 'yyyy' })] });
  await withDoc(doc, async (app) => {
    await goTo(app, 'dates');
    await click(app, '[data-dmode="d1"]');
    await waitForData(app, (d) => d.dateStrings[0].mode === 'confirm' && d.dateStrings[0].updatedAt !== T0, 'mode stored');
    await click(app, '[data-don="d1"]');
    await waitForData(app, (d) => d.dateStrings[0].enabled === false, 'switched off');
    assert.equal(await app.driver.executeScript('return document.querySelector("[data-drow=d1]").classList.contains("off")'), true);
    assert.equal(await text(app, '[data-drow="d1"] .sw-l'), 'Aus');
    await click(app, '[data-ddel="d2"]');
    await waitForData(app, (d) => d.dateStrings[1].deletedAt !== null, 'deleted');
    assert.equal(await shown(app, '[data-drow="d2"]'), false);
    await waitFor(() => !readEngine(app).includes('@datestr\tddi'), 'gone from the engine');

    await click(app, '[data-drow="d1"] .mono');
    await waitFor(() => dialogOpen(app), 'open by a row click');
    assert.equal(await text(app, '#d-h'), 'Datum-Shortcut bearbeiten');
    assert.equal(await app.driver.executeScript('return document.getElementById("d-mode").getAttribute("aria-pressed")'), 'false');
    await click(app, '#d-remove');
    await waitForToast(app, 'Entfernt');
    await waitForData(app, (d) => d.dateStrings[0].deletedAt !== null, 'removed');
    assert.equal(await text(app, '.hk-empty'), 'Noch keine Datum-Shortcuts. Mit „Hinzufügen“ legst du das erste an.');
  });
});

test('screenshots of the date pages and the dialog, light and dark', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({
    dateStrings: [
      dateRec({ id: 'd1', trigger: 'ddd' }), dateRec({ id: 'd2', trigger: 'ddi', format: 'yyyy_MM_dd-', mode: 'confirm' }),
      dateRec({ id: 'd3', trigger: 'ddl', format: 'yyMMdd ', enabled: false }), dateRec({ id: 'd4', trigger: 'dß', format: 'yyyy_MM_dd', ask: true }),
    ],
    hotkeys: [
      renRec({ id: 'r1', keys: '^d' }), renRec({ id: 'r2', keys: '^+d', fn: 'replace', enter: false }),
      renRec({ id: 'r3', keys: 'F12', fn: 'version', format: 'yyyy_MM_dd_HH_mm-', enter: false }),
      renRec({ id: 'r4', keys: '^ß', format: 'yyMMdd_', ask: true, outside: true }),
    ],
  });
  await withDoc(doc, async (app) => {
    for (const theme of ['light', 'dark']) {
      await showTheme(app, theme);
      await goTo(app, 'dates');
      await paintedShot(app, `dates-page-${theme}.png`);
      await click(app, '[data-drow="d2"] .mono');
      await waitFor(() => dialogOpen(app), 'dialog open');
      await click(app, '#d-fmtdrop');
      await paintedShot(app, `dates-dialog-${theme}.png`);
      await press(app, Key.ESCAPE);
      await press(app, Key.ESCAPE);
      await waitFor(async () => !(await dialogOpen(app)), 'closed');
      await goTo(app, 'rename');
      await paintedShot(app, `rename-page-${theme}.png`);
      await click(app, '[data-dedit="r3"]');
      await waitFor(() => dialogOpen(app), 'rename dialog open');
      await paintedShot(app, `rename-dialog-${theme}.png`);
      await press(app, Key.ESCAPE);
      await waitFor(async () => !(await dialogOpen(app)), 'closed');
    }
  });
});
