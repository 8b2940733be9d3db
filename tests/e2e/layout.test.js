// Every page at the default window size and at the smallest one, light and
// dark: nothing runs off the window, column heads read whole, and names far
// longer than the page's limits are cut with an ellipsis and carry the full
// name in their tooltip. The screenshots go to build/e2e-artifacts/.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  TEST_MS, PC, fixtureDoc, hotkey, snippet, category, withDoc, css, click, goTo, waitFor, showTheme, shown, text, paintedShot,
} = require('./kit');

const SIZES = [[1100, 720], [720, 560]];
const PAGES = ['text', 'keys', 'google', 'win', 'auto', 'ctx', 'dates', 'rename', 'acc', 'set'];
// A name as an import, a sync row or a hand-edited data.json may bring it.
const LONG = 'Sehr lange Kategorie aus einem Import '.repeat(11).trim();
const OTHER_PC = 'pc-test-0000-4000-8000-000000000002';

function richDoc() {
  const flowStep = { id: 'fa', t: 'click', sid: 'fx', btn: 'l', dbl: false, pos: { anchor: 'or', x: 120, y: 64, dpi: 96, ww: 1280, wh: 800 }, afterMs: 300 };
  return fixtureDoc({
    categories: [category({ id: 'long', name: LONG, sortOrder: 0 }), category({ id: 'mail', name: 'Mail', sortOrder: 1 })],
    snippets: [
      snippet({ id: 's1', trigger: 'mfg', text: 'Mit freundlichen Grüßen\nMax Mustermann', categoryId: 'long' }),
      snippet({ id: 's2', trigger: 'adr', text: 'Musterstraße 1, 12345 Musterstadt', categoryId: 'mail', mode: 'confirm' }),
      snippet({ id: 's3', trigger: 'tel', text: '+49 30 1234567', categoryId: null, pcId: OTHER_PC }),
    ],
    dateStrings: [{ id: 'd1', trigger: 'ddd', format: 'dd.MM.yyyy', mode: 'instant', ask: false, enabled: true, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null }],
    hotkeys: [
      hotkey({ id: 'k1', module: 'text', action: 'add', keys: '^!n' }),
      hotkey({ id: 'k2', module: 'text', action: 'center', keys: '^!k' }),
      hotkey({ id: 'g1', module: 'google', action: 'gsearch', keys: '^+g' }),
      hotkey({
        id: 'w1', module: 'win', action: 'wswitch', keys: 'F8', keys2: '', prefer: 'auto', tabKey: 'next', name: LONG,
        target: { exe: 'explorer.exe', cls: '', title: '', titleMode: 'any', useExe: true, useCls: false },
        launch: { on: false, path: '', args: '' }, whenActive: 'next', exclude: [],
      }),
      hotkey({ id: 'r1', module: 'date', action: 'rename', keys: '^d', fn: 'prefix', format: 'yyMMdd-', enter: true, ask: false, outside: false }),
      hotkey({
        id: 'f1', module: 'auto', action: 'macro', keys: '^!1', name: LONG, mouseBack: true, pause: 500, notify: false,
        target: { any: false, exe: 'AcroRd32.exe', cls: '', title: '', titleMode: 'any' },
        states: [{ id: 'st', name: '', steps: [flowStep] }],
      }),
    ],
    settings: {
      pcs: { [PC]: { name: 'Testplatz', color: '#4DA3FF' }, [OTHER_PC]: { name: LONG, color: '#E5A00D' } },
      ctxMenus: [{ id: 'm1', name: LONG, enabled: true, rules: [{ exe: 'outlook.exe', cls: '', title: '', titleMode: 'any' }],
        items: [{ id: 'i1', kind: 'text', label: LONG, text: 'Gruß', enabled: true }] }],
    },
  });
}

// What does not read whole on the shown page: elements that run off the
// window, column heads that are cut, and cut names without the full name
// in their tooltip.
const PROBLEMS = `
  const out = [];
  const width = window.innerWidth;
  const describe = (e) => e.tagName.toLowerCase() + (e.id ? '#' + e.id : '') + (e.className && typeof e.className === 'string' ? '.' + e.className.trim().split(/\\s+/).join('.') : '');
  const visible = (e) => !e.closest('[hidden]') && e.getClientRects().length > 0;
  for (const e of document.querySelectorAll('.app *')) {
    if (!visible(e)) continue;
    const r = e.getBoundingClientRect();
    if (r.width > 0 && r.right > width + 1) out.push('off the window: ' + describe(e) + ' right ' + Math.round(r.right));
  }
  for (const pane of document.querySelectorAll('.app .scroll')) {
    if (!visible(pane)) continue;
    const right = pane.getBoundingClientRect().left + pane.clientLeft + pane.clientWidth - parseFloat(getComputedStyle(pane).paddingRight);
    for (const e of pane.children) {
      if (visible(e) && e.getBoundingClientRect().right > right + 1) out.push('wider than its page: ' + describe(e));
    }
  }
  for (const e of document.querySelectorAll('.app th, .app .sn-sort, .app .sn-hl')) {
    if (visible(e) && e.scrollWidth > e.clientWidth + 1) out.push('cut head: ' + describe(e) + ' "' + e.textContent + '"');
  }
  for (const e of document.querySelectorAll('.app *')) {
    if (!visible(e) || e.children.length || !e.textContent.trim()) continue;
    if (e.scrollWidth <= e.clientWidth + 1) continue;
    // A cut name shows itself whole in its tooltip; a text's preview line is cut by design.
    if (e.classList.contains('cut') || e.classList.contains('sn-text')) continue;
    const tip = e.closest('[data-tip], [title]');
    const text = tip ? (tip.getAttribute('data-tip') || tip.getAttribute('title') || '') : '';
    if (!text.includes(e.textContent.trim())) out.push('cut without its tooltip: ' + describe(e) + ' "' + e.textContent.slice(0, 40) + '"');
  }
  return [...new Set(out)];`;

test('every page reads whole at 1100×720 and 720×560, light and dark', { timeout: TEST_MS * 4 }, async () => {
  await withDoc(richDoc(), async (app) => {
    const found = [];
    for (const [w, h] of SIZES) {
      await app.driver.manage().window().setRect({ width: w, height: h });
      await waitFor(() => app.driver.executeScript('return window.innerWidth === arguments[0] && window.innerHeight === arguments[1]', w, h),
        `window at ${w}×${h}`);
      for (const theme of ['light', 'dark']) {
        await showTheme(app, theme);
        for (const page of PAGES) {
          await goTo(app, page);
          if (page === 'text' && !(await shown(app, '#e-trig'))) await click(app, '.sn-row[data-sel="s1"]');
          await paintedShot(app, `layout-${page}-${w}x${h}-${theme}.png`);
          if (theme === 'light') {
            for (const p of await app.driver.executeScript(PROBLEMS)) found.push(`${page} ${w}×${h}: ${p}`);
          }
        }
      }
    }
    assert.deepEqual(found, []);

    // The long category's chip is cut; pointing at it shows the whole name.
    await app.driver.manage().window().setRect({ width: 1100, height: 720 });
    await goTo(app, 'text');
    const chip = await css(app, '[data-cat="long"] .cut');
    assert.equal(await app.driver.executeScript('const e = arguments[0]; return e.scrollWidth > e.clientWidth', chip), true, 'the chip is cut');
    await app.driver.actions().move({ origin: chip }).perform();
    await waitFor(() => shown(app, '#tip'), 'tooltip shown');
    assert.equal(await text(app, '#tip .tip-t'), LONG + '\nZiehen, um die Reihenfolge zu ändern');
  });
});
