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

// Rules as a window pick fills them: program, class and a title.
const RULE = { exe: 'AcroRd32.exe', cls: 'AcrobatSDIWindow', title: 'Rechnung_2026-01_Endfassung_unterschrieben.pdf - Adobe Acrobat Reader (64-bit)', titleMode: 'contains' };
const RULE2 = { exe: 'WINWORD.EXE', cls: 'OpusApp', title: 'Angebot Kundenprojekt Nordwest', titleMode: 'starts' };
// Key combinations as people set them, every modifier and long key names;
// each record its own, as the clash rules want.
const KEYS = ['^!+F12', '^!+#Numpad0', '^+#PgDn', '!+#ScrollLock', '^!+#Browser_Back', '^!+Space', '^!+F11', '^!+#F10', '^!+#F9',
  '^!+#Numpad7', '^!+#PgUp', '^!+F9', '^!+#Insert', '^!+#Pause', '^!+#Numpad8', '^!+#Numpad9', '^!+F8', '^!+#Home', '^!+#End', '^!+#Delete'];

function richDoc() {
  const click = (i, anchor, x) => ({ id: 'c' + i, t: 'click', sid: 'xc', btn: 'l', dbl: false, pos: { anchor, x, y: 64, dpi: 96, ww: 1280, wh: 800 }, afterMs: 300 });
  const steps = (n) => [
    click(n, n % 2 ? 'or' : 'ol', 120 + n),
    { id: 'k' + n, t: 'keys', sid: 'xk', keys: '^!+{F12}' },
    { id: 't' + n, t: 'text', sid: 'xt', text: 'Mit freundlichen Grüßen aus dem Kundenservice Nordwest' },
    { id: 'l' + n, t: 'launch', sid: 'xl', path: 'C:\\Program Files\\Adobe\\Acrobat DC\\Acrobat\\Acrobat.exe', args: '/n /s "C:\\Users\\Anwender\\Dokumente\\Rechnungen\\2026"', exe: RULE.exe, title: RULE.title, titleMode: 'contains' },
  ];
  const states = Array.from({ length: 8 }, (_, i) => ({ id: 'st' + i, name: i % 3 ? '' : 'Zustand mit einem langen Namen ' + (i + 1), steps: steps(i) }));
  const flow = (id, keys, fields) => hotkey({
    id, module: 'auto', action: 'macro', keys, name: LONG, mouseBack: true, pause: 500, notify: true,
    target: { any: false, ...RULE }, states, ...fields,
  });
  const switchKey = (id, keys, fields) => hotkey({
    id, module: 'win', action: 'wswitch', keys, keys2: '', prefer: 'tab', tabKey: 'next', name: LONG,
    target: { ...RULE, useExe: true, useCls: true }, launch: { on: true, path: 'C:\\Program Files\\Adobe\\Acrobat DC\\Acrobat\\Acrobat.exe', args: '/n' },
    whenActive: 'next', exclude: [RULE2], ...fields,
  });
  const date = (id, trigger, format) => ({ id, trigger, format, mode: 'confirm', ask: true, enabled: true, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null });
  const cats = ['Kundenservice Vorlagen', 'Rechnungen & Mahnungen', 'Interne Kommunikation', 'Technischer Support'];
  return fixtureDoc({
    categories: [
      category({ id: 'long', name: LONG, sortOrder: 0, windows: [RULE, RULE2] }), category({ id: 'mail', name: 'Mail', sortOrder: 1 }),
      ...cats.map((name, i) => category({ id: 'c' + i, name, sortOrder: i + 2 })),
    ],
    snippets: [
      snippet({ id: 's1', trigger: 'mfg', text: 'Mit freundlichen Grüßen\nMax Mustermann', categoryId: 'long', winMode: 'own', windows: [RULE, RULE2] }),
      snippet({ id: 's2', trigger: 'adr', text: 'Musterstraße 1, 12345 Musterstadt', categoryId: 'mail', mode: 'confirm' }),
      snippet({ id: 's3', trigger: 'tel', text: '+49 30 1234567', categoryId: null, pcId: OTHER_PC }),
      ...Array.from({ length: 14 }, (_, i) => snippet({
        id: 'm' + i, trigger: 'kundenservice-antwort-' + (i + 1), categoryId: 'c' + (i % 4), mode: i % 2 ? 'confirm' : 'instant',
        text: 'Sehr geehrte Damen und Herren, vielen Dank für Ihre Nachricht vom {datum}. Wir melden uns innerhalb von zwei Werktagen. {cursor}',
      })),
    ],
    dateStrings: [date('d1', 'ddd', 'dd.MM.yyyy'), date('d2', 'datum-lang-mit-uhrzeit', 'dddd, dd. MMMM yyyy, HH:mm:ss \'Uhr\''), date('d3', 'kw', 'yyyy_MM_dd-HH_mm_ss')],
    hotkeys: [
      hotkey({ id: 'k1', module: 'text', action: 'add', keys: KEYS[0] }),
      hotkey({ id: 'k2', module: 'text', action: 'center', keys: KEYS[1] }),
      hotkey({ id: 'k3', module: 'text', action: 'search', keys: KEYS[2] }),
      hotkey({ id: 'g1', module: 'google', action: 'gsearch', keys: KEYS[3] }),
      hotkey({ id: 'g2', module: 'google', action: 'gtranslate', keys: KEYS[4], params: { from: 'de', to: 'en' } }),
      hotkey({ id: 'g3', module: 'google', action: 'websearch', keys: KEYS[5], name: LONG, url: 'https://www.example.org/suche/erweitert?sprache=de&region=DE&sortierung=datum&q=%s' }),
      switchKey('w1', KEYS[6], { keys2: KEYS[7] }),
      switchKey('w2', KEYS[8], { keys2: KEYS[9], name: 'Word', target: { ...RULE2, useExe: true, useCls: true }, pcId: OTHER_PC }),
      hotkey({ id: 'w3', module: 'win', action: 'wtop', keys: KEYS[10], name: LONG, exclude: [RULE, RULE2] }),
      hotkey({ id: 'r1', module: 'date', action: 'rename', keys: KEYS[11], fn: 'prefix', format: 'yyyy_MM_dd_HH_mm_ss-', enter: true, ask: true, outside: true }),
      hotkey({ id: 'r2', module: 'date', action: 'rename', keys: KEYS[12], fn: 'version', format: 'yyyy_MM_dd_HH_mm-', enter: false, ask: false, outside: false }),
      flow('f1', KEYS[13]),
      flow('f2', KEYS[14], { name: 'Ablauf aus einem anderen Rechner', target: { any: false, ...RULE2 } }),
      flow('f3', KEYS[15], { name: '', target: { any: true }, states: states.slice(0, 1) }),
    ],
    settings: {
      pcs: { [PC]: { name: 'Testplatz', color: '#4DA3FF' }, [OTHER_PC]: { name: LONG, color: '#E5A00D' } },
      winExclude: [RULE, RULE2],
      recorder: { startKeys: KEYS[17], pauseKeys: KEYS[18], stopKeys: KEYS[19] },
      ctxMenus: [
        { id: 'm1', name: LONG, enabled: true, rules: [RULE, RULE2],
          items: [{ id: 'i1', kind: 'text', label: LONG, text: 'Gruß', enabled: true }, { id: 'i2', kind: 'ref', src: 'hotkey', ref: 'r1', seedKey: '', label: '', enabled: true }] },
        { id: 'm2', name: 'Überall', enabled: true, rules: [], items: [{ id: 'i3', kind: 'ref', src: 'date', ref: 'd2', seedKey: '', label: '', enabled: true }] },
      ],
    },
  });
}

