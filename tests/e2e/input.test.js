// What a user types stays, in the real program: a text selection that ends
// over a dialog's backdrop closes nothing, and a text that begins with a line
// break keeps it in every text area.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  Key, TEST_MS, T0, fixtureDoc, hotkey, snippet, waitFor, waitForData, withDoc, css, click, goTo, press, typeInto,
  shown, waitForToast,
} = require('./kit');

const value = (app, selector) => app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.value : null', selector);

// Presses the mouse at the middle of `selector` and lets go at the window's corner, beside the dialog.
async function selectOntoBackdrop(app, selector) {
  await app.driver.actions().move({ origin: await css(app, selector) }).press().move({ x: 4, y: 4 }).release().perform();
}
// Presses beside the dialog and lets go inside it.
async function pressBesideReleaseInside(app, selector) {
  await app.driver.actions().move({ x: 4, y: 4 }).press().move({ origin: await css(app, selector) }).release().perform();
}
const clickBeside = (app) => app.driver.actions().move({ x: 4, y: 4 }).click().perform();

test('a selection that ends over the backdrop keeps the window and the date dialog open; a click beside them closes', { timeout: TEST_MS }, async () => {
  const dialogs = [
    { page: 'win', overlay: '#wov', field: '#w-name', typed: 'Browser nach vorn' },
    { page: 'dates', overlay: '#dov', field: '#d-trig', typed: 'heute' },
  ];
  await withDoc(fixtureDoc(), async (app) => {
    for (const d of dialogs) {
      await goTo(app, d.page);
      await press(app, Key.CONTROL, 'n');
      await waitFor(() => shown(app, d.overlay), `${d.overlay} open`);
      await typeInto(app, d.field, d.typed);

      await selectOntoBackdrop(app, d.field);
      assert.equal(await shown(app, d.overlay), true, `${d.overlay}: a selection ending beside it`);
      await pressBesideReleaseInside(app, d.field);
      assert.equal(await shown(app, d.overlay), true, `${d.overlay}: a press beside it that ends inside`);
      assert.equal(await value(app, d.field), d.typed, `${d.overlay}: the working copy stays`);

      await clickBeside(app);
      await waitFor(async () => !(await shown(app, d.overlay)), `${d.overlay} closed by a click beside it`);
    }
  });
});

test('a text beginning with a line break keeps it in the snippet editor, a context-menu entry and a flow\'s text step', { timeout: TEST_MS }, async () => {
  const flow = hotkey({
    id: 'f1', module: 'auto', action: 'macro', keys: '^!t', name: 'Text', mouseBack: true, pause: 500, notify: false, target: { any: true },
    states: [{ id: 's1', name: '', steps: [{ id: 'a', t: 'text', sid: 'x', text: '\nZeile', afterMs: 500 }] }],
  });
  const doc = fixtureDoc({
    snippets: [snippet({ id: 'sn', trigger: 'gruss', text: '\nHallo' })],
    hotkeys: [flow],
    settings: { ctxMenus: [{ id: 'm1', name: 'Menü', enabled: true, rules: [], items: [{ id: 'i1', kind: 'text', label: 'Leer', text: '\nText', enabled: true }] }] },
  });
  await withDoc(doc, async (app) => {
    await goTo(app, 'text');
    await click(app, '.sn-row[data-sel="sn"]');
    assert.equal(await value(app, '#e-text'), '\nHallo', 'the editor shows what is stored');
    await typeInto(app, '#e-text', '!', { clear: false });
    await click(app, '#save');
    await waitForToast(app, 'Gespeichert');
    await waitForData(app, (d) => d.snippets[0].text === '\nHallo!', 'snippet stored with its first line break');

    await goTo(app, 'ctx');
    assert.equal(await value(app, '[data-ci-text="i1"]'), '\nText');
    await typeInto(app, '[data-ci-text="i1"]', '!', { clear: false });
    await waitForData(app, (d) => d.settings.ctxMenus[0].items[0].text === '\nText!', 'entry stored with its first line break');

    await goTo(app, 'auto');
    await click(app, '[data-aedit="f1"]');
    await waitFor(() => shown(app, '#a-body #a-save'), 'editor open');
    assert.equal(await value(app, '[data-af="0.text"]'), '\nZeile');
    await typeInto(app, '[data-af="0.text"]', '!', { clear: false });
    await click(app, '#a-save');
    await waitForToast(app, 'Ablauf gespeichert');
    await waitForData(app, (d) => d.hotkeys[0].states[0].steps[0].text === '\nZeile!', 'text step stored with its first line break');
  });
});
