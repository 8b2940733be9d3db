// A keystroke in the snippet search with 100, 2,000 and 10,000 snippets:
// from the key press to the first frame that shows the new list. The page
// notes the key press, the list's redraw, and the end of the frame after it
// (a task queued from the next animation frame runs once that frame is done).
// Run: xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session node tests/e2e/snippet-search-bench.js [KEYS]
'use strict';

const kit = require('./kit');

const { Key } = kit;
const SIZES = [100, 2000, 10000];

function docOf(n) {
  const words = ['Angebot', 'Rechnung', 'Termin', 'Grüße', 'Adresse', 'Bestellung', 'Lieferung', 'Rückfrage'];
  const snippets = [];
  for (let i = 0; i < n; i++) {
    snippets.push(kit.snippet({
      id: `s${i}`, trigger: `k${i}`, categoryId: i % 3 ? 'work' : null,
      text: `${words[i % words.length]} Nummer ${i}: Sehr geehrte Damen und Herren,\nvielen Dank für Ihre Nachricht.`,
    }));
  }
  return kit.fixtureDoc({ categories: [kit.category({ id: 'work', name: 'Arbeit', sortOrder: 0 })], snippets });
}

const PROBE = `
  const root = document.documentElement;
  root.dataset.benchKeys = '[]';
  let t0 = 0;
  document.addEventListener('keydown', () => { t0 = performance.now(); }, true);
  new MutationObserver(() => {
    if (!t0) return;
    const start = t0;
    const drawn = performance.now();
    t0 = 0;
    requestAnimationFrame(() => {
      const frame = performance.now();
      setTimeout(() => {
        const list = JSON.parse(root.dataset.benchKeys);
        list.push([performance.now() - start, drawn - start, frame - start]);
        root.dataset.benchKeys = JSON.stringify(list);
      }, 0);
    });
  }).observe(document.getElementById('sn-list'), { childList: true });`;

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const p90 = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * 0.9))]; };

async function measure(n, keys) {
  let times = [];
  await kit.withDoc(docOf(n), async (app) => {
    await kit.goTo(app, 'text');
    await app.driver.executeScript(PROBE);
    const field = await kit.css(app, '#flt');
    await field.click();
    // Each key changes the list: "e" matches every snippet, "eh" all of
    // them again, Backspace back; "9" narrows it to a tenth.
    const seq = ['e', 'h', Key.BACK_SPACE, Key.BACK_SPACE, '9', Key.BACK_SPACE];
    for (let i = 0; i < keys; i++) {
      const before = JSON.parse(await app.driver.executeScript('return document.documentElement.dataset.benchKeys')).length;
      await field.sendKeys(seq[i % seq.length]);
      await kit.waitFor(async () => JSON.parse(await app.driver.executeScript('return document.documentElement.dataset.benchKeys')).length > before, 'the list redrawn');
    }
    times = JSON.parse(await app.driver.executeScript('return document.documentElement.dataset.benchKeys'));
  });
  return times;
}

(async () => {
  const keys = Number(process.argv[2] || 30);
  const rows = [];
  for (const n of SIZES) {
    const t = await measure(n, keys);
    // The first keys warm the page up; they are reported apart.
    const steady = t.slice(6);
    const col = (i) => steady.map((x) => x[i]);
    rows.push({
      snippets: n, keys: t.length, medianMs: +median(col(0)).toFixed(1), p90Ms: +p90(col(0)).toFixed(1),
      listDrawnMs: +median(col(1)).toFixed(1), frameStartMs: +median(col(2)).toFixed(1), firstKeyMs: +t[0][0].toFixed(1),
    });
  }
  console.table(rows);
  const ratio = rows[2].medianMs / rows[0].medianMs;
  console.log(`median at 10,000 / median at 100: ${ratio.toFixed(2)} (goal ≤ 3); median at 10,000: ${rows[2].medianMs} ms (goal ≤ 50)`);
})().catch((e) => { console.error(e); process.exit(1); });
