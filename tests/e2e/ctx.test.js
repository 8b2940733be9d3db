// The context-menu editor in the real program: menus, entries of every kind,
// the trigger, the windows of a menu and what reaches engine.tsv.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  TEST_MS, T0, fixtureDoc, hotkey, readEngine, waitFor, waitForData, withDoc, click, goTo, typeInto, waitForToast, text,
  shot, showTheme, choose, shown, dragOnto, sleep,
} = require('./kit');

const menusOf = (d) => d.settings.ctxMenus || [];
const attr = (app, selector, name) => app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.getAttribute(arguments[1]) : null', selector, name);
const texts = (app, selector) => app.driver.executeScript('return [...document.querySelectorAll(arguments[0])].map(e => e.textContent)', selector);
// The value of the option of `selector` whose text is `label`.
const optionFor = (app, selector, label) => app.driver.executeScript(
  'const o = [...document.querySelectorAll(arguments[0] + " option")].find(x => x.textContent === arguments[1]); return o ? o.value : null', selector, label);
// Chooses by the option's text; the list may be gone after the choice redraws the page.
async function chooseText(app, selector, label) {
  const value = await optionFor(app, selector, label);
  assert.ok(value, `option "${label}" in ${selector}`);
  await app.driver.executeScript(`const s = document.querySelector(arguments[0]); s.value = arguments[1];
    s.dispatchEvent(new Event('change', { bubbles: true }));`, selector, value);
}
const disabled = (app, selector) => app.driver.executeScript('return document.querySelector(arguments[0]).disabled', selector);

const sources = {
  hotkeys: [
    hotkey({ id: 'r1', module: 'date', action: 'rename', keys: '^d', fn: 'prefix', format: "'Tag'", enter: true, ask: false, outside: false }),
    hotkey({ id: 'g1', module: 'google', action: 'gsearch', keys: '^!g' }),
  ],
  dateStrings: [{ id: 'd1', trigger: 'ddx', format: "'heute'", mode: 'instant', ask: false, enabled: true, updatedAt: T0, deletedAt: null }],
  snippets: [
    { id: 's1', trigger: 'mfg', text: 'Mit freundlichen Grüßen', categoryId: null, mode: 'confirm', enabled: true, updatedAt: T0, deletedAt: null },
    { id: 's2', trigger: 'alt', text: 'weg', categoryId: null, mode: 'confirm', enabled: true, updatedAt: T0, deletedAt: T0 },
  ],
};

