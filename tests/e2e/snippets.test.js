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

test('the window scope: own rules that count are stored trimmed, "Überall" and the category\'s own', { timeout: kit.TEST_MS }, async () => {
  const doc = kit.fixtureDoc({
    categories: [kit.category({ id: 'k', name: 'Mail', sortOrder: 0, windows: [{ exe: 'outlook.exe', cls: '', title: '', titleMode: 'any' }] })],
    snippets: [kit.snippet({ id: 'a', trigger: 'abc', text: 'A', categoryId: 'k' })],
  });
  await kit.withDoc(doc, async (app) => {
    await kit.goTo(app, 'text');
    await kit.click(app, row('a'));
    const label = await app.driver.executeScript('return document.querySelector("#e-winmode option[value=inherit]").textContent');
    assert.equal(label, 'Wie die Kategorie „Mail“: nur in outlook.exe');
    await kit.choose(app, '#e-cat', '');
    assert.equal(await app.driver.executeScript('return document.querySelector("#e-winmode option[value=inherit]").textContent'), 'Wie die Kategorie: überall');

    await kit.choose(app, '#e-cat', 'k');
    await kit.choose(app, '#e-winmode', 'own');
    await kit.click(app, '[data-xadd="e"]');
    await kit.typeInto(app, '[data-x="e.0"] [data-xf="exe"]', '  word.exe ');
    await kit.chooseWithInput(app, '[data-x="e.0"] [data-xf="titleMode"]', 'contains');
    // The field stands at the bottom edge of the editor pane: bring it into view first.
    await kit.focusOn(app, '[data-x="e.0"] [data-xf="title"]');
    await kit.typeInto(app, '[data-x="e.0"] [data-xf="title"]', ' Brief ');
    await kit.click(app, '[data-xadd="e"]');
    assert.equal(await value(app, '[data-x="e.0"] [data-xf="exe"]'), '  word.exe ', 'adding a rule keeps the typed one');
    assert.equal(kit.readData(app).snippets[0].winMode, undefined, 'only saving stores the scope');
    await kit.click(app, '#save');
    await kit.waitForToast(app, 'Gespeichert');
    let saved = (await kit.waitForData(app, (d) => d.snippets[0].winMode === 'own', 'own windows stored')).snippets[0];
    assert.deepEqual(saved.windows, [{ exe: 'word.exe', cls: '', title: ' Brief ', titleMode: 'contains' }], 'the empty rule is not stored');
    await kit.waitFor(() => kit.readEngine(app).includes('@snipwin\tabc\tword.exe'), 'the window line in engine.tsv');

    await kit.click(app, row('a'));
    await kit.choose(app, '#e-winmode', 'any');
    await kit.click(app, '#save');
    saved = (await kit.waitForData(app, (d) => d.snippets[0].winMode === 'any', '"Überall" stored')).snippets[0];
    assert.equal('windows' in saved, false);

    await kit.click(app, row('a'));
    await kit.choose(app, '#e-winmode', 'inherit');
    await kit.click(app, '#save');
    saved = (await kit.waitForData(app, (d) => !('winMode' in d.snippets[0]), 'the category\'s windows again')).snippets[0];
    assert.equal('windows' in saved, false);
  });
});

test('the search redraws the list while the field keeps the focus and the caret', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(filledDoc(), async (app) => {
    await kit.goTo(app, 'text');
    await kit.press(app, Key.CONTROL, 'f');
    assert.deepEqual(await kit.focused(app, 'id'), ['flt']);
    await (await kit.css(app, '#flt')).sendKeys('grü');
    assert.deepEqual(await shownRows(app), ['mfg', 'sig']);
    // Back into the middle of the text: the next key lands at the caret.
    await kit.press(app, Key.ARROW_LEFT);
    await kit.press(app, Key.ARROW_LEFT);
    await (await kit.css(app, '#flt')).sendKeys('x');
    assert.equal(await value(app, '#flt'), 'gxrü');
    assert.deepEqual(await kit.focused(app, 'id'), ['flt']);
    assert.equal(await app.driver.executeScript('return document.getElementById("flt").selectionStart'), 2);
    assert.equal(await kit.text(app, '#sn-list'), 'Keine Treffer.');
    // The end of a trigger and the start of its text find it.
    await kit.typeInto(app, '#flt', 'gadr');
    assert.deepEqual(await shownRows(app), []);
    await kit.typeInto(app, '#flt', 'drhaupt');
    assert.deepEqual(await shownRows(app), ['adr']);
    await kit.press(app, Key.ESCAPE);
    assert.equal(await value(app, '#flt'), '');
    assert.equal((await shownRows(app)).length, 5);
  });
});

