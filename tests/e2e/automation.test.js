// The automation page and its editor in the real program: building and
// approving a flow, and the engine's requests and answers (files in the data
// folder and `--action=` starts, as the engine delivers them).
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const {
  Key, TEST_MS, PC, T0, fixtureDoc, hotkey, readData, readEngine, waitFor, waitForData, withDoc, click, goTo, press,
  typeInto, waitForToast, toastText, text, shot, showTheme, choose, shown, sendAction, dataFolder, sleep,
} = require('./kit');

const NO_ENGINE = ' Läuft die Engine? (Symbol im Infobereich der Taskleiste)';
const transfer = () => import(pathToFileURL(path.resolve(__dirname, '..', '..', 'src', 'transfer.js')).href);
const editorOpen = (app) => shown(app, '#a-body #a-save');
const value = (app, selector) => app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.value : null', selector);
const prop = (app, selector, name) => app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e[arguments[1]] : null', selector, name);
const stepCount = (app) => app.driver.executeScript('return document.querySelectorAll("#a-steps [data-arow]").length');
const fileIn = (app, name) => path.join(dataFolder(app), name);
const readFile = (file) => { try { return fs.readFileSync(file, 'utf8'); } catch { return null; } };

// Takes a request file as the engine does (reads and deletes it); answers its content.
async function engineTakes(app, name) {
  const file = fileIn(app, name);
  const content = await waitFor(() => readFile(file), `request ${name}`);
  fs.rmSync(file, { force: true });
  return content;
}
// Answers as the engine does: the result file, then a start with the action.
async function engineAnswers(app, file, content, action) {
  fs.writeFileSync(fileIn(app, file), content);
  const r = await sendAction(app, action);
  assert.equal(r.code, 0, r.errors);
}

function flow(id, fields = {}) {
  return hotkey({
    id, module: 'auto', action: 'macro', keys: '', name: '', mouseBack: true, pause: 500, notify: false,
    target: { any: true },
    states: [{ id: id + '-s1', name: '', steps: [{ id: id + '-a', t: 'click', sid: id + '-x', btn: 'l', dbl: false, pos: { anchor: 'ol', x: 0, y: 0, dpi: 96 }, afterMs: 500 }] }],
    ...fields,
  });
}

test('a flow built with a shortcut and steps is saved, approved on this PC and written to engine.tsv', { timeout: TEST_MS }, async () => {
  const { Transfer } = await transfer();
  await withDoc(fixtureDoc(), async (app) => {
    await goTo(app, 'auto');
    assert.equal(await text(app, '#main .hk-empty'), 'Noch kein Ablauf. Mit „Hinzufügen“ legst du den ersten an.');
    await press(app, Key.CONTROL, 'n');
    await waitFor(() => editorOpen(app), 'editor open by Ctrl+N');
    assert.equal(await text(app, '#a-h'), 'Neuer Ablauf');
    assert.equal(await prop(app, '#a-remove', 'hidden'), true, 'no "Entfernen" for a new flow');
    assert.equal(await stepCount(app), 1);

    await typeInto(app, '#a-name', 'Speichern und weiter');
    await click(app, '#a-keys');
    await waitFor(async () => (await text(app, '#a-keys')) === 'Tasten drücken …', 'capture running');
    await press(app, Key.CONTROL, Key.ALT, 'm');
    await waitFor(async () => (await text(app, '#a-keys')) === 'Strg + Alt + M', 'keys shown');

    await choose(app, '#a-add-kind', 'keys');
    await click(app, '#a-add-step');
    await typeInto(app, '[data-af="1.keys"]', '^s');
    assert.equal(await text(app, '[data-asendl="1"]'), 'Strg + S');
    await choose(app, '#a-add-kind', 'wait');
    await click(app, '#a-add-step');
    await typeInto(app, '[data-af="2.ms"]', '750');
    assert.equal(await stepCount(app), 3);

    await press(app, Key.CONTROL, 's');
    await waitForToast(app, 'Ablauf gespeichert');
    assert.equal(await editorOpen(app), false);
    const d = await waitForData(app, (x) => x.hotkeys.length === 1, 'flow stored');
    const h = d.hotkeys[0];
    assert.deepEqual([h.module, h.action, h.name, h.keys, h.pcId, h.enabled], ['auto', 'macro', 'Speichern und weiter', '^!m', PC, true]);
    assert.deepEqual(h.states[0].steps.map((s) => s.t), ['click', 'keys', 'wait']);
    assert.equal(d.settings.autoOk[h.id], Transfer.autoSig(h), 'approved with the backend\'s signature');
    await waitFor(() => readEngine(app).includes(`@auto\t${h.id}\t^!m\tSpeichern und weiter\t`), 'flow line in engine.tsv');
    const engine = readEngine(app);
    assert.ok(engine.includes(`@autostep\t${h.id}\t1\t2\tkeys\t^s\t500`));
    assert.ok(engine.includes(`@autostep\t${h.id}\t1\t3\twait\t750\t500`));
    assert.equal(await text(app, `[data-rowedit="${h.id}"] .hk-res`), 'überall');
    assert.equal(await text(app, `[data-rowedit="${h.id}"] .sub`), '3 Schritte');
  });
});

