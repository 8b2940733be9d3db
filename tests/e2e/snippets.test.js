// The snippet page in the real program: drafts, saving, the refusals,
// delete and undo, the window scope, the search and reordering, with
// data.json and engine.tsv read back.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const kit = require('./kit');

const { Key, T0, PC } = kit;
const OTHER_PC = 'pc-test-0000-4000-8000-000000000002';
const row = (id) => `.sn-row[data-sel="${id}"]`;
const byId = (list) => Object.fromEntries(list.map((r) => [r.id, r]));
const shownRows = (app) => app.driver.executeScript('return [...document.querySelectorAll("#sn-rows [data-sel]")].map(e => e.getAttribute("data-sel"))');
const value = (app, sel) => app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.value : null', sel);

// A small collection over two categories.
function filledDoc() {
  return kit.fixtureDoc({
    categories: [kit.category({ id: 'work', name: 'Arbeit', sortOrder: 0 }), kit.category({ id: 'home', name: 'Privat', sortOrder: 1 })],
    snippets: [
      kit.snippet({ id: 'mfg', trigger: 'mfg', text: 'Mit freundlichen Grüßen\n{cursor}', categoryId: 'work' }),
      kit.snippet({ id: 'adr', trigger: 'adr', text: 'Hauptstraße 12, 10115 Berlin', categoryId: 'home', mode: 'confirm' }),
      kit.snippet({ id: 'tel', trigger: 'tel', text: '+49 30 1234567', categoryId: 'home', pcId: PC }),
      kit.snippet({ id: 'sig', trigger: 'sig', text: 'Beste Grüße, Jana – Velquor Support', categoryId: 'work', enabled: false }),
      kit.snippet({ id: 'dat', trigger: 'heute', text: 'Stand: {datum}', categoryId: null }),
    ],
    settings: { pcs: { [PC]: { name: 'Testplatz', color: '#4DA3FF' }, [OTHER_PC]: { name: 'Laptop', color: '#FF9F43' } } },
  });
}

test('a new snippet is one draft, written nowhere until Ctrl+S saves its trigger without white space', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(kit.fixtureDoc({ snippets: [kit.snippet({ id: 'a', trigger: 'neu', text: 'alt' })] }), async (app) => {
    await kit.goTo(app, 'text');
    await kit.click(app, '#new');
    await kit.press(app, Key.CONTROL, 'n');
    const drafts = await app.driver.executeScript('return document.querySelectorAll(".sn-row.draft").length');
    assert.equal(drafts, 1, 'the second new snippet replaced the first draft');
    assert.equal(await value(app, '#e-trig'), 'neu2', '"neu" is taken');
    assert.equal(kit.readData(app).snippets.length, 1, 'nothing written for the draft');

    await kit.typeInto(app, '#e-trig', ' gr uß ');
    await kit.typeInto(app, '#e-text', 'Viele Grüße');
    assert.equal(kit.readData(app).snippets.length, 1);
    await kit.press(app, Key.CONTROL, 's');
    await kit.waitForToast(app, 'Gespeichert');
    const doc = await kit.waitForData(app, (d) => d.snippets.length === 2, 'the snippet stored');
    const saved = doc.snippets.find((s) => s.id !== 'a');
    assert.equal(saved.trigger, 'gruß');
    assert.equal(saved.text, 'Viele Grüße');
    assert.equal(saved.enabled, true);
    assert.equal(saved.draft, undefined);
    assert.equal(saved.mode, 'instant');
    await kit.waitFor(() => kit.readEngine(app).includes('gruß\tinstant\tViele Grüße'), 'the snippet in engine.tsv');
    assert.equal(await kit.shown(app, '#e-trig'), false, 'the editor empties after saving');
  });
});

