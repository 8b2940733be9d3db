// Benchmark (not a test): Transfer.syncMerge of 10,000 incoming rows into a
// 10,000-record document, at 1×, 2× and 4× that size.
// Run: node tests/page/sync-bench.js
import { performance } from 'node:perf_hooks';
import { Transfer } from '../../src/transfer.js';

const BASE = 10000;
const RUNS = 5;
const T0 = '2026-01-01T00:00:00.000Z';
const T1 = '2026-02-01T00:00:00.000Z';
const NOW = '2026-03-01T00:00:00.000Z';

// A document of n records (half snippets, a fifth date strings, the rest
// hotkeys) and n rows against it: 40 % equal (same time), 20 % newer
// versions, 15 % new records on a taken trigger or keys (collisions), 25 % new.
function fixture(n) {
  const cats = Array.from({ length: 20 }, (_, i) => ({ id: 'c' + i, name: 'Kategorie ' + i, updatedAt: T0, deletedAt: null }));
  const local = { categories: cats, snippets: [], dateStrings: [], hotkeys: [], settings: { theme: 'dark' } };
  const rows = [];
  for (let i = 0; i < n; i++) {
    const r = i % 10;
    let kind, list, mine;
    if (r < 5) {
      kind = 'snippet'; list = 'snippets';
      mine = { id: 's' + i, trigger: 'kz' + i, text: 'Text ' + i, categoryId: 'c' + (i % 20), updatedAt: T0, deletedAt: null };
    } else if (r < 7) {
      kind = 'date'; list = 'dateStrings';
      mine = { id: 'd' + i, trigger: 'dt' + i, format: 'dd.MM.yyyy', updatedAt: T0, deletedAt: null };
    } else {
      kind = 'hotkey'; list = 'hotkeys';
      mine = { id: 'h' + i, module: 'google', action: 'gsearch', keys: '^!k' + i, enabled: true, updatedAt: T0, deletedAt: null };
    }
    local[list].push(mine);
    const share = (i * 7919) % 20;
    let body;
    if (share < 8) body = { ...mine };
    else if (share < 12) body = { ...mine, enabled: false, text: mine.text && mine.text + '!', updatedAt: T1 };
    else if (share < 15) body = { ...mine, id: 'o' + i, text: 'Anders ' + i, updatedAt: T1 };
    else body = { ...mine, id: 'n' + i, trigger: mine.trigger && 'neu' + i, keys: mine.keys && '^+n' + i, updatedAt: T1 };
    rows.push({ kind, id: body.id, updatedAt: body.updatedAt, deleted: false, body });
  }
  return { local, rows };
}

function median(xs) { const s = [...xs].sort((a, b) => a - b); return s[s.length >> 1]; }

const results = [];
for (const factor of [1, 2, 4]) {
  const n = BASE * factor;
  const { local, rows } = fixture(n);
  const times = [];
  let m;
  for (let run = 0; run < RUNS; run++) {
    const t = performance.now();
    m = Transfer.syncMerge(local, rows, { ignored: [], now: () => NOW, uuid: () => 'x' });
    times.push(performance.now() - t);
  }
  const renamed = m.data.snippets.filter(s => /\d+\d$/.test(s.trigger) && s.updatedAt === NOW).length;
  results.push({ factor, n, ms: median(times), renamed });
}
for (const r of results) {
  console.log(`${r.factor}x  ${r.n} records + ${r.n} rows: syncMerge ${r.ms.toFixed(1)} ms (median of ${RUNS}), ` +
    `${(r.ms / results[0].ms / r.factor).toFixed(2)} of linear`);
}
