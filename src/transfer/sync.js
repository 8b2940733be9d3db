// Synchronisation rows: collecting what changed since a time, and reading
// the account's rows as a data state that `compare` takes as incoming side.
import { SETTINGS_KEYS } from './frame.js';
import { clone, live, stable } from './shared.js';
import { isObj } from '../values.js';

export const SYNC_KINDS = [
  { kind: 'category', list: 'categories' },
  { kind: 'snippet', list: 'snippets' },
  { kind: 'date', list: 'dateStrings' },
  { kind: 'hotkey', list: 'hotkeys' },
];
export const LIST_OF_KIND = Object.fromEntries(SYNC_KINDS.map(k => [k.kind, k.list]));
const EPOCH = '1970-01-01T00:00:00.000Z';

// A record as it travels: everything but the default-entry marker.
export function rowBody(e) {
  const b = clone(e);
  delete b.seed;
  return b;
}

// A row as the record it carries: the body's members with the row's id and
// time; a deletion keeps the body's own deletion time when it has one.
export function rowRecord(row) {
  const r = clone(isObj(row.body) ? row.body : {});
  r.id = row.id;
  r.updatedAt = row.updatedAt;
  r.deletedAt = row.deleted ? (typeof r.deletedAt === 'string' && r.deletedAt ? r.deletedAt : row.updatedAt) : null;
  // The time of the version a deletion carries means nothing on a live one.
  if (!row.deleted) delete r.editedAt;
  delete r.localOnly;
  delete r.draft;
  delete r.seed;
  return r;
}

// Whether version r of a record wins over version L: the newer one; of two
// different versions with the same time a deletion, else the greater
// canonical text. The merge and a first sign-in choose alike, the same on
// every computer.
export function newer(r, L) {
  const t = String(L.updatedAt || '');
  if (String(r.updatedAt || '') !== t) return String(r.updatedAt || '') > t;
  if (!r.deletedAt !== !L.deletedAt) return !!r.deletedAt;
  return stable(rowBody(r)) > stable(rowBody(L));
}

// A record's row, or null for one that never travels.
export function recordRow(kind, e) {
  if (!isObj(e) || e.id == null || e.id === '' || e.draft || e.localOnly) return null;
  const t = typeof e.updatedAt === 'string' && e.updatedAt ? e.updatedAt : EPOCH;
  return { kind, id: e.id, updatedAt: t, deleted: !!e.deletedAt, body: rowBody(e) };
}

// Rows for the named records ({kind, id}), each once, found by id.
export function namedRows(data, names) {
  const byId = new Map();
  const rows = [];
  const seen = new Set();
  for (const n of Array.isArray(names) ? names : []) {
    const list = isObj(n) ? LIST_OF_KIND[n.kind] : null;
    const key = list && n.kind + '\n' + n.id;
    if (!list || seen.has(key)) continue;
    seen.add(key);
    if (!byId.has(list)) {
      const m = new Map();
      for (const e of Array.isArray(data[list]) ? data[list] : []) if (isObj(e) && !m.has(e.id)) m.set(e.id, e);
      byId.set(list, m);
    }
    const row = recordRow(n.kind, byId.get(list).get(n.id));
    if (row) rows.push(row);
  }
  return rows;
}

// Rows for every record and synced setting stamped at or after `since`
// (text comparison, so a record stamped exactly at `since` goes out again).
export function collectChanges(data, since) {
  since = since || '';
  const rows = [];
  for (const { kind, list } of SYNC_KINDS) {
    for (const e of Array.isArray(data[list]) ? data[list] : []) {
      const row = recordRow(kind, e);
      if (row && row.updatedAt >= since) rows.push(row);
    }
  }
  const s = isObj(data.settings) ? data.settings : {};
  const st = isObj(s._st) ? s._st : {};
  for (const key of SETTINGS_KEYS) {
    const stamp = st[key];
    if (!isObj(stamp) || typeof stamp.t !== 'string' || stamp.t < since || s[key] === undefined) continue;
    rows.push({ kind: 'setting', id: key, updatedAt: stamp.t, deleted: false, body: { v: clone(s[key]) } });
  }
  return rows;
}

// The account's rows as a data state. The service keeps every row it was
// sent, so one record or setting may come several times: only the row the
// merge would keep counts (of settings with equal times the first), and a
// record whose newest row is a deletion is no entry; such rows only tell
// which defaults the account deleted or switched off, which ids the
// account holds as deleted (`deletedIds`, "kind\nid", with the time of the
// deletion in `deletedWhen`) and which of them it joined into another (`joins`).
export function rowsToRemote(rows) {
  const out = { categories: [], snippets: [], dateStrings: [], hotkeys: [], settings: null, deletedSeeds: [], seedsOff: false, deletedIds: [], deletedWhen: {}, joins: [] };
  const last = new Map();
  for (const r of Array.isArray(rows) ? rows : []) {
    if (!isObj(r)) continue;
    const body = isObj(r.body) ? r.body : {};
    if (r.kind === 'setting' ? !SETTINGS_KEYS.includes(r.id) || !Object.hasOwn(body, 'v') : !LIST_OF_KIND[r.kind]) continue;
    const key = r.kind + '\n' + r.id;
    const had = last.get(key);
    if (!had || (r.kind === 'setting' ? String(r.updatedAt) > String(had.updatedAt) : newer(rowRecord(r), rowRecord(had)))) last.set(key, r);
  }
  for (const r of last.values()) {
    const body = isObj(r.body) ? r.body : {};
    if (r.kind === 'setting') {
      if (!out.settings) out.settings = {};
      out.settings[r.id] = clone(body.v);
      continue;
    }
    if (r.deleted) {
      out.deletedIds.push(r.kind + '\n' + r.id);
      out.deletedWhen[r.kind + '\n' + r.id] = String(r.updatedAt);
      if (typeof body.joinedTo === 'string') out.joins.push({ kind: r.kind, id: r.id, into: body.joinedTo });
      if (typeof body.seedKey === 'string' && body.seedKey) out.deletedSeeds.push(body.seedKey);
      if (body.seedOff === true) out.seedsOff = true;
      continue;
    }
    out[LIST_OF_KIND[r.kind]].push({ ...clone(body), id: r.id, updatedAt: r.updatedAt, deletedAt: null });
  }
  return out;
}

export function countLive(d) {
  if (!d) return 0;
  return SYNC_KINDS.reduce((n, { list }) => n + live(d[list]).length, 0);
}
