// The indexes a merge looks records up in, and what it judges with them:
// twins, collisions and the records joined ones stand for.
import { lc, pcClash, keyClash, sameEdits, sameHotkey, stable, strip, noteYielded, keptOverAt, holdsAgainst } from './shared.js';
import { SYNC_KINDS } from './sync.js';
import { isObj } from '../values.js';

export const liveEntry = e => isObj(e) && !e.deletedAt && !e.draft;

export function addTo(map, key, e) {
  let set = map.get(key);
  if (!set) map.set(key, (set = new Set()));
  set.add(e);
  return set;
}
function takeFrom(map, key, e) {
  const set = map.get(key);
  if (!set) return null;
  set.delete(e);
  if (!set.size) map.delete(key);
  return set;
}

export function indexes(out) {
  const ids = {};
  const seeds = {};          // list → seedKey → entries
  const pos = new Map();     // entry → its rank (snippets before date strings, list order)
  const triggers = new Map(); // lower-cased trigger → live snippets and date strings
  const combos = new Map();  // lower-cased keys or keys2 → live hotkeys
  const bare = new Map();    // whole content → live hotkeys without keys (twins alike)
  const filed = new Map();   // entry → what it is filed under
  const lowest = new WeakMap(); // set → its entry of the lowest rank, while known
  const keepers = new Set();  // entries that were kept over others at a first sign-in
  let rank = 0;
  const file = (map, key, e) => {
    const set = addTo(map, key, e);
    const low = lowest.get(set);
    if (low && pos.get(e) < pos.get(low)) lowest.set(set, e);
  };
  const unfile = (map, key, e) => {
    const set = takeFrom(map, key, e);
    if (set && lowest.get(set) === e) lowest.delete(set);
  };

  function track(e, kind) {
    untrack(e);
    if (isObj(e) && isObj(e.keptOver)) keepers.add(e);
    if (!liveEntry(e)) return;
    const at = [];
    if (kind === 'hotkey') {
      const k1 = lc(e.keys), k2 = lc(e.keys2);
      for (const k of new Set([k1, k2])) if (k) { file(combos, k, e); at.push([combos, k]); }
      if (!e.keys) { const s = stable(strip(e)); file(bare, s, e); at.push([bare, s]); }
    } else if (kind === 'snippet' || kind === 'date') {
      const t = lc(e.trigger);
      if (t) { file(triggers, t, e); at.push([triggers, t]); }
    }
    filed.set(e, at);
  }
  function untrack(e) {
    for (const [map, key] of filed.get(e) || []) unfile(map, key, e);
    filed.delete(e);
  }
  function place(e, kind, list) {
    pos.set(e, (kind === 'date' ? 1e12 : 0) + rank++);
    if (e.id != null && !ids[list].has(e.id)) ids[list].set(e.id, e);
    if (e.seedKey) {
      const m = seeds[list];
      if (!m.has(e.seedKey)) m.set(e.seedKey, []);
      m.get(e.seedKey).push(e);
    }
    track(e, kind);
  }
  for (const { kind, list } of SYNC_KINDS) {
    ids[list] = new Map();
    seeds[list] = new Map();
    for (const e of out[list]) if (isObj(e)) place(e, kind, list);
  }
  const byRank = set => [...(set || [])].sort((a, b) => pos.get(a) - pos.get(b));
  // The first entry by rank that passes `ok`. The lowest of a set is kept
  // while it stays, so asking again and again does not look at every entry.
  const firstOf = (set, ok) => {
    if (!set) return null;
    const low = lowest.get(set);
    if (low && ok(low)) return low;
    let best = null, min = null;
    for (const e of set) {
      if (!min || pos.get(e) < pos.get(min)) min = e;
      if (ok(e) && (!best || pos.get(e) < pos.get(best))) best = e;
    }
    lowest.set(set, min);
    return best;
  };

  // Replaces `old` by `e` at the same place of its list.
  function replace(list, kind, i, old, e) {
    untrack(old);
    keepers.delete(old);
    out[list][i] = e;
    pos.set(e, pos.get(old));
    pos.delete(old);
    ids[list].set(e.id, e);
    if (old.seedKey) {
      const q = seeds[list].get(old.seedKey);
      if (q) q.splice(q.indexOf(old), 1);
    }
    if (e.seedKey) {
      if (!seeds[list].has(e.seedKey)) seeds[list].set(e.seedKey, []);
      seeds[list].get(e.seedKey).push(e);
    }
    track(e, kind);
  }

  // A shared entry's new name passes over local-only entries, which then
  // yield it: names that never travel would give it a different name on
  // every computer.
  // A name held by the entry's twin counts as free: the two then become one.
  function uniqueTrigger(t, self, twin) {
    const base = String(t == null ? '' : t);
    const free = c => ![...(triggers.get(lc(c)) || [])].some(o => o.id !== self.id && pcClash(o.pcId, self.pcId) &&
      (self.localOnly || !o.localOnly) && !twin(o, c));
    if (free(base)) return base;
    for (let n = 2; ; n++) if (free(base + n)) return base + n;
  }
  const kindOf = e => (pos.get(e) >= 1e12 ? 'date' : 'snippet');
  // Given up at a first sign-in for a record that lives on here (the later
  // of two choices counts).
  const givenUp = e => [...keepers].some(x => x !== e && liveEntry(x) && !x.localOnly && holdsAgainst(x, e));
  return { ids, seeds, triggers, combos, bare, track, untrack, place, replace, byRank, firstOf, uniqueTrigger, kindOf, givenUp };
}

