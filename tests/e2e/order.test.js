// Reordering in the real program: the sidebar's modules and the rows of the
// shortcut tables, by Alt+arrow keys and by dragging; data.json tells.
// Drags dispatch the drag's DOM events (see kit.js: WebKitGTK's WebDriver
// cannot carry a native drag).
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const kit = require('./kit');

const { Key, T0 } = kit;
const DEFAULT_MODULES = ['google', 'win', 'auto', 'ctx', 'date', 'text'];
const mod = (mid) => `.nav-mod[data-mod="${mid}"]`;

const order = (doc) => doc.settings.moduleOrder;
const sameList = (want) => (doc) => JSON.stringify(order(doc)) === JSON.stringify(want);

test('Alt+arrow keys in a module block move it and store the complete order', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(kit.fixtureDoc(), async (app) => {
    // The top module goes no higher; the same block then moves down.
    assert.ok(await kit.focusOn(app, '[data-go="google"]'));
    await kit.press(app, Key.ALT, Key.ARROW_UP);
    await kit.press(app, Key.ALT, Key.ARROW_DOWN);
    await kit.waitForData(app, sameList(['win', 'google', 'auto', 'ctx', 'date', 'text']), 'google one down');
    assert.deepEqual(await kit.focused(app, 'data-go'), ['google'], 'focus stays on the moved module');

    // In a group the focus may sit on any page button; it returns to the first.
    assert.ok(await kit.focusOn(app, '[data-go="keys"]'));
    await kit.press(app, Key.ALT, Key.ARROW_UP);
    await kit.waitForData(app, sameList(['win', 'google', 'auto', 'ctx', 'text', 'date']), 'text group one up');
    assert.deepEqual(await kit.focused(app, 'data-go'), ['text']);
    const shown = await app.driver.executeScript('return [...document.querySelectorAll("#nav-modules [data-mod]")].map(e => e.getAttribute("data-mod"))');
    assert.deepEqual(shown, ['win', 'google', 'auto', 'ctx', 'text', 'date'], 'the sidebar is redrawn in the new order');
  });
});

test('dragging ctx onto the top block stores all six modules', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(kit.fixtureDoc(), async (app) => {
    assert.equal(kit.readData(app).settings.moduleOrder, undefined);
    assert.equal(await kit.dragOver(app, mod('ctx'), mod('ctx')), false, 'a block does not accept itself');
    assert.equal(await kit.dragOver(app, mod('ctx'), mod('google'), { after: false }), true);
    const marks = await app.driver.executeScript(`return {
      dragging: [...document.querySelectorAll('.dragging')].map(e => e.getAttribute('data-mod')),
      lines: [...document.querySelectorAll('.drop-before, .drop-after')].map(e => e.getAttribute('data-mod') + ' ' + e.className),
      line: getComputedStyle(document.querySelector('.drop-before'), '::after').height }`);
    assert.deepEqual(marks.dragging, ['ctx']);
    assert.deepEqual(marks.lines, ['google nav-mod drop-before'], 'one line, above the block');
    assert.equal(marks.line, '3px');
    kit.shot('order-drag-module.png');
    // Past the middle the line moves below.
    await kit.dragSteps(app, mod('ctx'), mod('win'), { after: true }, ['over']);
    const lines = await app.driver.executeScript(`return [...document.querySelectorAll('.drop-before, .drop-after')].map(e => e.getAttribute('data-mod') + ' ' + e.className)`);
    assert.deepEqual(lines, ['win nav-mod drop-after']);

    await kit.dropOn(app, mod('ctx'), mod('google'), { after: false });
    const doc = await kit.waitForData(app, (d) => Array.isArray(order(d)), 'moduleOrder stored');
    assert.deepEqual(order(doc), ['ctx', ...DEFAULT_MODULES.filter((m) => m !== 'ctx')]);
    const left = await app.driver.executeScript('return document.querySelectorAll(".dragging, .drop-before, .drop-after").length');
    assert.equal(left, 0, 'the drop clears every mark');

    // Below the middle of a block means after it.
    await kit.dragOnto(app, mod('google'), mod('text'), { after: true });
    await kit.waitForData(app, sameList(['ctx', 'win', 'auto', 'date', 'text', 'google']), 'google dropped after text');
  });
});

// A rearranged Google group (sortOrder 0..3) and one shortcut added after it.
const G = ['g1', 'g2', 'g3', 'g4', 'g5'];
function googleDoc() {
  const actions = ['gsearch', 'gmaps', 'claude', 'chatgpt', 'websearch'];
  return kit.fixtureDoc({
    hotkeys: G.map((id, i) => kit.hotkey({
      id, module: 'google', action: actions[i], keys: `^!${i + 1}`,
      ...(id === 'g5' ? { name: 'Eigene', url: 'https://example.org/?q=%s' } : { sortOrder: i }),
    })),
  });
}
const row = (group, id) => `tr[data-rg="${group}"][data-rid="${id}"]`;
const byId = (doc) => Object.fromEntries(doc.hotkeys.map((h) => [h.id, h]));
const sortOrders = (doc, ids) => ids.map((id) => byId(doc)[id].sortOrder);

