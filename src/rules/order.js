// The order of the lists the user can arrange: which records form a group,
// and the display order of records with `sortOrder`.
import { isLive } from './base.js';

const GOOGLE_RANK = { gsearch: 0, gmaps: 1, gtranslate: 2, claude: 3, chatgpt: 4 };
const WIN_SEEDS = { 'w:Explorer': 0, 'w:Chrome': 1 };
const moduleOf = h => h.module || 'text';
const keysOf = module => d => (d.hotkeys || []).filter(h => isLive(h) && moduleOf(h) === module);

// Each group: its live records and the default rank of a record, if any.
export const ORDER_GROUPS = {
  text: { records: keysOf('text'), rank: null },
  google: { records: keysOf('google'), rank: h => (h.action in GOOGLE_RANK ? GOOGLE_RANK[h.action] : 9) },
  win: {
    records: keysOf('win'),
    rank: h => (h.seedKey in WIN_SEEDS ? WIN_SEEDS[h.seedKey] : h.action === 'wtop' ? 2 : h.action === 'wext' ? 3 : 4),
  },
  ren: { records: keysOf('date'), rank: null },
  auto: { records: keysOf('auto'), rank: null },
  date: { records: d => (d.dateStrings || []).filter(isLive), rank: null },
  snip: { records: d => (d.snippets || []).filter(s => isLive(s) && !s.draft), rank: null },
};

// Records in display order: by `sortOrder`, else 1000 plus the default rank;
// equal keys keep the list's order.
export function orderRows(records, rank) {
  const key = r => (Number.isFinite(r.sortOrder) ? r.sortOrder : 1000 + (rank ? rank(r) : 0));
  return records.map((r, i) => ({ r, i, k: key(r) }))
    .sort((a, b) => (a.k - b.k) || (a.i - b.i))
    .map(x => x.r);
}

// The live records of a group in display order.
export function groupRows(d, group) {
  const g = ORDER_GROUPS[group];
  return g ? orderRows(g.records(d), g.rank) : [];
}