test('a new menu gets entries of every kind, and they reach the engine', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc({ ...sources, settings: { ctxMenus: [] } }), async (app) => {
    await goTo(app, 'ctx');
    assert.equal(await text(app, '.ctx-empty'), 'Noch kein Menü. Mit „Menü hinzufügen“ legst du das erste an.');
    await click(app, '#ctx-add');
    let d = await waitForData(app, (x) => menusOf(x).length === 1, 'menu added');
    const id = menusOf(d)[0].id;
    assert.deepEqual(menusOf(d)[0], { id, name: 'Neues Menü', enabled: true, rules: [], items: [] });
    const card = `[data-cm="${id}"]`;
    assert.equal(await text(app, `${card} .ctx-note`), 'Keine Fenster gewählt: Das Menü erscheint überall, wo kein Menü mit passendem Fenster gefunden wird.');
    assert.deepEqual(await texts(app, `${card} .ctx-note`), ['Keine Fenster gewählt: Das Menü erscheint überall, wo kein Menü mit passendem Fenster gefunden wird.', 'Noch keine Einträge.']);
    await typeInto(app, `${card} [data-cm-name]`, 'Mein Menü');
    await waitForData(app, (x) => menusOf(x)[0].name === 'Mein Menü', 'name saved after typing');

    // The add list: groups in their order, snippets only through their own list.
    const groups = await app.driver.executeScript('return [...document.querySelectorAll(arguments[0] + " optgroup")].map(g => g.label)', `${card} [data-cm-add]`);
    assert.deepEqual(groups, ['Datum', 'Umbenennen', 'Google & Web', 'Sonstiges']);
    await chooseText(app, `${card} [data-cm-add]`, 'Datum: heute (ddx)');
    await chooseText(app, `${card} [data-cm-add]`, 'Google-Suche');
    await chooseText(app, `${card} [data-cm-add]`, 'Umbenennen: Datum vor den Namen setzen (Tag)');
    await chooseText(app, `${card} [data-cm-add]`, 'Trennlinie');
    await chooseText(app, `${card} [data-cm-add]`, 'Eigener Text …');
    assert.equal(await shown(app, `${card} [data-cm-snip]`), false);
    await chooseText(app, `${card} [data-cm-add]`, 'Textbaustein …');
    assert.deepEqual(await texts(app, `${card} [data-cm-snip] option`), ['Textbaustein wählen …', 'mfg – Mit freundlichen Grüßen']);
    await chooseText(app, `${card} [data-cm-snip]`, 'mfg – Mit freundlichen Grüßen');
    assert.equal(await shown(app, `${card} [data-cm-snip]`), false, 'the snippet list closes');

    d = await waitForData(app, (x) => menusOf(x)[0].items.length === 6, 'six entries');
    const items = menusOf(d)[0].items;
    assert.deepEqual(items.map((it) => [it.kind, it.src, it.ref, it.label, !!it.needsText]), [
      ['ref', 'date', 'd1', 'Datum: heute (ddx)', false],
      ['ref', 'hotkey', 'g1', 'Google-Suche', true],
      ['ref', 'hotkey', 'r1', 'Umbenennen: Datum vor den Namen setzen (Tag)', false],
      ['sep', undefined, undefined, undefined, false],
      ['text', undefined, undefined, 'Text', false],
      ['ref', 'snippet', 's1', 'mfg – Mit freundlichen Grüßen', false],
    ]);
    assert.deepEqual(await texts(app, `${card} .ctx-kind`), ['Datum', 'Funktion', 'Funktion', 'Text', 'Baustein']);
    assert.equal(await text(app, `${card} .ctx-sep`), '── Trennlinie ──');

    const textItem = items[4].id;
    await typeInto(app, `[data-ci-text="${textItem}"]`, 'Hallo Welt');
    await typeInto(app, `[data-ci-label="${textItem}"]`, 'Gruß');
    // A typed label of a reference stays its own.
    await typeInto(app, `[data-ci-label="${items[0].id}"]`, 'Heute');
    d = await waitForData(app, (x) => menusOf(x)[0].items[4].text === 'Hallo Welt' && menusOf(x)[0].items[0].label === 'Heute', 'typed texts saved');
    assert.equal(menusOf(d)[0].items[0].custom, true);
    assert.equal(menusOf(d)[0].items[4].label, 'Gruß');

    const engine = await waitFor(() => { const e = readEngine(app); return e.includes('@ctxitem\t' + id + '\tGruß\t@text\tHallo Welt') ? e : null; }, 'menu in engine.tsv');
    const part = engine.slice(engine.indexOf('@ctxkey'));
    const lines = part.split('\n').filter(Boolean).map((l) => l.split('\t'));
    assert.deepEqual(lines.map((f) => f.slice(0, 3).join('|')), [
      '@ctxkey|^RButton', `@ctxmenu|${id}|Mein Menü`, `@ctxitem|${id}|Heute`, `@ctxitem|${id}|Google-Suche`, `@ctxsel|${id}`,
      `@ctxitem|${id}|Umbenennen: Datum vor den Namen setzen (Tag)`, `@ctxitem|${id}|`, `@ctxitem|${id}|Gruß`,
      `@ctxitem|${id}|mfg – Mit freundlichen Grüßen`,
    ]);
    // Each entry carries the line its source has in the engine file.
    assert.deepEqual([2, 3, 5, 6, 7].map((i) => lines[i][3]), ['@datestr', '@hotkey', '@ren', '@sep', '@text']);
    assert.ok(lines[8].includes('mfg'));

    // Switching an entry off leaves it out of the engine's menu.
    await click(app, `[data-ci-on="${items[5].id}"]`);
    await waitFor(() => !readEngine(app).includes('\tmfg – Mit'), 'switched-off entry left out');
  });
});

