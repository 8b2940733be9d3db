// The order of the lists the user can arrange: which records form a group,
// and the display order of records with `sortOrder`.
import { isLive, isObj, liveCats } from './base.js';
import { orderedModules } from './layout.js';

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

// Moving a row. The document is changed in place; the answer is the group's
// ids in their new order and the ids of the records that changed, or null
// when nothing moved.
export function rowMove(d, group, id, targetId, after, nowIso) {
  if (String(group).startsWith('ctxi:')) return ctxItemMove(d, String(group).slice(5), id, targetId, after);
  const rows = groupRows(d, group);
  if (!rows.some(r => r.id === id)) return null;
  const ids = insertAt(rows.map(r => r.id).filter(x => x !== id), id, targetId, after);
  if (!ids) return null;
  const byId = new Map(rows.map(r => [r.id, r]));
  return { order: ids, changed: renumber(ids.map(x => byId.get(x)), nowIso) };
}

// Context-menu entries have no `sortOrder`: the menu's list itself is the order.
function ctxItemMove(d, menuId, id, targetId, after) {
  const menus = d.settings && Array.isArray(d.settings.ctxMenus) ? d.settings.ctxMenus : [];
  const menu = menus.find(m => isObj(m) && m.id === menuId);
  if (!menu || !Array.isArray(menu.items)) return null;
  const from = menu.items.findIndex(it => isObj(it) && it.id === id);
  if (from < 0) return null;
  const rest = menu.items.filter((_, i) => i !== from);
  const t = rest.findIndex(it => isObj(it) && it.id === targetId);
  if (t < 0) return null;
  rest.splice(t + (after ? 1 : 0), 0, menu.items[from]);
  menu.items = rest;
  return { order: rest.map(it => (isObj(it) ? it.id : undefined)), changed: [id] };
}

// Categories in the order of `liveCats`; same renumbering as rows.
export function catMove(d, id, targetId, after, nowIso) {
  const cats = liveCats(d);
  if (!cats.some(c => c.id === id)) return null;
  const ids = insertAt(cats.map(c => c.id).filter(x => x !== id), id, targetId, after);
  if (!ids) return null;
  const byId = new Map(cats.map(c => [c.id, c]));
  return { order: ids, changed: renumber(ids.map(x => byId.get(x)), nowIso) };
}

// The complete sidebar order after a move, or null when nothing moves.
export function moduleMove(settings, mid, targetMid, after) {
  const ids = orderedModules(settings).map(m => m.mid);
  if (!ids.includes(mid)) return null;
  return insertAt(ids.filter(x => x !== mid), mid, targetMid, after);
}

// One place up (dir -1) or down (+1) among `ids`, as a move before or after
// the neighbour; null at the ends.
export function neighbourMove(ids, id, dir) {
  const i = ids.indexOf(id);
  const j = i + dir;
  if (i < 0 || j < 0 || j >= ids.length) return null;
  return { target: ids[j], after: dir > 0 };
}

// Where a step taken out at `from` goes back in, for a drop before or after `to`.
export function stepInsertAt(from, to, after) {
  const at = to + (after ? 1 : 0);
  return from < at ? at - 1 : at;
}

// Moves the step at `from` in the step list of each given state. Answers
// whether anything moved.
export function stepMove(states, from, to, after) {
  if (from === to) return false;
  const at = stepInsertAt(from, to, after);
  let moved = false;
  for (const st of states) {
    const steps = isObj(st) && Array.isArray(st.steps) ? st.steps : null;
    if (!steps || from < 0 || from >= steps.length || at < 0 || at > steps.length - 1) continue;
    const [step] = steps.splice(from, 1);
    steps.splice(at, 0, step);
    moved = true;
  }
  return moved;
}

function insertAt(ids, id, targetId, after) {
  const t = ids.indexOf(targetId);
  if (t < 0) return null;
  const out = ids.slice();
  out.splice(t + (after ? 1 : 0), 0, id);
  return out;
}

// Positions become `sortOrder`; only a record whose number changes gets the new stamp.
function renumber(records, nowIso) {
  const changed = [];
  records.forEach((r, i) => {
    if (r.sortOrder === i) return;
    r.sortOrder = i;
    r.updatedAt = nowIso;
    changed.push(r.id);
  });
  return changed;
}
