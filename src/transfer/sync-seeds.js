// Default entries and categories around the synchronisation: the account
// decides which defaults a computer keeps, and categories of one name merge.
import { live, lc, isSeed } from './shared.js';
import { isObj } from '../values.js';

const SEED_LISTS = ['snippets', 'dateStrings', 'hotkeys'];
const ALL_LISTS = ['categories', 'snippets', 'dateStrings', 'hotkeys'];
const listOf = (d, k) => (Array.isArray(d[k]) ? d[k] : []);

function softDelete(e, stamp) {
  e.deletedAt = stamp;
  e.updatedAt = stamp;
  delete e.seed;
}

// The category a joined one now stands for, along `joinedTo`; null when
// the id names no joined category or the chain ends at no live one. Where
// it ends at one a user deleted, a live one of its name stands for it: the
// deletion did not know of the join, nor of what was filed under the
// joined one. A deletion whose version names the join deleted the joined
// one too: only one of the name made after it carries the name on, as
// where a user deleted a category of its own.
function keptCategory(byId, id, byName) {
  let c = byId.get(id);
  if (!c || !c.deletedAt || c.joinedTo == null) return null;
  const seen = new Set();
  let from = c;
  while (c && c.deletedAt && c.joinedTo != null && !seen.has(c)) {
    seen.add(c);
    from = c;
    c = byId.get(c.joinedTo);
  }
  if (c && !c.deletedAt) return c;
  if (!c || c.joinedTo != null || c.localOnly) return null;
  const knew = isObj(c.joined) && Object.hasOwn(c.joined, from.id);
  return (byName.get(lc(c.name)) || []).find(o => !knew || String(o.updatedAt) > String(c.deletedAt)) || null;
}

// Categories of one name (any case) become the one with the smaller id; an
// untouched default category without live snippets goes.
// `touch(entry, kind)`, when given, stamps what moves or yields instead of
// `stamp` (the merge's rule for its own changes).
export function tidyCategories(d, stamp, touch = null) {
  const mark = (e, kind) => (touch ? touch(e, kind) : (e.updatedAt = stamp));
  let changed = false;
  const cats = live(listOf(d, 'categories'));
  const snips = live(listOf(d, 'snippets'));
  // A snippet filed, by an edit made elsewhere before that computer knew
  // of the join, under a category joined into another belongs to the kept
  // one, at every merge: else it would end "Ohne Kategorie" for good.
  const byId = new Map();
  for (const c of listOf(d, 'categories')) if (isObj(c) && c.id != null && !byId.has(c.id)) byId.set(c.id, c);
  // The live ones of each name, the smallest id first.
  const byName = new Map();
  for (const c of [...cats].sort((a, b) => (String(a.id) < String(b.id) ? -1 : 1))) {
    if (!byName.has(lc(c.name))) byName.set(lc(c.name), []);
    byName.get(lc(c.name)).push(c);
  }
  for (const s of snips) {
    const to = s.categoryId == null ? null : keptCategory(byId, s.categoryId, byName);
    if (!to || to.id === s.categoryId) continue;
    s.categoryId = to.id;
    mark(s, 'snippet');
    changed = true;
  }
  const byCat = new Map();
  for (const s of snips) {
    if (s.categoryId == null) continue;
    if (!byCat.has(s.categoryId)) byCat.set(s.categoryId, []);
    byCat.get(s.categoryId).push(s);
  }
  const keeper = new Map();
  for (const c of cats) {
    const name = lc(c.name);
    const other = keeper.get(name);
    if (!other) { keeper.set(name, c); continue; }
    const [stay, go] = String(c.id) < String(other.id) ? [c, other] : [other, c];
    keeper.set(name, stay);
    const moving = byCat.get(go.id) || [];
    for (const s of moving) {
      s.categoryId = stay.id;
      mark(s, 'snippet');
    }
    byCat.set(stay.id, (byCat.get(stay.id) || []).concat(moving));
    byCat.delete(go.id);
    softDelete(go, mark(go, 'category'));
    go.joinedTo = stay.id;
    // In a merge the kept one names the join too: a service that keeps only
    // a record's last row drops the joined one's row once a user's deletion
    // of it made elsewhere arrives, and that computer learns of the join
    // from the kept one.
    if (touch && !isSeed(stay)) {
      stay.joined = { ...(isObj(stay.joined) ? stay.joined : {}), [go.id]: go.deletedAt };
      touch(stay, 'category');
    }
    changed = true;
  }
  for (const c of cats) {
    if (c.deletedAt || !isSeed(c) || (byCat.get(c.id) || []).length) continue;
    softDelete(c, stamp);
    changed = true;
  }
  return changed;
}

// Untouched defaults whose seedKey is in `keys` are deleted.
export function dropSeeds(d, keys, stamp) {
  if (!keys || !keys.length) return 0;
  const wanted = new Set(keys);
  let n = 0;
  for (const k of SEED_LISTS) {
    for (const e of listOf(d, k)) {
      if (isObj(e) && e.seedKey && wanted.has(e.seedKey) && isSeed(e)) {
        softDelete(e, stamp);
        n++;
      }
    }
  }
  return n;
}

// The account is the reference at a first sign-in: untouched defaults that
// no comparison item names as its local side leave without a trace, so
// nothing about them reaches the account.
export function dropUnmatchedSeeds(d, remote, items, stamp) {
  const remoteLive = ALL_LISTS.reduce((n, k) => n + live(remote && remote[k]).length, 0);
  if (!remoteLive && !(remote && remote.deletedSeeds && remote.deletedSeeds.length)) return 0;
  const named = new Set();
  for (const it of items || []) if (it.kind !== 'settings' && it.local) named.add(it.local);
  let n = 0;
  for (const k of SEED_LISTS) {
    const before = listOf(d, k);
    const kept = before.filter(e => !(isSeed(e) && !named.has(e)));
    n += before.length - kept.length;
    if (kept.length !== before.length) d[k] = kept;
  }
  if (n) tidyCategories(d, stamp);
  return n;
}

// Whether this computer holds anything of its own (not a default, not "Geheim").
export function hasOwn(d) {
  return ALL_LISTS.some(k => live(listOf(d, k)).some(e => !e.localOnly && !isSeed(e)));
}

export function countSeeds(d) {
  return ALL_LISTS.reduce((n, k) => n + live(listOf(d, k)).filter(isSeed).length, 0);
}

// Deletes every untouched default and marks it switched off, which tells
// other computers at their first sign-in that the account has none.
export function removeSeeds(d, stamp) {
  let n = 0;
  for (const k of ALL_LISTS) {
    for (const e of live(listOf(d, k))) {
      if (!isSeed(e)) continue;
      softDelete(e, stamp);
      e.seedOff = true;
      n++;
    }
  }
  return n;
}
