// What reaches the snippet page from outside it, in the real program: the
// engine's `add` delivered by a second start, and Smart-Search choosing a
// snippet into the editor.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./kit');

const { Key } = kit;
const value = (app, sel) => app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.value : null', sel);
const page = (app) => app.driver.executeScript('return document.querySelector("[aria-current=page]").getAttribute("data-go")');
const drafts = (app) => app.driver.executeScript('return document.querySelectorAll(".sn-row.draft").length');

function filledDoc() {
  return kit.fixtureDoc({
    categories: [kit.category({ id: 'work', name: 'Arbeit', sortOrder: 0 }), kit.category({ id: 'home', name: 'Privat', sortOrder: 1 })],
    snippets: [
      kit.snippet({ id: 'mfg', trigger: 'mfg', text: 'Mit freundlichen Grüßen', categoryId: 'work' }),
      kit.snippet({ id: 'adr', trigger: 'adr', text: 'Hauptstraße 12, 10115 Berlin', categoryId: 'home' }),
      kit.snippet({ id: 'tel', trigger: 'tel', text: '+49 30 1234567', categoryId: 'home' }),
    ],
  });
}

// The engine writes the marked text, then starts the program with the action.
async function engineAdds(app, text) {
  const file = path.join(kit.dataFolder(app), 'pending-text.txt');
  fs.writeFileSync(file, text);
  const r = await kit.sendAction(app, 'add');
  assert.equal(r.code, 0, r.errors);
  return file;
}

test('an "add" from the engine opens one draft with its text, from any page and over an open draft', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(filledDoc(), async (app) => {
    const cases = [
      { name: 'on the snippet page', from: 'text', text: 'Markierter Text' },
      { name: 'while another page is shown', from: 'keys', text: 'Zeile 1\nZeile 2 – Grüße' },
      { name: 'over a draft of its own', from: 'text', draft: true, text: 'Neuer Text <b>&amp;' },
      { name: 'with the category filter set', from: 'text', chip: 'home', text: 'aus der Zwischenablage' },
    ];
    for (const c of cases) {
      await kit.goTo(app, c.from);
      if (c.draft) {
        await kit.click(app, '#new');
        await kit.typeInto(app, '#e-text', 'verworfen');
      }
      if (c.chip) await kit.click(app, `[data-cat="${c.chip}"]`);
      const file = await engineAdds(app, c.text);
      await kit.waitFor(async () => (await value(app, '#e-text')) === c.text, `the engine's text in the editor (${c.name})`);
      assert.equal(await page(app), 'text', c.name);
      assert.equal(await drafts(app), 1, `one draft (${c.name})`);
      assert.deepEqual(await kit.focused(app, 'id'), ['e-trig'], `the trigger takes the focus (${c.name})`);
      assert.equal(fs.existsSync(file), false, `the program took the file (${c.name})`);
      assert.equal(kit.readData(app).snippets.length, 3, `a draft is written nowhere (${c.name})`);
    }
    await kit.typeInto(app, '#e-trig', 'zwa');
    await kit.press(app, Key.CONTROL, 's');
    await kit.waitForToast(app, 'Gespeichert');
    const doc = await kit.waitForData(app, (d) => d.snippets.length === 4, 'the draft stored');
    const saved = doc.snippets.find((s) => s.trigger === 'zwa');
    assert.equal(saved.text, 'aus der Zwischenablage');
    assert.equal(saved.draft, undefined);
  });
});