test('Alt+↓ on a row: sortOrder 0..n-1, one shared stamp on the rows that moved', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(filledDoc(), async (app) => {
    await kit.goTo(app, 'text');
    assert.ok(await kit.focusOn(app, `${row('adr')} [data-mode]`));
    await kit.press(app, Key.ALT, Key.ARROW_DOWN);
    const doc = await kit.waitForData(app, (d) => byId(d.snippets).adr.sortOrder === 2, 'adr one down');
    const s = byId(doc.snippets);
    assert.deepEqual(['mfg', 'tel', 'adr', 'sig', 'dat'].map((id) => s[id].sortOrder), [0, 1, 2, 3, 4]);
    const stamp = s.adr.updatedAt;
    assert.notEqual(stamp, T0);
    for (const id of ['mfg', 'tel', 'sig', 'dat']) assert.equal(s[id].updatedAt, stamp, id);
    assert.deepEqual(await shownRows(app), ['mfg', 'tel', 'adr', 'sig', 'dat']);
    assert.deepEqual(await kit.focused(app, 'data-mode'), ['adr'], 'the focus stays on the moved row');
    await kit.press(app, Key.ALT, Key.ARROW_DOWN);
    const again = byId((await kit.waitForData(app, (d) => byId(d.snippets).adr.sortOrder === 3, 'adr two down')).snippets);
    assert.equal(again.mfg.updatedAt, stamp, 'rows that kept their number keep their stamp');
    assert.notEqual(again.sig.updatedAt, stamp);
    assert.equal(again.sig.updatedAt, again.adr.updatedAt);

    // Sorted by a column, the rows are neither draggable nor moved by keys.
    await kit.click(app, '[data-snipsort="trigger"]');
    assert.equal(await app.driver.executeScript('return document.querySelectorAll("#sn-rows [draggable]").length'), 0);
    assert.deepEqual(await shownRows(app), ['adr', 'heute', 'mfg', 'sig', 'tel'].map((t) => ({ heute: 'dat' })[t] || t));
  });
});

test('a row\'s toggles store at once; the draft\'s switch is off and cannot be used', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(filledDoc(), async (app) => {
    await kit.goTo(app, 'text');
    await kit.click(app, row('adr'));
    await kit.click(app, `${row('adr')} [data-mode]`);
    let doc = await kit.waitForData(app, (d) => byId(d.snippets).adr.mode === 'instant', 'adr instant');
    assert.equal(await app.driver.executeScript('return document.getElementById("e-mode").getAttribute("aria-pressed")'), 'true', 'the editor follows');
    await kit.click(app, `${row('tel')} .switch`);
    doc = await kit.waitForData(app, (d) => byId(d.snippets).tel.enabled === false, 'tel off');
    assert.notEqual(byId(doc.snippets).tel.updatedAt, T0);
    assert.equal(await app.driver.executeScript('return document.querySelector(arguments[0]).classList.contains("off")', row('tel')), true);
    await kit.click(app, '#new');
    assert.deepEqual(await app.driver.executeScript('const i = document.querySelector(".sn-row.draft [data-son]"); return [i.checked, i.disabled]'), [false, true]);
  });
});