test('an unconfirmed flow waits; saving it unchanged approves it', { timeout: TEST_MS }, async () => {
  const f = flow('f1', { keys: '^!u', name: 'Von woanders' });
  await withDoc(fixtureDoc({ hotkeys: [f] }), async (app) => {
    await goTo(app, 'auto');
    assert.equal(await text(app, '[data-rowedit="f1"] .hk-res'), 'Wartet auf deine Bestätigung · überall');
    assert.ok(!readEngine(app).includes('@auto\tf1'), 'not played before approval');
    await click(app, '[data-aedit="f1"]');
    await waitFor(() => editorOpen(app), 'editor open');
    assert.match(await text(app, '#a-unconfirmed'), /^Dieser Ablauf wurde auf diesem PC noch nicht bestätigt \(er kam/);
    await click(app, '#a-save');
    await waitForToast(app, 'Ablauf gespeichert');
    await waitFor(() => readEngine(app).includes('@auto\tf1\t^!u\tVon woanders'), 'approved flow in engine.tsv');
    assert.equal(await text(app, '[data-rowedit="f1"] .hk-res'), 'überall');
  });
});

test('"Aufzeichnen" asks the engine; without one the cancel text follows; a recording fills a new flow', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc(), async (app) => {
    await goTo(app, 'auto');
    await click(app, '#a-add');
    await waitFor(() => editorOpen(app), 'editor open');
    await click(app, '#a-rec');
    await waitFor(() => readFile(fileIn(app, 'rec-request.txt')) === '1', 'rec-request.txt');
    await waitForToast(app, 'Die Aufnahme konnte nicht gestartet werden.' + NO_ENGINE);
    assert.equal(readFile(fileIn(app, 'rec-request.txt')), null, 'the watchdog withdrew the request');
    await press(app, Key.ESCAPE);
    await waitFor(async () => !(await editorOpen(app)), 'closed unchanged');

    const result = '@rec\tok\r\n' +
      '@recstep\tclick\tr\t0\tor\t40\t30\t96\t-1\r\n' +
      '@recstep\ttext\tZeile 1\\nZeile\\t2\t250\r\n' +
      '@recstep\tkeys\t^v\t\r\n';
    await engineAnswers(app, 'rec-result.txt', result, 'recdone');
    await waitFor(() => editorOpen(app), 'a recording opens a new flow');
    assert.equal(await stepCount(app), 3, 'the placeholder click was replaced');
    assert.equal(await value(app, '[data-akind="0"]'), 'click');
    assert.equal(await value(app, '[data-af="0.btn"]'), 'r');
    assert.equal(await text(app, '[data-apos="0.pos"]'), '40 px von rechts, 30 px von oben');
    assert.equal(await value(app, '[data-af="0.afterMs"]'), '');
    assert.equal(await value(app, '[data-af="1.text"]'), 'Zeile 1\nZeile\t2');
    assert.equal(await value(app, '[data-af="1.afterMs"]'), '250');
    assert.equal(await value(app, '[data-af="2.keys"]'), '^v');
    assert.equal(readData(app).hotkeys.length, 0, 'nothing saved until the user saves');
  });
});

