// A double click on a dialog's "Speichern" in the real program: the first
// click saves and closes the dialog, the second lands where the button was,
// on a list full of rows. It must act on nothing the closing uncovered.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const kit = require('./kit');

const { TEST_MS, fixtureDoc, hotkey, readData, waitFor, waitForData, withDoc, click, goTo, typeInto, shown, paintedShot } = kit;

// Enough rows that the list runs on under the dialog's buttons.
const ROWS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12];
const date = (n) => ({ id: 'd' + n, trigger: 'dd' + n, format: 'yyMMdd_', mode: 'instant', ask: false, enabled: true, updatedAt: kit.T0, deletedAt: null });
const ren = (n) => hotkey({ id: 'r' + n, module: 'date', action: 'rename', fn: 'prefix', format: 'yyMMdd-', enter: true, ask: false, outside: false, keys: '^!' + n });
const key = (n) => hotkey({ id: 'k' + n, module: 'google', action: 'gsearch', keys: '^+' + n });
const win = (n) => hotkey({
  id: 'w' + n, module: 'win', action: 'wswitch', keys: 'F' + n, keys2: '', prefer: 'window', tabKey: 'next', name: 'Fenster ' + n,
  target: { exe: 'prog' + n + '.exe', cls: '', title: '', titleMode: 'any', useExe: true, useCls: false },
  launch: { on: false, path: '', args: '' }, whenActive: 'next', exclude: [],
});
const step = (n) => ({ id: 'st' + n, t: 'click', sid: 'sx' + n, btn: 'l', dbl: false, pos: { anchor: 'ol', x: 0, y: 0, dpi: 96 }, afterMs: 500 });
const flow = (n) => hotkey({
  id: 'f' + n, module: 'auto', action: 'macro', keys: '^!F' + n, name: 'Ablauf ' + n, mouseBack: true, pause: 500, notify: false,
  target: { any: true }, states: [{ id: 's' + n, name: '', steps: [step(n)] }],
});

// Every dialog that closes on "Speichern": its page, how a row opens it, a
// field to change, the button, the notice, and where the change shows.
const DIALOGS = [
  { name: 'date string', page: 'dates', open: '[data-drow="d5"] .mono', field: '#d-fmt', value: 'dd.MM.yy', save: '#d-save', toast: 'Gespeichert',
    list: 'dateStrings', id: 'd5', edited: (r) => r.format === 'dd.MM.yy' },
  { name: 'rename shortcut', page: 'rename', open: '[data-dedit="r5"]', field: '#d-fmt', value: 'yyyy-MM-dd', save: '#d-save', toast: 'Gespeichert',
    list: 'hotkeys', id: 'r5', edited: (r) => r.format === 'yyyy-MM-dd' },
  { name: 'shortcut', page: 'google', open: '[data-rowedit="k5"] .hk-res', field: '#hk-window', save: '#hk-save', toast: 'Shortcut gespeichert',
    list: 'hotkeys', id: 'k5', edited: (r) => r.window === true },
  { name: 'window switch', page: 'win', open: '[data-rowedit="w5"] .hk-res', field: '#w-name', value: 'Browser', save: '#w-save', toast: 'Fenster-Wechsel gespeichert',
    list: 'hotkeys', id: 'w5', edited: (r) => r.name === 'Browser' },
  { name: 'automation', page: 'auto', open: '[data-aedit="f5"]', field: '#a-name', value: 'Ablauf neu', save: '#a-save', toast: 'Ablauf gespeichert',
    list: 'hotkeys', id: 'f5', edited: (r) => r.name === 'Ablauf neu' },
];

// What sits under a point of the page, as a user would name it: the row it
// belongs to and whether it is a control.
const UNDER = `const [x, y] = arguments;
  const el = document.elementFromPoint(x, y);
  if (!el) return null;
  const row = el.closest('[data-drow], [data-rowedit], [data-dedit], [data-aedit], tr');
  const control = el.closest('button, input, select, label, [data-drow], [data-rowedit], [data-dedit], [data-aedit]');
  return { row: row ? row.outerHTML.slice(0, 80) : '', control: !!control, overlay: !!el.closest('.overlay') };`;

const notices = (app) => app.driver.executeScript('return document.getElementById("toast").seenByTest.slice()');

const strip = (r) => { const { updatedAt, ...rest } = r; return JSON.stringify(rest); };

test('a double click on "Speichern" saves once and changes nothing the closing dialog uncovered', { timeout: TEST_MS * 3 }, async () => {
  const doc = fixtureDoc({
    dateStrings: ROWS.map(date),
    hotkeys: [...ROWS.map(ren), ...ROWS.map(key), ...ROWS.map(win), ...ROWS.map(flow)],
    settings: { autoOk: Object.fromEntries(ROWS.map((n) => ['f' + n, true])) },
  });
  await withDoc(doc, async (app) => {
    for (const d of DIALOGS) {
      await goTo(app, d.page);
      const before = readData(app);
      await click(app, d.open);
      await waitFor(() => shown(app, d.save), `${d.name}: the dialog`);
      if (d.value === undefined) await click(app, d.field); else await typeInto(app, d.field, d.value);
      const button = await app.driver.findElement({ css: d.save });
      // A tall dialog scrolls inside its box: the button is brought into sight as a user scrolls to it.
      const r = await app.driver.executeScript(`arguments[0].scrollIntoView({ block: 'nearest' });
        const b = arguments[0].getBoundingClientRect(); return [b.x + b.width / 2, b.y + b.height / 2];`, button);
      // Every notice from here on is written down: the save's own one lasts
      // two seconds, less than a slow machine may take for what follows.
      await kit.recordToasts(app);
      await app.driver.actions().doubleClick(button).perform();
      await waitFor(async () => (await notices(app)).includes(d.toast), `${d.name}: the notice "${d.toast}"`);
      await paintedShot(app, `double-click-${d.page}.png`);
      assert.equal(await app.driver.executeScript('return !!document.querySelector(".overlay:not([hidden])")'), false, `${d.name}: no dialog opened by the second click`);
      const under = await app.driver.executeScript(UNDER, r[0], r[1]);
      // The test means something only where a row's control sits under the button.
      assert.ok(under && under.control && under.row, `${d.name}: a row's control lies under "Speichern" at ${r} (${JSON.stringify(under)})`);
      const after = await waitForData(app, (x) => d.edited(x[d.list].find((e) => e.id === d.id)), `${d.name}: saved`);
      for (const rec of before[d.list]) {
        if (rec.id === d.id) continue;
        const now = after[d.list].find((e) => e.id === rec.id);
        assert.equal(strip(now), strip(rec), `${d.name}: ${rec.id} untouched`);
      }
      assert.deepEqual(await notices(app), [d.toast], `${d.name}: only the save's notice`);
    }
  });
});