test('Smart-Search: part of a trigger or text, chosen with Enter, opens that snippet in the editor', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(filledDoc(), async (app) => {
    const cases = [
      { name: 'part of the text, from another page', from: 'keys', type: 'hauptstr', want: 'adr' },
      { name: 'part of the trigger, any case, over a draft', from: 'text', draft: true, type: 'MF', want: 'mfg' },
      { name: 'the second result by arrow key, filter and search reset', from: 'text', chip: 'work', search: 'mfg', type: '1', down: 1, want: 'tel' },
      { name: 'trigger and text as one', from: 'text', type: 'tel+49', want: 'tel' },
    ];
    const doc = filledDoc();
    for (const c of cases) {
      await kit.goTo(app, c.from);
      if (c.draft) await kit.click(app, '#new');
      if (c.chip) await kit.click(app, `[data-cat="${c.chip}"]`);
      if (c.search) await kit.typeInto(app, '#flt', c.search);
      await kit.press(app, Key.CONTROL, 'o');
      await kit.waitFor(() => kit.shown(app, '#ov'), `palette open (${c.name})`);
      await kit.typeInto(app, '#q', c.type);
      for (let i = 0; i < (c.down || 0); i++) await kit.press(app, Key.ARROW_DOWN);
      await kit.press(app, Key.ENTER);
      await kit.waitFor(async () => !(await kit.shown(app, '#ov')), `a choice closes it (${c.name})`);
      const want = doc.snippets.find((s) => s.id === c.want);
      assert.equal(await page(app), 'text', c.name);
      assert.equal(await value(app, '#e-trig'), want.trigger, c.name);
      assert.equal(await value(app, '#e-text'), want.text, c.name);
      assert.equal(await drafts(app), 0, `a draft gives way (${c.name})`);
      assert.equal(await value(app, '#flt'), '', `no search text (${c.name})`);
      assert.equal(await kit.shown(app, `.sn-row[data-sel="${c.want}"]`), true, `the filter shows all (${c.name})`);
    }
  });
});

// What a pointer at the middle of an element would hit.
const onTop = (app, sel) => app.driver.executeScript(`const e = document.querySelector(arguments[0]); const r = e.getBoundingClientRect();
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2); return !!hit && (hit === e || e.contains(hit));`, sel);

test('Smart-Search opens over every dialog: drawn on top, typed into, closed by a click beside it or Esc, the dialog staying', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(filledDoc(), async (app) => {
    const cases = [
      { page: 'text', open: '#cats-open', dialog: '#catov' },
      { page: 'auto', open: '#a-add', dialog: '#aov' },
      { page: 'dates', open: '#d-add', dialog: '#dov' },
    ];
    for (const c of cases) {
      await kit.goTo(app, c.page);
      await kit.click(app, c.open);
      await kit.waitFor(() => kit.shown(app, c.dialog), `${c.dialog} open`);
      await kit.press(app, Key.CONTROL, 'o');
      await kit.waitFor(() => kit.shown(app, '#ov'), `palette open over ${c.dialog}`);
      assert.equal(await onTop(app, '#q'), true, `the search field is on top of ${c.dialog}`);
      await app.driver.actions().sendKeys('haupt').perform();
      assert.equal(await value(app, '#q'), 'haupt', c.dialog);
      assert.deepEqual(await app.driver.executeScript('return [...document.querySelectorAll("#qres .qi-t")].map(e => e.textContent)'), ['adr'], c.dialog);
      // A click on the dim area beside the palette closes the palette only.
      await app.driver.actions().move({ x: 8, y: 8 }).press().release().perform();
      await kit.waitFor(async () => !(await kit.shown(app, '#ov')), `a click beside closes the palette (${c.dialog})`);
      assert.equal(await kit.shown(app, c.dialog), true, `${c.dialog} stays open after the click`);
      await kit.press(app, Key.CONTROL, 'o');
      await kit.waitFor(() => kit.shown(app, '#ov'), `palette open again over ${c.dialog}`);
      await kit.press(app, Key.ESCAPE);
      await kit.waitFor(async () => !(await kit.shown(app, '#ov')), `Esc closes the palette (${c.dialog})`);
      assert.equal(await kit.shown(app, c.dialog), true, `${c.dialog} stays open after Esc`);
      // The dialog's own Esc (a fold-out list of the dialog may take the first).
      for (let i = 0; i < 3 && await kit.shown(app, c.dialog); i++) { await kit.press(app, Key.ESCAPE); await kit.sleep(150); }
      assert.equal(await kit.shown(app, c.dialog), false, `${c.dialog} closed by its own Esc`);
    }
  });
});