test('"Ablauf testen" sends the built flow and saves nothing; a bad flow sends nothing; one request at a time', { timeout: TEST_MS }, async () => {
  const f = flow('f1', { keys: '^!t', states: [
    { id: 's1', name: '', steps: [{ id: 'a', t: 'wait', sid: 'x', ms: 100, perState: true }] },
    { id: 's2', name: 'Zwei', steps: [{ id: 'b', t: 'wait', sid: 'x', ms: 200, perState: true }] }] });
  await withDoc(fixtureDoc({ hotkeys: [f] }), async (app) => {
    const before = readFile(fileIn(app, 'data.json'));
    await goTo(app, 'auto');
    await click(app, '[data-aedit="f1"]');
    await waitFor(() => editorOpen(app), 'editor open');
    await click(app, '[data-astate="1"]');
    await waitFor(async () => (await prop(app, '[data-astate="1"]', 'className')).includes('cur'), 'second state shown');

    await typeInto(app, '[data-af="0.ms"]', '20000');
    await click(app, '#a-test');
    await waitForToast(app, 'Schritt 1 (Zustand 2): Die Wartezeit muss zwischen 0 und 10 000 ms liegen');
    assert.equal(readFile(fileIn(app, 'auto-test.txt')), null, 'nothing sent');

    await typeInto(app, '[data-af="0.ms"]', '200');
    await click(app, '#a-test');
    const block = await engineTakes(app, 'auto-test.txt');
    assert.ok(block.startsWith('@test\t2\n@auto\ttest\t^!t\t'), block);
    assert.ok(block.includes('@autostep\ttest\t2\t1\twait\t200\t-1\n'));
    assert.equal(readFile(fileIn(app, 'data.json')), before, 'nothing saved');
    assert.equal(await editorOpen(app), true);

    // The engine took the request; a second click before its watchdog's
    // delay has passed (a double click) sends nothing.
    await click(app, '#a-test');
    await sleep(1000);
    assert.equal(readFile(fileIn(app, 'auto-test.txt')), null, 'one test request at a time');
    assert.equal(await prop(app, '#a-test', 'disabled'), true);
  });
});

test('a position picked for corner "or" stores its numbers and shows its text; "Speichern" clicked from the state name field saves at once', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc({ hotkeys: [flow('f1', { keys: '^!p' })] }), async (app) => {
    await goTo(app, 'auto');
    await click(app, '[data-aedit="f1"]');
    await waitFor(() => editorOpen(app), 'editor open');
    await choose(app, '[data-aanchor="0.pos"]', 'or');
    await click(app, '[data-apick="0.pos"]');
    assert.equal(await engineTakes(app, 'pick-request.txt'), 'pos:or');
    await engineAnswers(app, 'pick-result.txt', '@pos\tAcroRd32.exe\tAcrobatSDIWindow\tDatei.pdf\t800\t600\t700\t100\t96', 'picked');
    await waitForToast(app, 'Stelle festgelegt: 100 px von rechts, 100 px von oben (Fenster 800×600 px) · AcroRd32.exe');
    assert.equal(await value(app, '[data-af="0.pos.x"]'), '100');
    assert.equal(await value(app, '[data-af="0.pos.y"]'), '100');
    assert.equal(await text(app, '[data-apos="0.pos"]'), '100 px von rechts, 100 px von oben (Fenster 800×600 px)');
    // Leaving the name field by the click on "Speichern" must not cost that click.
    await click(app, '#a-state-ren');
    await typeInto(app, '#a-state-name', 'Angemeldet');
    await click(app, '#a-save');
    const d = await waitForData(app, (x) => x.hotkeys[0].states[0].steps[0].pos.ww === 800, 'position saved');
    assert.deepEqual(d.hotkeys[0].states[0].steps[0].pos, { anchor: 'or', x: 100, y: 100, dpi: 96, ww: 800, wh: 600 });
    assert.equal(d.hotkeys[0].states[0].name, 'Angemeldet');
  });
});