test('entries are reordered by dragging; switches, windows, menus moved and deleted', { timeout: TEST_MS }, async () => {
  const menus = [
    { id: 'm1', name: 'Erstes', enabled: true, rules: [], items: [
      { id: 'i1', kind: 'ref', src: 'date', ref: 'd1', seedKey: '', label: 'Datum: heute (ddx)', enabled: true },
      { id: 'i2', kind: 'text', label: 'Zwei', text: 'zwei', enabled: true },
      { id: 'i3', kind: 'ref', src: 'snippet', ref: 's2', seedKey: '', label: 'alt – weg', enabled: true },
    ] },
    { id: 'm2', name: 'Zweites', enabled: true, rules: [], items: [] },
  ];
  await withDoc(fixtureDoc({ ...sources, settings: { ctxMenus: menus } }), async (app) => {
    await goTo(app, 'ctx');
    // A reference whose snippet was deleted.
    assert.deepEqual(await texts(app, '[data-cm="m1"] .ctx-kind'), ['Datum', 'Text', 'nicht mehr vorhanden']);
    assert.match(await attr(app, '[data-ci="i3"] .ctx-kind', 'class'), /gone/);
    assert.deepEqual(await Promise.all(['[data-cm-up="m1"]', '[data-cm-down="m1"]', '[data-cm-up="m2"]', '[data-cm-down="m2"]'].map((b) => disabled(app, b))),
      [true, false, false, true]);

    await dragOnto(app, '[data-ci="i3"] .ctx-grip', '[data-ci="i1"]', { after: false });
    let d = await waitForData(app, (x) => menusOf(x)[0].items.map((it) => it.id).join() === 'i3,i1,i2', 'dragged to the top');

    await click(app, '[data-cm-on="m1"]');
    d = await waitForData(app, (x) => menusOf(x)[0].enabled === false, 'menu off');
    await click(app, '[data-ci-need="i2"]');
    await waitForData(app, (x) => menusOf(x)[0].items[2].needsText === true, '"nur bei Text" on');

    // Windows of a menu: the rule-list editor with the menu's scope.
    await click(app, '[data-xadd="k:m2"]');
    await typeInto(app, '[data-x="k:m2.0"] [data-xf="exe"]', 'notepad.exe');
    d = await waitForData(app, (x) => (menusOf(x)[1].rules[0] || {}).exe === 'notepad.exe', 'rule saved');
    await click(app, '[data-cm-down="m1"]');
    d = await waitForData(app, (x) => menusOf(x).map((m) => m.id).join() === 'm2,m1', 'menus swapped');
    assert.equal(await text(app, '[data-cm="m2"] .ctx-note'), 'Nur in diesen Fenstern. Passt keines, gilt ein Menü ohne Fenster („Überall“).');

    await click(app, '[data-ci-del="i2"]');
    await waitForData(app, (x) => menusOf(x)[1].items.length === 2, 'entry deleted');
    await click(app, '[data-cm-del="m2"]');
    await waitForToast(app, 'Menü gelöscht');
    d = await waitForData(app, (x) => menusOf(x).length === 1, 'menu deleted');
    assert.equal(menusOf(d)[0].id, 'm1');
  });
});

test('the trigger is this computer\'s and reaches the engine', { timeout: TEST_MS }, async () => {
  const menus = [{ id: 'm1', name: 'Überall', enabled: true, rules: [], items: [{ id: 'i1', kind: 'text', label: 'A', text: 'a', enabled: true }] }];
  await withDoc(fixtureDoc({ settings: { ctxMenus: menus } }), async (app) => {
    await goTo(app, 'ctx');
    assert.deepEqual(await texts(app, '#ctx-trig option'), ['Strg + Rechtsklick', 'Umschalt + Rechtsklick', 'Alt + Rechtsklick',
      'Strg + Umschalt + Rechtsklick', 'Mittlere Maustaste', 'Strg + mittlere Maustaste']);
    assert.equal(await app.driver.executeScript('return document.getElementById("ctx-trig").value'), '^RButton');
    await choose(app, '#ctx-trig', 'MButton');
    await waitForToast(app, 'Auslöser geändert');
    const d = await waitForData(app, (x) => x.settings.ctxTrigger === 'MButton', 'trigger saved');
    assert.equal(d.settings._st.ctxTrigger, undefined, 'the trigger is no synchronised setting');
    await waitFor(() => readEngine(app).includes('@ctxkey\tMButton\n'), 'trigger in engine.tsv');
  });
});

test('screenshots of the menu editor, light and dark', { timeout: TEST_MS }, async () => {
  const menus = [
    { id: 'm1', name: 'Explorer', enabled: true, rules: [{ exe: 'explorer.exe', cls: 'CabinetWClass', title: '', titleMode: 'any' }], items: [
      { id: 'i1', kind: 'ref', src: 'hotkey', ref: 'r1', seedKey: '', label: '', enabled: true },
      { id: 'i2', kind: 'sep', enabled: true },
      { id: 'i3', kind: 'ref', src: 'snippet', ref: 's2', seedKey: '', label: 'alt – weg', enabled: true },
    ] },
    { id: 'm2', name: 'Überall', enabled: true, rules: [], items: [
      { id: 'i4', kind: 'ref', src: 'date', ref: 'd1', seedKey: '', label: '', enabled: true },
      { id: 'i5', kind: 'ref', src: 'hotkey', ref: 'g1', seedKey: '', label: '', needsText: true, enabled: true },
      { id: 'i6', kind: 'text', label: 'Signatur', text: 'Viele Grüße\nAnna', enabled: false },
    ] },
  ];
  await withDoc(fixtureDoc({ ...sources, settings: { ctxMenus: menus } }), async (app) => {
    await goTo(app, 'ctx');
    // Folded hints leave room for the menus.
    await click(app, '[data-info="ctx"]');
    await click(app, '[data-info="ctx-trig"]');
    for (const theme of ['light', 'dark']) {
      await showTheme(app, theme);
      await sleep(300);
      shot(`ctx-${theme}.png`);
    }
  });
});