test('placeholders toggle with their notices; a placeholder shortcut beats Ctrl+F; the encryption switch on and off again saves plain', { timeout: kit.TEST_MS }, async () => {
  const doc = kit.fixtureDoc({
    snippets: [kit.snippet({ id: 'a', trigger: 'abc', text: 'Hallo' })],
    hotkeys: [kit.hotkey({ id: 'h', action: 'datum', keys: '^f' })],
  });
  await kit.withDoc(doc, async (app) => {
    await kit.goTo(app, 'text');
    await kit.click(app, row('a'));
    await kit.click(app, '[data-ph-action="datum"]');
    await kit.waitForToast(app, 'Datum gesetzt');
    assert.equal(await value(app, '#e-text'), '{datum}Hallo', 'at the caret, which starts at the beginning');
    await kit.press(app, Key.CONTROL, 'f');
    await kit.waitForToast(app, 'Datum entfernt');
    assert.equal(await value(app, '#e-text'), 'Hallo');
    assert.deepEqual(await kit.focused(app, 'id'), ['e-text'], 'the search did not take the focus');
    for (const on of [true, false]) {
      await kit.click(app, '#e-enc');
      assert.equal(await app.driver.executeScript('return document.getElementById("e-enc").checked'), on);
      assert.equal(await kit.shown(app, '#e-askrow'), on, 'the ask row follows the switch');
    }
    await kit.click(app, '#save');
    const saved = (await kit.waitForData(app, (d) => d.snippets[0].updatedAt !== T0, 'saved')).snippets[0];
    assert.equal(saved.encrypted, undefined);
    assert.equal(saved.text, 'Hallo');
  });
});

test('a second Ctrl+S while a master-password question is open starts no second save and keeps the question', { timeout: kit.TEST_MS }, async () => {
  // Asked once per session: nothing needs the keyring.
  const doc = kit.fixtureDoc({ snippets: [kit.snippet({ id: 'a', trigger: 'pin', text: 'Geheimzahl 4711' })], settings: { security: { mode: 'session', minutes: 0 } } });
  await kit.withDoc(doc, async (app) => {
    const stored = () => kit.readData(app).snippets[0];
    const title = () => kit.text(app, '#x-h');
    await kit.goTo(app, 'text');
    await kit.click(app, row('a'));
    await kit.click(app, '#e-enc');
    await kit.press(app, Key.CONTROL, 's');
    await kit.waitFor(() => kit.shown(app, '#xov #cr-pw'), 'the question for a new master password');
    await kit.typeInto(app, '#cr-pw', 'geheim1');
    // Each step: the open question, a second Ctrl+S, then what must still hold.
    const steps = [
      { question: 'Master-Passwort festlegen', kept: '#cr-pw', value: 'geheim1' },
      { question: 'Wiederherstellungsschlüssel', kept: '#cr-key' },
    ];
    for (const step of steps) {
      if (step.question === 'Wiederherstellungsschlüssel') {
        await kit.typeInto(app, '#cr-pw2', 'geheim1');
        await kit.press(app, Key.ENTER);
        await kit.waitFor(async () => (await title()) === step.question, 'the recovery key');
      }
      assert.equal(await title(), step.question);
      await kit.press(app, Key.CONTROL, 's');
      await kit.sleep(1500);
      assert.equal(await title(), step.question, 'the question stays');
      assert.equal(await kit.shown(app, step.kept), true, step.question);
      if (step.value) assert.equal(await value(app, step.kept), step.value, 'the typed answer stays');
      assert.equal(await kit.shown(app, '#e-trig'), true, `the editor is still open (${step.question})`);
      assert.deepEqual([stored().text, stored().encrypted], ['Geheimzahl 4711', undefined], `nothing saved yet (${step.question})`);
    }
    await kit.click(app, '#cr-saved');
    await kit.click(app, '#x-go');
    await kit.waitForToast(app, 'Gespeichert');
    const saved = (await kit.waitForData(app, (d) => d.snippets[0].encrypted === true, 'the sealed snippet')).snippets[0];
    assert.equal(saved.text, '');
    assert.ok(saved.enc, 'the sealed text');
    assert.ok(!JSON.stringify(kit.readData(app)).includes('Geheimzahl'), 'the text is stored sealed only');
    assert.equal(await kit.shown(app, '#xov'), false);
  });
});