test('debugging locks the editor; "Beenden erzwingen" asks the engine to stop; its result is taken', { timeout: TEST_MS }, async () => {
  const f = flow('f1', { keys: '^!d' });
  await withDoc(fixtureDoc({ hotkeys: [f] }), async (app) => {
    await goTo(app, 'auto');
    await click(app, '[data-aedit="f1"]');
    await waitFor(() => editorOpen(app), 'editor open');
    await click(app, '#a-debug');
    const block = await engineTakes(app, 'debug-start.txt');
    assert.ok(block.startsWith('@test\t1\n@auto\tf1\t^!d\t'), block);
    await waitForToast(app, 'Debuggen läuft im kleinen Fenster unten rechts.');
    assert.equal(await shown(app, '#a-dbg-bar'), true);
    for (const control of ['#a-add-step', '#a-state-add', '[data-adel="0"]', '[data-akind="0"]']) {
      assert.equal(await prop(app, control, 'disabled'), true, control);
    }
    assert.equal(await prop(app, '[data-agrip="0"]', 'draggable'), false);

    await click(app, '#a-dbg-stop');
    await waitFor(() => readFile(fileIn(app, 'debug-stop.txt')) === '1', 'debug-stop.txt');
    assert.equal(await shown(app, '#a-dbg-bar'), true, 'only the engine\'s answer ends debugging');

    await engineAnswers(app, 'debug-result.txt', '@dbg\tf1\n@recstep\tclick\tm\t1\tul\t5\t6\t96\t-1\n', 'dbgdone');
    await waitForToast(app, 'Debuggen beendet. Nicht vergessen zu speichern!');
    assert.equal(await shown(app, '#a-dbg-bar'), false);
    assert.equal(await prop(app, '#a-add-step', 'disabled'), false);
    assert.equal(await value(app, '[data-af="0.btn"]'), 'm');
    assert.equal(await text(app, '[data-apos="0.pos"]'), '5 px von links, 6 px von unten');
  });
});

test('debugging leaves the whole editor display only; a recording finished meanwhile is appended after the debugger\'s answer', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc({ hotkeys: [flow('f1', { keys: '^!d', name: 'Eins' })] }), async (app) => {
    const before = readFile(fileIn(app, 'data.json'));
    await goTo(app, 'auto');
    await click(app, '[data-aedit="f1"]');
    await waitFor(() => editorOpen(app), 'editor open');
    await click(app, '#a-debug');
    await engineTakes(app, 'debug-start.txt');
    await waitForToast(app, 'Debuggen läuft im kleinen Fenster unten rechts.');
    const locked = ['#a-rec', '#a-test', '#a-debug', '#a-save', '#a-remove', '#a-name', '#a-keys', '#a-where', '#a-pause', '#a-mouseback', '#a-notify', '#a-pc', '#a-local'];
    for (const control of locked) assert.equal(await prop(app, control, 'disabled'), true, control);
    assert.equal(await prop(app, '#a-cancel', 'disabled'), false, '"Abbrechen" stays');
    await press(app, Key.CONTROL, 's');

    await engineAnswers(app, 'rec-result.txt', '@rec\tok\n@recstep\tkeys\t^v\t\n', 'recdone');
    await waitForToast(app, 'Die Aufnahme wird angehängt, sobald das Debuggen endet.');
    assert.equal(await stepCount(app), 1, 'the debugged state keeps its steps');

    await engineAnswers(app, 'debug-result.txt', '@dbg\tf1\n@recstep\tclick\tm\t1\tul\t5\t6\t96\t-1\n', 'dbgdone');
    await waitForToast(app, 'Debuggen beendet. Nicht vergessen zu speichern!');
    assert.equal(await stepCount(app), 2, 'the recording is appended');
    assert.equal(await value(app, '[data-af="0.btn"]'), 'm', 'the debugger\'s correction is taken');
    assert.equal(await value(app, '[data-af="1.keys"]'), '^v');
    for (const control of locked) assert.equal(await prop(app, control, 'disabled'), false, control + ' after debugging');
    assert.equal(readFile(fileIn(app, 'data.json')), before, 'Ctrl+S saved nothing while debugging');
  });
});

