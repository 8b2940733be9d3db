// The dialog "Kategorien" in the real program: adding, renaming, the
// refusals, deleting with two clicks, and the chip "Ohne Kategorie".
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const kit = require('./kit');

const { Key, T0 } = kit;
// A confirming click counts once "Wirklich löschen?" has stood this long.
const CONFIRM_MS = 450;
const live = (doc) => doc.categories.filter((c) => !c.deletedAt);
const names = (app) => app.driver.executeScript('return [...document.querySelectorAll("[data-catname]")].map(e => e.value)');
const chips = (app) => app.driver.executeScript('return [...document.querySelectorAll("#sn-chips .chip")].map(e => e.textContent)');

// Replaces a field's text as a user does (select all, type), so that the
// field sees no change before the new text is complete.
const { retype } = kit;

function doc() {
  return kit.fixtureDoc({
    categories: [kit.category({ id: 'work', name: 'Arbeit', sortOrder: 0 }), kit.category({ id: 'home', name: 'Privat', sortOrder: 1 })],
    snippets: [
      kit.snippet({ id: 'a', trigger: 'mfg', text: 'Grüße', categoryId: 'work' }),
      kit.snippet({ id: 'b', trigger: 'adr', text: 'Straße', categoryId: 'work' }),
      kit.snippet({ id: 'c', trigger: 'tel', text: '0301', categoryId: 'home' }),
    ],
  });
}

test('adding: Enter or the button, a name taken in another case refused, empty ignored', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(doc(), async (app) => {
    await kit.goTo(app, 'text');
    await kit.click(app, '#cats-open');
    assert.deepEqual(await kit.focused(app, 'id'), ['cat-new']);
    assert.deepEqual(await kit.text(app, '#catlist .cat-n'), '2 Bausteine');
    await kit.typeInto(app, '#cat-new', '  Kunden ');
    await kit.press(app, Key.ENTER);
    const added = await kit.waitForData(app, (d) => d.categories.length === 3, 'Kunden stored');
    const k = added.categories[2];
    assert.equal(k.name, 'Kunden');
    assert.equal(k.sortOrder, 2);
    assert.equal(k.deletedAt, null);
    assert.equal(await kit.text(app, '#cat-new'), '');
    assert.deepEqual(await kit.focused(app, 'id'), ['cat-new'], 'the field stays ready for the next');
    assert.deepEqual(await names(app), ['Arbeit', 'Privat', 'Kunden']);

    await kit.typeInto(app, '#cat-new', 'PRIVAT');
    await kit.click(app, '#cat-add');
    await kit.waitForToast(app, 'Diese Kategorie gibt es schon');
    await kit.typeInto(app, '#cat-new', '   ');
    await kit.click(app, '#cat-add');
    await kit.sleep(300);
    assert.equal(kit.readData(app).categories.length, 3);
    assert.deepEqual(await chips(app), ['Alle', 'Arbeit', 'Privat', 'Kunden', 'Kategorien'], 'the chips follow while the dialog is open');
  });
});

test('renaming: a blank or taken name returns to the stored one; a new name is stored, also when Esc closes the dialog', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(doc(), async (app) => {
    await kit.goTo(app, 'text');
    await kit.click(app, '#cats-open');
    const cases = [
      { typed: '   ', toast: 'Der Name darf nicht leer sein' },
      { typed: 'privat', toast: 'Diese Kategorie gibt es schon' },
    ];
    for (const c of cases) {
      await retype(app, '[data-catname="work"]', c.typed);
      await kit.click(app, '#cat-new');
      await kit.waitForToast(app, c.toast);
      assert.deepEqual(await names(app), ['Arbeit', 'Privat']);
      assert.equal(kit.readData(app).categories[0].updatedAt, T0, 'nothing stored');
    }
    await retype(app, '[data-catname="work"]', ' Büro ');
    await kit.click(app, '#cat-new');
    const saved = await kit.waitForData(app, (d) => d.categories[0].name === 'Büro', 'renamed');
    assert.notEqual(saved.categories[0].updatedAt, T0);

    // Closed with Esc straight from the field: kept as "Fertig" keeps it.
    await retype(app, '[data-catname="work"]', 'Kunden');
    await kit.press(app, Key.ESCAPE);
    assert.equal(await kit.shown(app, '#catov'), false);
    await kit.waitForData(app, (d) => d.categories[0].name === 'Kunden', 'renamed on Esc');
    assert.deepEqual(await chips(app), ['Alle', 'Kunden', 'Privat', 'Kategorien']);
  });
});