test('Alt+arrow keys on Google rows: numbers 0..n-1, one new stamp on the rows whose number changed', { timeout: kit.TEST_MS }, async () => {
  await kit.withDoc(googleDoc(), async (app) => {
    await kit.goTo(app, 'google');
    const shown = await app.driver.executeScript('return [...document.querySelectorAll("tr[data-rg=google]")].map(e => e.getAttribute("data-rid"))');
    assert.deepEqual(shown, G);

    // The first row goes no higher; the press is not passed on either.
    assert.ok(await kit.focusOn(app, `${row('google', 'g1')} button`));
    await kit.press(app, Key.ALT, Key.ARROW_UP);
    assert.ok(await kit.focusOn(app, `${row('google', 'g2')} button`));
    await kit.press(app, Key.ALT, Key.ARROW_DOWN);
    const doc = await kit.waitForData(app, (d) => byId(d).g2.sortOrder === 2, 'g2 one down');
    const h = byId(doc);
    assert.deepEqual(sortOrders(doc, ['g1', 'g3', 'g2', 'g4', 'g5']), [0, 1, 2, 3, 4]);
    const stamp = h.g2.updatedAt;
    assert.notEqual(stamp, T0);
    // g5 had no number before and has one now: it counts as changed too.
    for (const id of ['g3', 'g5']) assert.equal(h[id].updatedAt, stamp, id);
    for (const id of ['g1', 'g4']) assert.equal(h[id].updatedAt, T0, id);
    assert.deepEqual(await kit.focused(app, 'data-hkedit'), ['g2'], 'focus on the first button of the moved row');

    // The focus stays on the row: pressing again moves it on.
    await kit.press(app, Key.ALT, Key.ARROW_DOWN);
    const again = await kit.waitForData(app, (d) => byId(d).g2.sortOrder === 3, 'g2 two down');
    assert.deepEqual(sortOrders(again, ['g1', 'g3', 'g4', 'g2', 'g5']), [0, 1, 2, 3, 4]);
    assert.equal(byId(again).g1.updatedAt, T0);
    assert.equal(byId(again).g3.updatedAt, stamp);
    assert.notEqual(byId(again).g4.updatedAt, T0);
    const now = await app.driver.executeScript('return [...document.querySelectorAll("tr[data-rg=google]")].map(e => e.getAttribute("data-rid"))');
    assert.deepEqual(now, ['g1', 'g3', 'g4', 'g2', 'g5']);
  });
});

test('dragging a Google row: the dragging look, the line, the drop', { timeout: kit.TEST_MS }, async () => {
  const doc = googleDoc();
  doc.hotkeys.push(kit.hotkey({ id: 't1', module: 'text', action: 'add', keys: '^!t' }));
  await kit.withDoc(doc, async (app) => {
    await kit.goTo(app, 'google');
    assert.equal(await kit.dragOver(app, row('google', 'g4'), row('google', 'g4')), false, 'the row itself accepts nothing');
    assert.equal(await kit.dragOver(app, row('google', 'g4'), row('google', 'g1'), { after: true }), true);
    const marks = await app.driver.executeScript(`return {
      dragging: [...document.querySelectorAll('.dragging')].map(e => e.getAttribute('data-rid')),
      opacity: getComputedStyle(document.querySelector('.dragging')).opacity,
      lines: [...document.querySelectorAll('.drop-before, .drop-after')].map(e => e.getAttribute('data-rid') + ' ' + e.className),
      cell: getComputedStyle(document.querySelector('.drop-after > td')).boxShadow }`);
    assert.deepEqual(marks.dragging, ['g4']);
    assert.equal(marks.opacity, '0.4');
    assert.deepEqual(marks.lines, ['g1 hk-row drop-after']);
    assert.match(marks.cell, /inset/);
    assert.match(marks.cell, /-3px/);
    kit.shot('order-drag-row.png');

    await kit.dropOn(app, row('google', 'g4'), row('google', 'g1'), { after: true });
    const after = await kit.waitForData(app, (d) => byId(d).g4.sortOrder === 1, 'g4 after g1');
    assert.deepEqual(sortOrders(after, ['g1', 'g4', 'g2', 'g3', 'g5']), [0, 1, 2, 3, 4]);
    assert.equal(byId(after).t1.sortOrder, undefined, 'other groups stay as they were');

  });
});

test('Alt+ArrowUp while a row key box captures records the keys and moves nothing', { timeout: kit.TEST_MS }, async () => {
  const doc = kit.fixtureDoc({
    hotkeys: ['t1', 't2', 't3'].map((id, i) => kit.hotkey({ id, module: 'text', action: ['add', 'search', 'paste'][i], keys: `^!${i + 1}`, sortOrder: i })),
  });
  await kit.withDoc(doc, async (app) => {
    await kit.goTo(app, 'keys');
    await kit.click(app, '[data-rec="t2"]');
    await kit.waitFor(async () => (await kit.text(app, '[data-rec="t2"]')) === 'Tasten drücken …', 'capturing');
    await kit.press(app, Key.ALT, Key.ARROW_UP);
    const saved = await kit.waitForData(app, (d) => byId(d).t2.keys === '!Up', 'keys recorded');
    // A move would have been saved in the same press; give it time to show.
    await kit.sleep(800);
    const later = kit.readData(app);
    for (const d of [saved, later]) {
      assert.deepEqual(sortOrders(d, ['t1', 't2', 't3']), [0, 1, 2]);
      assert.equal(byId(d).t1.updatedAt, T0);
    }
    const shown = await app.driver.executeScript('return [...document.querySelectorAll("tr[data-rg=text]")].map(e => e.getAttribute("data-rid"))');
    assert.deepEqual(shown, ['t1', 't2', 't3']);
  });
});