test('a pick answered while the flow is debugged waits for the debugger\'s answer and is then taken', { timeout: TEST_MS }, async () => {
  const f = flow('f1', { keys: '^!d', name: 'Eins', target: { any: false, exe: 'eins.exe', cls: '', title: '', titleMode: 'any' } });
  await withDoc(fixtureDoc({ hotkeys: [f] }), async (app) => {
    await goTo(app, 'auto');
    await click(app, '[data-aedit="f1"]');
    await waitFor(() => editorOpen(app), 'editor open');
    const debugWith = async (answer) => {
      await click(app, '#a-debug');
      await engineTakes(app, 'debug-start.txt');
      await waitForToast(app, 'Debuggen läuft im kleinen Fenster unten rechts.');
      await engineAnswers(app, 'pick-result.txt', answer, 'picked');
      await waitForToast(app, 'Die Auswahl wird übernommen, sobald das Debuggen endet.');
    };

    // A position: the debugger's answer for the same step comes first, the pick after it.
    await click(app, '[data-apick="0.pos"]');
    assert.equal(await engineTakes(app, 'pick-request.txt'), 'pos:ol');
    await debugWith('@pos\tapp.exe\tCls\tTitel\t800\t600\t30\t40\t96');
    assert.equal(await text(app, '[data-apos="0.pos"]'), '0 px von links, 0 px von oben', 'nothing changes while debugging');
    await engineAnswers(app, 'debug-result.txt', '@dbg\tf1\n@recstep\tclick\tm\t0\tol\t5\t6\t96\t-1\n', 'dbgdone');
    const placed = 'Stelle festgelegt: 30 px von links, 40 px von oben (Fenster 800×600 px) · app.exe';
    await waitForToast(app, 'Debuggen beendet. Nicht vergessen zu speichern! ' + placed);
    assert.equal(await value(app, '[data-af="0.btn"]'), 'm', 'the debugger\'s correction is taken');
    assert.equal(await text(app, '[data-apos="0.pos"]'), '30 px von links, 40 px von oben (Fenster 800×600 px)');

    // The target window.
    await click(app, '#a-pick');
    assert.equal(await engineTakes(app, 'pick-request.txt'), '1');
    await debugWith('chrome.exe\tC:\\\\chrome.exe\tChrome_WidgetWin_1\tTab\r\n');
    assert.equal(await value(app, '#a-exe'), 'eins.exe', 'nothing changes while debugging');
    await engineAnswers(app, 'debug-result.txt', '@dbg\tf1\n@recstep\tclick\tm\t0\tol\t5\t6\t96\t-1\n', 'dbgdone');
    await waitForToast(app, 'Debuggen beendet. Nicht vergessen zu speichern! Ausgewählt: chrome.exe');
    assert.equal(await value(app, '#a-exe'), 'chrome.exe');
    assert.equal(await text(app, '[data-apos="0.pos"]'), '5 px von links, 6 px von oben', 'the second debugging\'s answer is taken');
  });
});

test('a window pick lives only while its editor is open: a late answer fills no other flow', { timeout: TEST_MS }, async () => {
  const where = (exe) => ({ target: { any: false, exe, cls: '', title: '', titleMode: 'any' } });
  const flows = [flow('f1', { keys: '^!1', name: 'Eins', ...where('eins.exe') }), flow('f2', { keys: '^!2', name: 'Zwei', ...where('zwei.exe') })];
  await withDoc(fixtureDoc({ hotkeys: flows }), async (app) => {
    await goTo(app, 'auto');
    await click(app, '[data-aedit="f1"]');
    await waitFor(() => editorOpen(app), 'editor open');
    await click(app, '#a-pick');
    assert.equal(await engineTakes(app, 'pick-request.txt'), '1');
    await press(app, Key.ESCAPE);
    await waitFor(async () => !(await editorOpen(app)), 'closed');

    await click(app, '[data-aedit="f2"]');
    await waitFor(() => editorOpen(app), 'the other flow open');
    await engineAnswers(app, 'pick-result.txt', 'chrome.exe\tC:\\\\chrome.exe\tChrome_WidgetWin_1\tTab\r\n', 'picked');
    // The page takes an action within moments; give it ample time to do wrong.
    await sleep(1500);
    assert.equal(await value(app, '#a-exe'), 'zwei.exe', 'the late answer filled nothing');
    assert.notEqual(await toastText(app), 'Ausgewählt: chrome.exe');
    await press(app, Key.ESCAPE);
    await waitFor(async () => !(await editorOpen(app)), 'closed unchanged');

    // A pick of this editor's own is taken.
    await click(app, '[data-aedit="f2"]');
    await waitFor(() => editorOpen(app), 'open again');
    await click(app, '#a-pick');
    await engineTakes(app, 'pick-request.txt');
    await engineAnswers(app, 'pick-result.txt', 'notepad.exe\tC:\\\\notepad.exe\tNotepad\tEditor\r\n', 'picked');
    await waitForToast(app, 'Ausgewählt: notepad.exe');
    assert.equal(await value(app, '#a-exe'), 'notepad.exe');
    assert.equal(await value(app, '#a-name'), 'Zwei');
  });
});