test('Alt+↓ and Alt+↑ keep working in a list of 60 snippets after the moved row leaves the visible part', { timeout: kit.TEST_MS }, async () => {
  const ids = Array.from({ length: 60 }, (_, i) => 's' + String(i).padStart(2, '0'));
  const doc = kit.fixtureDoc({ snippets: ids.map((id, i) => kit.snippet({ id, trigger: id, text: 'Text ' + i, sortOrder: i })) });
  await kit.withDoc(doc, async (app) => {
    await kit.goTo(app, 'text');
    const seen = await app.driver.executeScript('const p = document.getElementById("sn-list"); return Math.floor(p.clientHeight / 52)');
    const steps = seen + 12;
    assert.ok(await kit.focusOn(app, `${row('s00')} [data-mode]`));
    const position = (d) => d.snippets.find((s) => s.id === 's00').sortOrder;
    for (let i = 1; i <= steps; i++) {
      await kit.press(app, Key.ALT, Key.ARROW_DOWN);
      await kit.waitForData(app, (d) => position(d) === i, `s00 at ${i}`);
      // The focus stays on the moved row through the list's redraw as it scrolls.
      await kit.waitFor(async () => JSON.stringify(await kit.focused(app, 'data-mode')) === '["s00"]', `focus on s00 at ${i}`);
    }
    for (let i = steps - 1; i >= steps - 3; i--) {
      await kit.press(app, Key.ALT, Key.ARROW_UP);
      await kit.waitForData(app, (d) => position(d) === i, `s00 back at ${i}`);
    }
    const inView = await app.driver.executeScript(`const p = document.getElementById('sn-list').getBoundingClientRect();
      const r = document.activeElement.closest('.sn-row').getBoundingClientRect(); return r.top >= p.top && r.bottom <= p.bottom`);
    assert.equal(inView, true, 'the moved row is in view');
    assert.deepEqual(await kit.focused(app, 'data-mode'), ['s00']);
  });
});

test('the splitter\'s arrow keys step from the stored width, kept within what can be shown', { timeout: kit.TEST_MS }, async () => {
  const doc = filledDoc();
  doc.settings.editorWidth = 2000;
  await kit.withDoc(doc, async (app) => {
    await app.driver.manage().window().setRect({ width: 1100, height: 720 });
    await kit.waitFor(() => app.driver.executeScript('return window.innerWidth === 1100'), 'window at 1100');
    await kit.goTo(app, 'text');
    const shownW = () => app.driver.executeScript('return Math.round(document.getElementById("sn-ed").getBoundingClientRect().width)');
    const stored = () => kit.readData(app).settings.editorWidth;
    const widest = await shownW();
    assert.ok(widest < 2000, 'the style sheet holds the shown width');
    assert.ok(await kit.focusOn(app, '#split'));
    // At the widest, ArrowLeft stores the widest shown width, not 40 more.
    await kit.press(app, Key.ARROW_LEFT);
    await kit.waitForData(app, (d) => d.settings.editorWidth !== 2000, 'a width stored');
    assert.ok(Math.abs(stored() - widest) <= 1, `stored ${stored()} at the widest ${widest}`);
    assert.equal(await shownW(), widest);
    // ArrowRight then narrows by 40 at once, from the stored width.
    const before = stored();
    await kit.press(app, Key.ARROW_RIGHT);
    await kit.waitForData(app, (d) => d.settings.editorWidth === before - 40, 'narrowed by 40');
    assert.equal(await shownW(), before - 40);
    // Below the narrowest shown width, a step starts from that width.
    await app.driver.actions().doubleClick(await kit.css(app, '#split')).perform();
    await kit.waitForData(app, (d) => d.settings.editorWidth === 440, 'double click sets 440');
    for (let i = 0; i < 4; i++) await kit.press(app, Key.ARROW_RIGHT);
    await kit.waitForData(app, (d) => d.settings.editorWidth === 320, 'narrowest');
    await kit.press(app, Key.ARROW_RIGHT);
    await kit.sleep(600);
    assert.equal(stored(), 320, 'no narrower than the narrowest shown width');
    await kit.press(app, Key.ARROW_LEFT);
    await kit.waitForData(app, (d) => d.settings.editorWidth === 360, 'one step wider than the narrowest');
    assert.equal(await shownW(), 360);
  });
});