test('saving refuses an empty trigger and a trigger taken on the same PC, and allows it on another PC', { timeout: kit.TEST_MS }, async () => {
  const doc = kit.fixtureDoc({
    snippets: [kit.snippet({ id: 'x', trigger: 'xx', text: 'eins' })],
    dateStrings: [{ id: 'd1', trigger: 'HEUTE', format: 'dd.MM.yyyy', mode: 'instant', ask: false, enabled: true, updatedAt: T0, deletedAt: null, pcId: PC }],
    settings: { pcs: { [PC]: { name: 'Testplatz', color: '#4DA3FF' }, [OTHER_PC]: { name: 'Laptop', color: '#FF9F43' } } },
  });
  await kit.withDoc(doc, async (app) => {
    await kit.goTo(app, 'text');
    await kit.click(app, row('x'));
    const cases = [
      { trigger: '   ', pc: '', toast: 'Bitte einen Shortcut eingeben' },
      { trigger: 'heute', pc: '', toast: 'Diesen Shortcut gibt es schon' },
      { trigger: 'heute', pc: PC, toast: 'Diesen Shortcut gibt es schon' },
    ];
    for (const c of cases) {
      await kit.typeInto(app, '#e-trig', c.trigger);
      await kit.choose(app, '#e-pc', c.pc);
      await kit.click(app, '#save');
      await kit.waitForToast(app, c.toast);
      assert.equal(await value(app, '#e-trig'), c.trigger, 'the form keeps its input');
      assert.equal(kit.readData(app).snippets[0].trigger, 'xx', 'nothing stored');
    }
    // The date string acts on this PC only: the laptop may have the trigger.
    await kit.choose(app, '#e-pc', OTHER_PC);
    await kit.click(app, '#save');
    await kit.waitForToast(app, 'Gespeichert');
    const saved = await kit.waitForData(app, (d) => d.snippets[0].trigger === 'heute', 'stored for the laptop');
    assert.equal(saved.snippets[0].pcId, OTHER_PC);
  });
});

test('delete with undo, and an undo refused once the trigger is taken again', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(kit.fixtureDoc({ snippets: [kit.snippet({ id: 'a', trigger: 'neu', text: 'A' }), kit.snippet({ id: 'b', trigger: 'bcd', text: 'B' })] }), async (app) => {
    await kit.goTo(app, 'text');
    await kit.click(app, row('a'));
    await kit.click(app, '#del');
    await kit.waitForToast(app, 'GelöschtRückgängig');
    let doc = await kit.waitForData(app, (d) => byId(d.snippets).a.deletedAt, 'a deleted');
    assert.equal(byId(doc.snippets).a.updatedAt, byId(doc.snippets).a.deletedAt);
    assert.deepEqual(await shownRows(app), ['b']);
    await kit.click(app, '#undo');
    await kit.waitForToast(app, 'Wiederhergestellt');
    doc = await kit.waitForData(app, (d) => byId(d.snippets).a.deletedAt === null, 'a back');
    assert.equal(await value(app, '#e-trig'), 'neu', 'the snippet opens in the editor');
    assert.deepEqual(await shownRows(app), ['a', 'b']);

    // Deleted again; a new snippet takes the free trigger "neu" before the undo.
    await kit.click(app, '#del');
    await kit.waitForToast(app, 'GelöschtRückgängig');
    const stamp = byId((await kit.waitForData(app, (d) => byId(d.snippets).a.deletedAt, 'a deleted again')).snippets).a.updatedAt;
    await kit.click(app, '#new');
    assert.equal(await value(app, '#e-trig'), 'neu');
    await kit.click(app, '#undo');
    await kit.waitForToast(app, 'Shortcut inzwischen vergeben – nicht wiederherstellbar');
    await kit.sleep(300);
    const after = byId(kit.readData(app).snippets);
    assert.equal(after.a.updatedAt, stamp, 'the deleted snippet is left as it was');
    assert.notEqual(after.a.deletedAt, null);
  });
});

test('screenshots: a filled list with an open editor, light and dark', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(filledDoc(), async (app) => {
    await kit.goTo(app, 'text');
    await kit.click(app, row('mfg'));
    await kit.choose(app, '#e-winmode', 'own');
    await kit.click(app, '[data-xadd="e"]');
    await kit.typeInto(app, '[data-x="e.0"] [data-xf="exe"]', 'outlook.exe');
    await kit.click(app, '.hdr-title');
    for (const theme of ['light', 'dark']) {
      await kit.showTheme(app, theme);
      await kit.sleep(300);
      kit.shot(`snippets-${theme}.png`);
    }
    assert.deepEqual(await shownRows(app), ['mfg', 'adr', 'tel', 'sig', 'dat']);
  });
});