// What does not read whole inside `arguments[0]` (the page, or an open
// dialog): elements that run off the window, panes that scroll sideways or
// hold something wider than themselves, column heads and buttons that are
// cut, and cut names without the full name in their tooltip.
const PROBLEMS = `
  const out = [];
  const root = document.querySelector(arguments[0]);
  const width = window.innerWidth;
  const describe = (e) => e.tagName.toLowerCase() + (e.id ? '#' + e.id : '') + (e.className && typeof e.className === 'string' ? '.' + e.className.trim().split(/\\s+/).join('.') : '');
  const visible = (e) => !e.closest('[hidden]') && e.getClientRects().length > 0;
  const all = [...root.querySelectorAll('*')].filter(visible);
  for (const e of all) {
    const r = e.getBoundingClientRect();
    if (r.width > 0 && (r.right > width + 1 || r.left < -1)) out.push('off the window: ' + describe(e) + ' ' + Math.round(r.left) + '..' + Math.round(r.right));
  }
  for (const pane of all) {
    if (/^(INPUT|TEXTAREA|SELECT)$/.test(pane.tagName)) continue;
    const ox = getComputedStyle(pane).overflowX;
    if ((ox === 'auto' || ox === 'scroll') && pane.scrollWidth > pane.clientWidth + 1) out.push('scrolls sideways: ' + describe(pane));
  }
  for (const pane of root.querySelectorAll('.scroll')) {
    if (!visible(pane)) continue;
    const right = pane.getBoundingClientRect().left + pane.clientLeft + pane.clientWidth - parseFloat(getComputedStyle(pane).paddingRight);
    for (const e of pane.children) {
      if (visible(e) && e.getBoundingClientRect().right > right + 1) out.push('wider than its page: ' + describe(e));
    }
  }
  for (const e of root.querySelectorAll('th, .sn-sort, .sn-hl, button')) {
    if (!visible(e) || e.scrollWidth <= e.clientWidth + 1) continue;
    const tip = e.getAttribute('data-tip') || '';
    if (!tip.includes(e.textContent.trim())) out.push('cut head: ' + describe(e) + ' "' + e.textContent + '"');
  }
  for (const e of all) {
    if (e.children.length || !e.textContent.trim()) continue;
    if (e.scrollWidth <= e.clientWidth + 1) continue;
    // A cut name shows itself whole in its tooltip; a text's preview line is cut by design.
    if (e.classList.contains('cut') || e.classList.contains('sn-text')) continue;
    const tip = e.closest('[data-tip], [title]');
    const text = tip ? (tip.getAttribute('data-tip') || tip.getAttribute('title') || '') : '';
    if (!text.includes(e.textContent.trim())) out.push('cut without its tooltip: ' + describe(e) + ' "' + e.textContent.slice(0, 40) + '"');
  }
  return [...new Set(out)];`;

// The automation editor's footer reads whole inside the window.
const FOOT_WHOLE = `return [...document.querySelectorAll('#aov .a-foot button')].filter(b => !b.hidden).every(b => {
  const r = b.getBoundingClientRect(); return r.left >= 0 && r.right <= innerWidth && r.top >= 0 && r.bottom <= innerHeight; })`;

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
            for (const p of await app.driver.executeScript(PROBLEMS, '.app')) found.push(`${page} ${w}×${h}: ${p}`);
          }
          if (page === 'auto') {
            // The editor of a flow with eight states and every kind of field.
            await click(app, '[data-aedit="f1"]');
            await waitFor(() => shown(app, '#aov'), 'editor open');
            await paintedShot(app, `layout-auto-editor-${w}x${h}-${theme}.png`);
            if (theme === 'light') {
              for (const p of await app.driver.executeScript(PROBLEMS, '#aov')) found.push(`editor ${w}×${h}: ${p}`);
              if (!(await app.driver.executeScript(FOOT_WHOLE))) found.push(`editor ${w}×${h}: footer not whole in the window`);
            }
            await click(app, '#a-cancel');
            await waitFor(async () => !(await shown(app, '#aov')), 'editor closed');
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
