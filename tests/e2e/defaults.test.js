// Default entries in the real program: a first start fills the document once,
// a restart adds nothing, and what the user deleted stays deleted.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { TEST_MS, MARKERS, readData, readEngine, waitFor, waitForData, withDoc, click, goTo, sleep } = require('./kit');
const { withApp } = require('./harness');

const live = (list) => (list || []).filter((r) => !r.deletedAt);
const unchanged = (r) => !!r.seed && r.seed === r.updatedAt && !r.deletedAt;
const ofModule = (d, m) => live(d.hotkeys).filter((h) => (h.module || 'text') === m);
const allMarkers = (d) => Object.keys(MARKERS).every((k) => d.settings[k] === true);
// Everything the defaults consist of, by seed key.
const seedKeys = (d) => ['hotkeys', 'dateStrings', 'snippets', 'categories'].flatMap((k) => live(d[k]).map((r) => r.seedKey)).sort();

async function firstStart() {
  let doc = null;
  await withApp([], async (app) => {
    doc = await waitForData(app, (d) => allMarkers(d), 'every marker set');
    await waitFor(() => readEngine(app).includes('@ctxmenu'), 'menus in engine.tsv');
    await sleep(500);
    doc = readData(app);
  });
  return doc;
}

test('a first start creates exactly the default entries, and a restart adds nothing', { timeout: TEST_MS }, async () => {
  const doc = await firstStart();
  assert.ok(allMarkers(doc));
  assert.deepEqual(ofModule(doc, 'text').map((h) => [h.action, h.keys]),
    [['add', '^!p'], ['center', '^!o'], ['search', '^o'], ['cursor', '^e'], ['clipboard', '^f']]);
  assert.deepEqual(ofModule(doc, 'google').map((h) => h.seedKey), ['g:gsearch', 'g:gmaps', 'g:gtranslate:de-en', 'g:gtranslate:en-de',
    'g:claude', 'g:chatgpt', 'g:perplexity', 'g:youtube', 'g:wikipedia', 'g:deepl']);
  const win = ofModule(doc, 'win');
  assert.deepEqual(win.map((h) => [h.action, h.keys, h.enabled]),
    [['wswitch', 'F8', true], ['wswitch', 'F6', true], ['wtop', '^!Space', true], ['wext', 'F1', false]]);
  for (const h of win.filter((x) => x.action === 'wswitch')) assert.equal(typeof doc.settings.launchOk[h.id], 'string', `${h.name} approved`);
  assert.deepEqual(live(doc.dateStrings).map((x) => x.trigger), ['ddd', 'ddi', 'ddl', 'ddh', 'dß']);
  assert.deepEqual(ofModule(doc, 'date').map((h) => h.keys), ['^d', '^+d', '^i', '^!i', '^+i', 'F12', '^ß']);
  assert.deepEqual(live(doc.snippets).map((s) => s.trigger), ['vqx', 'hhw', 'xx', 'cc']);
  assert.deepEqual(live(doc.categories).map((c) => c.name), ['Default', 'Office', 'Coding', 'Example List']);
  assert.equal(live(doc.hotkeys).length, 5 + 10 + 4 + 7);
  for (const k of ['hotkeys', 'dateStrings', 'snippets', 'categories']) {
    for (const r of doc[k]) assert.ok(unchanged(r), `${k} ${r.seedKey} is an unchanged default`);
  }
  const [explorer, everywhere] = doc.settings.ctxMenus;
  assert.deepEqual([explorer.name, explorer.items.length, everywhere.name, everywhere.items.length], ['Explorer', 7, 'Überall', 5]);
  // The default menus lose against menus an account already holds.
  assert.equal(doc.settings._st.ctxMenus.t, '1970-01-01T00:00:00.000Z');

  await withDoc(doc, async (app) => {
    await goTo(app, 'ctx');
    await sleep(800);
    const again = readData(app);
    assert.deepEqual(seedKeys(again), seedKeys(doc));
    assert.deepEqual(again.settings.ctxMenus.map((m) => m.id), doc.settings.ctxMenus.map((m) => m.id));
    assert.equal(await app.driver.executeScript('return document.querySelectorAll("[data-cm]").length'), 2);
  });
});

test('deleted defaults do not come back at the next start', { timeout: TEST_MS }, async () => {
  const doc = await firstStart();
  const ids = new Set(doc.hotkeys.map((h) => h.id));
  let left = null;
  await withDoc(doc, async (app) => {
    // The user deletes every Google shortcut and one context menu.
    await goTo(app, 'google');
    for (const h of ofModule(doc, 'google')) await click(app, `[data-hkdel="${h.id}"]`);
    await goTo(app, 'ctx');
    await click(app, `[data-cm-del="${doc.settings.ctxMenus[1].id}"]`);
    left = await waitForData(app, (d) => ofModule(d, 'google').length === 0 && d.settings.ctxMenus.length === 1, 'deletions saved');
  });
  // The next start begins from what the user left.
  await withDoc(left, async (app) => {
    await sleep(800);
    const after = readData(app);
    assert.equal(ofModule(after, 'google').length, 0);
    assert.equal(after.settings.ctxMenus.length, 1);
    assert.ok(after.hotkeys.every((h) => ids.has(h.id)), 'no new shortcut');
  });
});
