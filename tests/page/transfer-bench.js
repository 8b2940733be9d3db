// Benchmark (not a test): Transfer.compare and Transfer.apply on two states of
// 10,000 entries each, at 1×, 2× and 4× that size. Run: node tests/page/transfer-bench.js
import { performance } from 'node:perf_hooks';
import { Transfer } from '../../src/transfer.js';

const BASE = 10000;
const RUNS = 7;
const T0 = '2026-01-01T00:00:00.000Z';
const T1 = '2026-02-01T00:00:00.000Z';

// A local state of n entries (half snippets, a fifth date strings, the rest
// hotkeys, a few of them unchanged defaults) and an incoming one of n entries
// against it: 40 % the same, 20 % changed (same id), 15 % clashing (other id,
// same trigger or keys), 25 % new.
function states(n) {
  const cats = Array.from({ length: 20 }, (_, i) => ({ id: 'c' + i, name: 'Kategorie ' + i, sortOrder: i, updatedAt: T0, deletedAt: null }));
  const local = { categories: cats, snippets: [], dateStrings: [], hotkeys: [], settings: { theme: 'dark', tooltips: true } };
  const incoming = { categories: cats.map(c => ({ ...c, id: 'x' + c.id })), snippets: [], dateStrings: [], hotkeys: [], settings: { theme: 'light', tooltips: true } };
  for (let i = 0; i < n; i++) {
    const r = i % 10;
    const seed = i % 97 === 0;
    let mine, theirs, list;
    if (r < 5) {
      list = 'snippets';
      mine = { id: 's' + i, trigger: 'kz' + i, text: 'Text Nummer ' + i + ' mit etwas Inhalt', categoryId: 'c' + (i % 20), mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null };
    } else if (r < 7) {
      list = 'dateStrings';
      mine = { id: 'd' + i, trigger: 'dt' + i, format: 'dd.MM.yyyy', mode: 'instant', ask: false, enabled: true, updatedAt: T0, deletedAt: null };
    } else {
      list = 'hotkeys';
      mine = i % 3
        ? { id: 'h' + i, module: 'google', action: 'gsearch', keys: '^!k' + i, enabled: true, window: false, mins: 10, updatedAt: T0, deletedAt: null }
        : { id: 'h' + i, module: 'win', action: 'wswitch', keys: '^#w' + i, keys2: '^#v' + i, prefer: 'auto', target: { exe: 'p' + i + '.exe', useExe: true }, enabled: true, updatedAt: T0, deletedAt: null };
    }
    if (seed) Object.assign(mine, { seed: T0, seedKey: 'k:' + i });
    const kind = hash(i) % 20; // spread the shares over the three lists
    const other = list === 'snippets' ? { text: 'Anderer Text ' + i } : list === 'dateStrings' ? { format: 'yyyy-MM-dd' } : { enabled: false };
    if (kind < 8) theirs = { ...mine };
    else if (kind < 12) theirs = { ...mine, ...other, updatedAt: T1 };
    else if (kind < 15) theirs = { ...mine, ...other, id: 'o' + i, updatedAt: T1, seed: undefined, seedKey: undefined };
    else theirs = { ...mine, id: 'n' + i, trigger: mine.trigger && 'neu' + i, keys: mine.keys && '^+n' + i, keys2: mine.keys2 && '^+m' + i, seed: undefined, seedKey: undefined };
    if (theirs.categoryId) theirs.categoryId = 'x' + theirs.categoryId;
    local[list].push(mine);
    incoming[list].push(JSON.parse(JSON.stringify(theirs)));
  }
  return { local, incoming };
}

// A well-spread number for entry i, so that the shares do not follow the lists.
function hash(i) { return Math.imul(i + 1, 2654435761) >>> 7; }

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[s.length >> 1];
}

function measure(factor) {
  const n = BASE * factor;
  const { local, incoming } = states(n);
  const ress = ['replace', 'both', 'skip'];
  const tCompare = [], tApply = [], tCopy = [];
  let items, result;
  for (let run = 0; run < RUNS + 1; run++) {
    let t = performance.now();
    items = Transfer.compare(local, incoming);
    const c = performance.now() - t;
    const sel = {};
    items.forEach((it, i) => { sel[it.id] = { take: hash(i) % 11 !== 0, res: ress[hash(i + n) % 3] }; });
    let k = 0;
    t = performance.now();
    result = Transfer.apply(local, items, sel, { policy: 'ask', incoming, now: () => T1, uuid: () => 'u' + k++ });
    const a = performance.now() - t;
    t = performance.now();
    JSON.parse(JSON.stringify(local)); // the deep copy apply starts with, for reference
    const d = performance.now() - t;
    if (run > 0) { tCompare.push(c); tApply.push(a); tCopy.push(d); } // the first run warms up
  }
  const status = {};
  for (const it of items) status[it.status] = (status[it.status] || 0) + 1;
  return { factor, n, compare: median(tCompare), apply: median(tApply), copy: median(tCopy), status, summary: result.summary };
}

const rows = [1, 2, 4].map(measure);
const pad = (s, w) => String(s).padStart(w);
console.log(`Transfer.compare / Transfer.apply, median of ${RUNS} runs (ms); entries per state`);
console.log(['size', 'entries', 'compare', 'per 1k', 'apply', 'per 1k', 'copy', 'items same/diff/clash/new'].map((h, i) => pad(h, i === 7 ? 28 : 9)).join(' '));
for (const r of rows) {
  const s = r.status;
  console.log([r.factor + '×', r.n, r.compare.toFixed(1), (r.compare / (r.n / 1000)).toFixed(2), r.apply.toFixed(1), (r.apply / (r.n / 1000)).toFixed(2), r.copy.toFixed(1),
    `${s.same || 0}/${s.diff || 0}/${s.clash || 0}/${s.new || 0}`].map((v, i) => pad(v, i === 7 ? 28 : 9)).join(' '));
}
const first = rows[0];
console.log(`growth 1×→4×: compare ${(rows[2].compare / first.compare).toFixed(2)}×, apply ${(rows[2].apply / first.apply).toFixed(2)}× (linear: 4×)`);
console.log('apply summary at 1×:', JSON.stringify(first.summary));
console.log('copy: the JSON deep copy of the local state alone, which apply makes first');