test('deleting takes two clicks; its snippets then stand under "Ohne Kategorie"', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(doc(), async (app) => {
    await kit.goTo(app, 'text');
    assert.deepEqual(await chips(app), ['Alle', 'Arbeit', 'Privat', 'Kategorien'], 'every snippet has a category: no chip for none');
    await kit.click(app, '[data-cat="work"]');
    await kit.click(app, '#cats-open');
    await kit.click(app, '[data-catdel="work"]');
    assert.equal(await kit.text(app, '[data-catdel="work"]'), 'Wirklich löschen?');
    assert.equal(kit.readData(app).categories[0].deletedAt, null, 'the first click deletes nothing');
    await kit.sleep(CONFIRM_MS);
    await kit.click(app, '[data-catdel="work"]');
    await kit.waitForToast(app, 'Kategorie gelöscht – ihre Bausteine stehen jetzt unter „Ohne Kategorie“');
    const d = await kit.waitForData(app, (x) => x.categories[0].deletedAt, 'Arbeit deleted');
    assert.equal(d.categories[0].updatedAt, d.categories[0].deletedAt);
    assert.equal(d.snippets[0].categoryId, 'work', 'the snippets keep their category id');
    assert.deepEqual(await names(app), ['Privat']);
    await kit.press(app, Key.ESCAPE);
    assert.equal(await kit.shown(app, '#catov'), false);
    // The filter named the deleted category: it goes back to "Alle".
    assert.equal(await kit.text(app, '#sn-chips .chip.on'), 'Alle');
    assert.deepEqual(await chips(app), ['Alle', 'Privat', 'Ohne Kategorie', 'Kategorien']);
    await kit.click(app, '[data-cat="none"]');
    const rows = await app.driver.executeScript('return [...document.querySelectorAll("#sn-rows [data-sel]")].map(e => [e.getAttribute("data-sel"), e.querySelector(".sn-cat").textContent])');
    assert.deepEqual(rows, [['a', 'Ohne Kategorie'], ['b', 'Ohne Kategorie']]);
  });
});

test('a category deleted while one of its snippets is open: the editor shows none, Esc finds no change, a save stores none', { timeout: kit.TEST_MS }, async () => {
  const catChoice = (app) => app.driver.executeScript('const s = document.getElementById("e-cat"); return [s.value, s.options[s.selectedIndex].textContent, [...s.options].map(o => o.value)]');
  await kit.withDoc(doc(), async (app) => {
    await kit.goTo(app, 'text');
    await kit.click(app, '.sn-row[data-sel="a"]');
    assert.equal((await catChoice(app))[0], 'work');
    await kit.click(app, '#cats-open');
    await kit.click(app, '[data-catdel="work"]');
    await kit.sleep(CONFIRM_MS);
    await kit.click(app, '[data-catdel="work"]');
    await kit.waitForData(app, (x) => x.categories[0].deletedAt, 'Arbeit deleted');
    assert.deepEqual(await catChoice(app), ['', 'Ohne Kategorie', ['', 'home']], 'the open editor follows at once');
    await kit.click(app, '#cats-close');
    assert.deepEqual(await catChoice(app), ['', 'Ohne Kategorie', ['', 'home']], 'and after the redraw');

    await kit.press(app, Key.ESCAPE);
    await kit.waitFor(async () => !(await kit.shown(app, '#e-trig')), 'editor closed');
    assert.notEqual(await kit.toastText(app), 'Änderungen verworfen', 'nothing was changed by the user');

    await kit.click(app, '.sn-row[data-sel="a"]');
    await kit.typeInto(app, '#e-text', ' und Dank', { clear: false });
    await kit.click(app, '#save');
    await kit.waitForToast(app, 'Gespeichert');
    const d = await kit.waitForData(app, (x) => x.snippets[0].text === 'Grüße und Dank', 'saved');
    assert.equal(d.snippets[0].categoryId, null, 'no deleted category stored');
  });
});

test('a category\'s windows: unfolded one at a time, typed rules stamped and saved', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(doc(), async (app) => {
    await kit.goTo(app, 'text');
    await kit.click(app, '#cats-open');
    assert.equal(await kit.text(app, '[data-catwin="work"]'), 'Überall');
    await kit.click(app, '[data-catwin="work"]');
    await kit.click(app, '[data-xadd="c:work"]');
    await kit.typeInto(app, '[data-x="c:work.0"] [data-xf="exe"]', 'outlook.exe');
    const d = await kit.waitForData(app, (x) => Array.isArray(x.categories[0].windows) && x.categories[0].windows[0].exe === 'outlook.exe', 'rule saved');
    assert.notEqual(d.categories[0].updatedAt, T0);
    await kit.click(app, '[data-catwin="home"]');
    assert.equal(await app.driver.executeScript('return document.querySelectorAll(".cat-winbox").length'), 1);
    assert.equal(await kit.text(app, '[data-catwin="work"]'), 'outlook.exe');
    await kit.click(app, '#cats-close');
    assert.equal(await kit.shown(app, '#catov'), false);
  });
});

test('arrow keys on a grip in the dialog move its category again and again, the focus staying on that grip', { timeout: kit.TEST_MS }, async () => {
  const three = doc();
  three.categories.push(kit.category({ id: 'club', name: 'Verein', sortOrder: 2 }));
  await kit.withDoc(three, async (app) => {
    await kit.goTo(app, 'text');
    await kit.click(app, '#cats-open');
    const order = (d) => live(d).sort((a, b) => a.sortOrder - b.sortOrder).map((c) => c.id).join(' ');
    const gripFocused = () => app.driver.executeScript('const e = document.activeElement; return !!e.closest("#catov") && e.getAttribute("data-catdrag")');
    assert.ok(await kit.focusOn(app, '#catlist [data-catdrag="work"]'));
    const steps = [[Key.ARROW_DOWN, 'home work club'], [Key.ARROW_DOWN, 'home club work'], [Key.ARROW_UP, 'home work club'], [Key.ARROW_UP, 'work home club']];
    for (const [key, want] of steps) {
      await kit.press(app, key);
      await kit.waitForData(app, (d) => order(d) === want, want);
      assert.equal(await gripFocused(), 'work', `the focus stays on the dialog's grip (${want})`);
    }
    assert.deepEqual(await names(app), ['Arbeit', 'Privat', 'Verein']);
  });
});