// The record a deleted one was joined into, even when a later deletion that
// did not know of the join replaced the joined one: references follow it.
export const linkOf = e => (isObj(e) && e.deletedAt ? e.joinedTo ?? e.wasJoinedTo ?? null : null);

// The record a joined one now stands for: along `joinedTo` while the
// record is deleted as joined; itself when it is not joined.
export function keptAlong(ids, id) {
  let e = ids.get(id);
  const seen = new Set();
  while (isObj(e) && e.deletedAt && e.joinedTo != null && !seen.has(e)) {
    seen.add(e);
    const next = ids.get(e.joinedTo);
    if (!next) break;
    e = next;
  }
  return e;
}
// A snippet's category as twins must share it: the name of the live
// category it is filed under after the joins of categories, else none.
export function categoryKey(ix, e) {
  if (e.categoryId == null || e.categoryId === '') return '';
  const c = keptAlong(ix.ids.categories, e.categoryId);
  return isObj(c) && !c.deletedAt ? lc(c.name) : '';
}
const same = (ix, kind, a, b) => (kind === 'snippet' || kind === 'date' || kind === 'hotkey') &&
  sameEdits(kind, a, b, kind === 'snippet' ? categoryKey(ix, a) : '', kind === 'snippet' ? categoryKey(ix, b) : '');

// The local entry that an incoming snippet or date string equals (the first
// live one of its trigger), a hotkey equal to the first on its keys, or the
// first keyless hotkey it equals: keyless ones never collide, so the first of
// an action may differ while an identical one sits behind it, in another
// order on another computer. A local-only entry is no twin, nor does it hide
// one behind it: it never travels, so the account's record must come in
// beside it, and the other computers, which lack it, judge without it.
const isTwin = (ix, kind, o, r) => !o.localOnly && ix.kindOf(o) === kind && same(ix, kind, o, r);
export function twinOf(ix, kind, r) {
  let first = null;
  if (kind === 'snippet' || kind === 'date') {
    first = ix.firstOf(ix.triggers.get(lc(r.trigger)), o => o !== r && isTwin(ix, kind, o, r));
  } else if (kind === 'hotkey') {
    first = r.keys
      ? ix.firstOf(ix.combos.get(lc(r.keys)), h => h !== r && !h.localOnly && lc(h.keys) === lc(r.keys))
      : ix.firstOf(ix.bare.get(stable(strip(r))), o => o !== r && !o.localOnly);
    if (!first || !sameHotkey(first, r)) return null;
  }
  return first;
}

// Of two colliding entries the one with the greater id yields, the same on
// every computer, so two computers never rename each other back and forth.
// A local-only entry yields to a shared one: what never travels must not
// rename what every computer holds. A record its user kept at a first
// sign-in over the account's on the same trigger or keys (`keptOver`)
// holds them against that one. One given up so yields to every other too:
// by the ids alone it might beat a third one that beats the kept one, and
// which of the three holds the name would hang on the order they came in.
function yields(ix, e, o) {
  if (!!e.localOnly !== !!o.localOnly) return !!e.localOnly;
  if (keptOverAt(e, o) !== keptOverAt(o, e)) return holdsAgainst(o, e);
  const [ge, go] = [ix.givenUp(e), ix.givenUp(o)];
  if (ge !== go) return ge;
  return String(e.id) > String(o.id);
}
export function collide(ix, kind, e, touch, join) {
  if (!liveEntry(e)) return;
  if (kind === 'snippet' || kind === 'date') {
    const others = ix.byRank(ix.triggers.get(lc(e.trigger))).filter(o => o !== e && pcClash(o.pcId, e.pcId));
    for (const o of others) {
      const eLost = yields(ix, e, o);
      const loser = eLost ? e : o;
      const k = ix.kindOf(loser);
      ix.untrack(loser);
      loser.trigger = ix.uniqueTrigger(loser.trigger, loser, (o, c) => !loser.localOnly && isTwin(ix, k, o, { ...loser, trigger: c }));
      touch(loser, k);
      ix.track(loser, k);
      // Renamed onto its twin: the two become one, as where it arrives
      // under that name.
      const twin = !loser.localOnly && twinOf(ix, k, loser);
      const gone = twin && join(loser, twin, k);
      if (!loser.localOnly && !gone) collide(ix, k, loser, touch, join);
      if (eLost) return;
    }
    return;
  }
  if (kind !== 'hotkey') return;
  if (e.keys2 && lc(e.keys2) === lc(e.keys)) {
    ix.untrack(e);
    e.keys2 = '';
    touch(e, 'hotkey');
    ix.track(e, 'hotkey');
  }
  for (const f of ['keys', 'keys2']) {
    if (!e[f]) continue;
    const combo = lc(e[f]);
    for (const o of ix.byRank(ix.combos.get(combo))) {
      if (o === e || !keyClash(e, o)) continue;
      for (const g of ['keys', 'keys2']) {
        if (!e[f] || lc(o[g]) !== combo) continue;
        const eLost = yields(ix, e, o);
        const [loser, field] = eLost ? [e, f] : [o, g];
        ix.untrack(loser);
        const before = loser.updatedAt, gave = loser[field];
        loser[field] = '';
        touch(loser, 'hotkey');
        noteYielded(loser, before, { [field]: gave });
        ix.track(loser, 'hotkey');
        // Without keys now, it may be the twin of one that never had any:
        // joined here as where it arrives without keys.
        const twin = !loser.keys && !loser.keys2 && twinOf(ix, 'hotkey', loser);
        if (twin) join(loser, twin, 'hotkey');
      }
    }
  }
}