test('screenshots of the list and of the editor with two states', { timeout: TEST_MS }, async () => {
  const { Transfer } = await transfer();
  const twoStates = flow('f2', {
    keys: '^!1', name: 'PDF: Werkzeug wechseln', target: { any: false, exe: 'AcroRd32.exe', cls: '', title: '', titleMode: 'any' },
    states: [
      { id: 's1', name: 'Markieren', steps: [
        { id: 'a1', t: 'click', sid: 'x1', btn: 'l', dbl: false, pos: { anchor: 'or', x: 120, y: 64, dpi: 96, ww: 1280, wh: 800 }, perState: true, afterMs: 300 },
        { id: 'b1', t: 'keys', sid: 'x2', keys: '^{Enter}', afterMs: 500 },
        { id: 'c1', t: 'wait', sid: 'x3', ms: 800 }] },
      { id: 's2', name: 'Zeichnen', steps: [
        { id: 'a2', t: 'click', sid: 'x1', btn: 'l', dbl: false, pos: { anchor: 'or', x: 168, y: 64, dpi: 96, ww: 1280, wh: 800 }, perState: true, afterMs: 300 },
        { id: 'b2', t: 'keys', sid: 'x2', keys: '^{Enter}', afterMs: 500 },
        { id: 'c2', t: 'wait', sid: 'x3', ms: 800 }] }],
  });
  const plain = flow('f1', { keys: '^!l', name: 'Neues Fenster', states: [{ id: 's', name: '', steps: [
    { id: 'l', t: 'launch', sid: 'l', path: '', args: '', exe: 'chrome.exe', title: '', titleMode: 'any', afterMs: 500 },
    { id: 'k', t: 'keys', sid: 'k', keys: '^n' }] }] });
  const foreign = flow('f3', { keys: 'F9', name: 'Vom Laptop' });
  const autoOk = { f1: Transfer.autoSig(plain), f2: Transfer.autoSig(twoStates) };
  const doc = fixtureDoc({ hotkeys: [plain, twoStates, foreign], settings: { autoOk, recorder: { startKeys: '^!r', pauseKeys: 'Pause', stopKeys: '^!r' } } });
  await withDoc(doc, async (app) => {
    await goTo(app, 'auto');
    assert.equal(await text(app, '[data-rowedit="f2"] .sub'), '2 Zustände reihum · 6 Schritte');
    assert.equal(await text(app, '[data-rowedit="f2"] .hk-res'), 'AcroRd32.exe');
    for (const theme of ['light', 'dark']) {
      await showTheme(app, theme);
      await goTo(app, 'auto');
      await shot(`automation-list-${theme}.png`);
      await click(app, '[data-aedit="f2"]');
      await waitFor(() => editorOpen(app), 'editor open');
      assert.equal(await prop(app, '[data-aper="0"]', 'checked'), true, 'the differing click is per state');
      await shot(`automation-editor-${theme}.png`);
      await press(app, Key.ESCAPE);
      await waitFor(async () => !(await editorOpen(app)), 'closed');
    }
  });
});
