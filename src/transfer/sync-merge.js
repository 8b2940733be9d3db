// Merging the account's rows into a copy of the document. Every lookup goes
// through indexes built once and kept up to date row by row, so a merge
// costs the size of the document plus the number of rows.
import { SETTINGS_KEYS } from './frame.js';
import { clone, isSeed, followRefs, justAfter, lc, stable, strip, ownKeys, dropCarried, laterChoices } from './shared.js';
import { liveEntry, addTo, indexes, linkOf, keptAlong, twinOf, collide, categoryKey } from './sync-index.js';
import { tidyCategories, dropSeeds } from './sync-seeds.js';
import { settleCategories, settleGivenUp, settleLinks } from './sync-settle.js';
import { SYNC_KINDS, LIST_OF_KIND, rowRecord, recordRow, newer } from './sync.js';
import { isObj } from '../values.js';

const KIND_ORDER = ['setting', 'category', 'snippet', 'date', 'hotkey'];
// Kinds whose kept record names what was joined into it (categories join by
// name, whichever row tells of it, and name their joins only for a deletion
// made where the join was not known).
const LISTED = new Set(['snippet', 'date', 'hotkey']);
// The joins a kept record names, as {id: time of the join}.
const joinedIn = r => ((LISTED.has(r.kind) || r.kind === 'category') && !r.deleted && isObj(r.body) && isObj(r.body.joined)
  ? Object.entries(r.body.joined).filter(([id, t]) => id !== '' && typeof t === 'string') : []);
const LISTS = SYNC_KINDS.map(k => k.list);
// What a merge changes on its own: names on collisions, categories on
// tidying. (Keys it only takes away: a kept one that lost them is given
// them back by a newer version and judged again.)
const RENAMED = ['trigger', 'categoryId'];
// b is a with a collision's number.
const numbered = (a, b) => typeof a === 'string' && typeof b === 'string' && lc(b).startsWith(lc(a)) && /^\d+$/.test(b.slice(a.length));
// e lacks a choice of c made after its version.
const lacks = (e, c) => isObj(c) && Object.entries(c).some(([o, t]) => typeof t === 'string' && t > String(e.updatedAt) &&
  !(String((isObj(e.keptOver) ? e.keptOver[o] : '') ?? '') >= t));
// A collision only appends a number to a trigger: one that differs in more
// is a user's edit.
const renamedOnly = (a, b) => {
  const [x, y] = [lc(a), lc(b)].sort((p, q) => p.length - q.length);
  return y.startsWith(x) && /^\d*$/.test(y.slice(x.length));
};

function mergeSetting(out, r) {
  if (!SETTINGS_KEYS.includes(r.id) || !isObj(r.body) || !Object.hasOwn(r.body, 'v')) return false;
  const s = out.settings;
  if (!isObj(s._st)) s._st = {};
  const stamp = s._st[r.id];
  if (isObj(stamp) && !(String(r.updatedAt) > String(stamp.t))) return false;
  s[r.id] = clone(r.body.v);
  s._st[r.id] = { v: JSON.stringify(r.body.v), t: r.updatedAt };
  return true;
}

export function syncMerge(local, rows, opts) {
  const out = clone(local) || {};
  for (const k of LISTS) if (!Array.isArray(out[k])) out[k] = [];
  if (!isObj(out.settings)) out.settings = {};
  const ignored = new Set(opts.ignored || []);
  const ignoredIds = [];
  let changed = false;
  const stamp = opts.now();

  const valid = (Array.isArray(rows) ? rows : []).filter(r => isObj(r) && typeof r.id === 'string' && r.id !== '' &&
    typeof r.updatedAt === 'string');
  const rankOf = r => { const i = KIND_ORDER.indexOf(r.kind); return i < 0 ? KIND_ORDER.length : i; };
  // Of a record's rows only the one it ends as counts: an older version
  // merged first would collide or join on its way through and leave a
  // rename behind that no other computer makes. A deletion whose record
  // came alive earlier in the same rows is kept as deleted, as when the rows
  // are taken one by one.
  const newest = new Map();
  const wasLive = new Set();
  valid.forEach((r, i) => {
    if (!LIST_OF_KIND[r.kind]) return;
    const key = r.kind + '\n' + r.id;
    if (!r.deleted) wasLive.add(key);
    const had = newest.get(key);
    if (had === undefined || newer(rowRecord(r), rowRecord(valid[had]))) newest.set(key, i);
  });
  const counts = (r, i) => !LIST_OF_KIND[r.kind] || newest.get(r.kind + '\n' + r.id) === i;
  const ordered = valid.map((r, i) => [rankOf(r), i, r]).filter(([, i, r]) => counts(r, i))
    .sort((a, b) => a[0] - b[0] || a[1] - b[1]).map(x => x[2]);

  // What the merge changes on its own (a collision's new name, a twin or a
  // category that yields, a snippet moving to the kept category) is stamped
  // just after the version it changed, not with the time of the merge: an
  // edit or deletion made elsewhere before the merge saw it is later, and
  // wins. Such entries are sent again with the next pass.
  const resend = [];
  const touch = (e, kind) => {
    e.updatedAt = justAfter(e.updatedAt, stamp);
    resend.push({ kind, id: e.id });
    return e.updatedAt;
  };

  const ix = indexes(out);
  // A record of this computer joined elsewhere into one it declined at its
  // first sign-in: taking the join alone would leave it with neither. It
  // takes the one it was joined into after all; that record's rows came
  // before, so the caller asks for every row again.
  const adopted = [];
  for (const row of ordered) {
    const list = LIST_OF_KIND[row.kind];
    const into = row.deleted && isObj(row.body) ? row.body.joinedTo : null;
    if (!list || typeof into !== 'string' || !ignored.has(into) || ix.ids[list].get(into)) continue;
    const L = ix.ids[list].get(row.id);
    if (!L || !liveEntry(L) || L.localOnly || !newer(rowRecord(row), L)) continue;
    ignored.delete(into);
    adopted.push(into);
  }
  // Of two identical twins the one with the greater id is kept as deleted
  // and what referred to it follows the other (at the end, along every
  // join); answers whether that was r. The joined one names the one it was
  // joined into, until a deletion of that one decides its fate (below).
  // The kept one names it too, with the time of the join: a service that
  // keeps only a record's last row drops the join's row once an edit of
  // the joined one made elsewhere arrives, and the computer that made that
  // edit learns of the join from the kept one.
  const joinTwin = (r, twin, kind) => {
    const [gone, kept] = r.id < String(twin.id) ? [twin, r] : [r, twin];
    ix.untrack(gone);
    delete gone.seed;
    gone.deletedAt = touch(gone, kind);
    gone.joinedTo = kept.id;
    // An untouched default stays one, as the rules for defaults look for those.
    if (LISTED.has(kind) && !isSeed(kept)) {
      kept.joined = { ...(isObj(kept.joined) ? kept.joined : {}), [gone.id]: gone.deletedAt };
      touch(kept, kind);
    }
    return gone === r;
  };
  const where = {};
  for (const k of LISTS) where[k] = new Map(out[k].map((e, i) => [e, i]));
  const takeOver = (list, kind, old, r) => {
    const i = where[list].get(old);
    where[list].delete(old);
    where[list].set(r, i);
    ix.replace(list, kind, i, old, r);
    changed = true;
  };
  const append = (list, kind, r) => {
    where[list].set(r, out[list].length);
    out[list].push(r);
    ix.place(r, kind, list);
    changed = true;
  };
  // A deletion that learns where its record lives on names that one from
  // now on, just after its own version, and goes out again.
  const linkDeletion = (list, kind, dead, into) => {
    const r = clone(dead);
    r.wasJoinedTo = into;
    r.updatedAt = justAfter(dead.updatedAt, stamp);
    takeOver(list, kind, dead, r);
    resend.push({ kind, id: r.id });
  };
  // A record new or back here: the twin of a live one, or it collides.
  const arrive = (r, kind) => {
    const twin = twinOf(ix, kind, r);
    if (!(twin && joinTwin(r, twin, kind))) collide(ix, kind, r, touch, joinTwin);
  };

  // A record held here as joined into one deleted here before any row: the
  // user deleted the kept one knowing of the join, so both are deleted, the
  // joined one from now on as a plain deletion (at least as new as the
  // revival below, which it then beats). A "Geheim" record decides nothing:
  // the account's version of it lives on without this computer.
  const keptOf = (e, list) => {
    const kept = isObj(e) && e.deletedAt && e.joinedTo != null ? ix.ids[list].get(e.joinedTo) : null;
    return kept && !kept.localOnly ? kept : null;
  };
  const joinedInto = (e, list) => {
    const kept = keptOf(e, list);
    return kept && kept.deletedAt && kept.joinedTo == null ? kept : null;
  };
  // Joined into an older version of a record that was already different in
  // more than what a merge renames: the join took an out-of-date copy of
  // the kept one for its twin. A snippet filed under another category than
  // one of the same name differs (a merge only moves it to the kept one).
  const staleJoin = (e, list) => {
    const kept = keptOf(e, list);
    return !!kept && liveEntry(kept) && String(kept.updatedAt) < String(e.updatedAt) &&
      (stable(strip(kept, RENAMED)) !== stable(strip(e, RENAMED)) || !renamedOnly(kept.trigger, e.trigger) ||
        (list === 'snippets' && categoryKey(ix, kept) !== categoryKey(ix, e)));
  };
  // A category joins by its name (tidying), never as a twin: its `joinedTo`
  // only tells where its snippets belong.
  const RECORDS = SYNC_KINDS.filter(k => k.kind !== 'category');
  for (const { kind, list } of RECORDS) {
    const joined = new Map();
    for (const e of out[list]) if (isObj(e) && e.deletedAt && e.joinedTo != null) addTo(joined, e.joinedTo, e);
    const settled = out[list].filter(e => joinedInto(e, list));
    while (settled.length) {
      const e = settled.pop();
      const kept = ix.ids[list].get(e.joinedTo);
      const t = justAfter(e.updatedAt, stamp);
      e.updatedAt = e.deletedAt = kept.deletedAt > t ? kept.deletedAt : t;
      e.wasJoinedTo = e.joinedTo;
      delete e.joinedTo;
      resend.push({ kind, id: e.id });
      changed = true;
      settled.push(...[...joined.get(e.id) || []].filter(o => o.joinedTo === e.id));
    }
  }

  // Joins the rows tell of, each record's newest: a computer may learn of a
  // join only from the joined record's deletion row, or from the kept one.
  const rowJoins = new Map();
  const tell = (key, into, t) => {
    const had = rowJoins.get(key);
    if (!had || t > had.t) rowJoins.set(key, { into, t });
  };
  // Records a kept one names as joined into it, whether or not their own
  // rows came.
  const named = [];
  // When each record was last joined, as far as this computer knows (a
  // deletion that keeps the link tells its own time, not the join's).
  const joinedAt = new Map();
  const joinTime = (key, t) => { if (!(joinedAt.get(key) >= t)) joinedAt.set(key, t); };
  for (const { kind, list } of RECORDS) for (const e of out[list]) if (isObj(e) && e.deletedAt && e.joinedTo != null) joinTime(kind + '\n' + e.id, String(e.updatedAt));
  for (const row of valid) {
    for (const [id, t] of joinedIn(row)) {
      tell(row.kind + '\n' + id, row.id, t);
      if (row.kind !== 'category') { named.push([row.kind, id]); joinTime(row.kind + '\n' + id, t); }
    }
    const into = row.deleted && isObj(row.body) ? row.body.joinedTo ?? (row.kind === 'category' ? null : row.body.wasJoinedTo) : null;
    if (!LIST_OF_KIND[row.kind] || typeof into !== 'string') continue;
    tell(row.kind + '\n' + row.id, into, row.updatedAt);
    if (row.body.joinedTo != null && row.kind !== 'category') joinTime(row.kind + '\n' + row.id, row.updatedAt);
  }
  // Each record's newest live version among the rows, and the ids that
  // records held here are joined into.
  const lastLive = new Map();
  for (const row of valid) {
    if (row.deleted || !LIST_OF_KIND[row.kind]) continue;
    const key = row.kind + '\n' + row.id;
    const r = rowRecord(row);
    if (!lastLive.has(key) || newer(r, lastLive.get(key))) lastLive.set(key, r);
  }
  const onto = {};
  const joinedOnto = list => onto[list] || (onto[list] = new Set([...out[list].filter(e => isObj(e) && e.deletedAt && e.joinedTo != null).map(e => e.joinedTo),
    ...[...rowJoins].filter(([k]) => LIST_OF_KIND[k.split('\n')[0]] === list).map(([, j]) => j.into)]));
  // Live versions here that a deletion row replaced.
  const replaced = new Map();
  // Joined copies held here as deleted that a later edit brought back: [kind, id, the one they were joined into].
  const revived = [];
  const bare = r => Object.keys(r).every(k => ['id', 'updatedAt', 'deletedAt', 'joinedTo', 'wasJoinedTo'].includes(k));
  // A first sign-in's choice (`keptOver`) travels with the version it was
  // made on; a newer version made elsewhere before the choice knows nothing
  // of it. Each record keeps every choice a live version of it among the
  // rows carries.
  const choices = new Map();
  // The triggers those versions held when the choices were made: "kind\nid" → [[trigger, choices]].
  const chosenOn = new Map();
  const noteChoices = (kind, r) => {
    if (!isObj(r) || !isObj(r.keptOver)) return;
    const k = kind + '\n' + r.id;
    choices.set(k, laterChoices(choices.get(k), r.keptOver));
    if (typeof r.trigger === 'string') addTo(chosenOn, k, [r.trigger, r.keptOver]);
  };
  for (const row of valid) if (!row.deleted && LIST_OF_KIND[row.kind]) noteChoices(row.kind, rowRecord(row));
  const seen = [];
  const judge = [];
  const gone = [];
  // Deletions of kept ones that live on here in another, with an edit made since (below).
  const laterKept = [];
  for (const row of ordered) {
    if (row.kind === 'setting') {
      if (mergeSetting(out, row)) changed = true;
      continue;
    }
    const list = LIST_OF_KIND[row.kind];
    if (!list) continue;
    const kind = row.kind;
    const r = rowRecord(row);

    const L = ix.ids[list].get(r.id);
    // A user's deletion of a category held here as joined into another:
    // made where the join was not known, it deleted the name, the kept one too.
    if (kind === 'category' && L && L.deletedAt && L.joinedTo != null && r.deletedAt && r.joinedTo == null && !L.localOnly && newer(r, L)) {
      gone.push([L.joinedTo, r.deletedAt]);
    }
    // A revival of a category held here as joined into one a user deleted
    // after it: the deletion of the name, made knowing of the join (or by
    // name), takes it too.
    if (kind === 'category' && L && L.deletedAt && L.joinedTo != null && !r.deletedAt && !L.localOnly && newer(r, L)) {
      const K = ix.ids.categories.get(L.joinedTo);
      if (isObj(K) && K.deletedAt && K.joinedTo == null && !K.localOnly && String(K.deletedAt) > String(r.updatedAt)) gone.push([r.id, K.deletedAt]);
    }
    if (kind !== 'category') {
      const own = linkOf(L) != null ? { into: linkOf(L), t: L.updatedAt } : null;
      const told = rowJoins.get(kind + '\n' + r.id);
      seen.push([kind, r.id, own && (!told || own.t > told.t) ? own : told]);
    }
    if (L) {
      if (L.localOnly || L.draft) continue;
      if (!newer(r, L)) {
        // This computer's own record back from the account: the other
        // computers judged it as a new one, twin of one they hold, and so
        // does this one.
        if (r.updatedAt === L.updatedAt && !r.deletedAt) judge.push([L, kind, 'twin']);
        // Another version under the same time, made apart (joins into the
        // same version of a record), that loses the tie: a service that keeps
        // only a record's last row may now hold that one instead of this, and
        // the computers that fetch it would keep it. This one goes out again.
        if (r.updatedAt === L.updatedAt) {
          const mine = recordRow(kind, L);
          if (mine && stable(r) !== stable(rowRecord(mine))) resend.push({ kind, id: L.id });
        }
        continue;
      }
      // The version held here carries a choice made after the newer one,
      // which bears a collision's number on the choice's trigger: a service
      // that keeps only a record's last row dropped the choice's row, and the
      // collision elsewhere was judged without it. The choice stays (below).
      if (!r.deletedAt && liveEntry(L) && !L.localOnly && numbered(L.trigger, r.trigger) && lacks(r, L.keptOver)) noteChoices(kind, L);
      // A deletion that did not know of the join keeps the link here: a menu
      // entry that names the record, arriving later, still follows it. It is
      // not sent again: a later stamp would beat edits made elsewhere since,
      // and at its own time the plain deletion wins the tie on the other
      // computers anyway.
      // One that lived on after the join (it came back for a kept one made
      // "Geheim") and was deleted so no longer stands for the one it was
      // joined into.
      const had = linkOf(L), told = linkOf(r);
      if (had != null && kind !== 'category' && r.deletedAt && told == null && !(String(r.editedAt ?? '') > String(L.updatedAt))) r.wasJoinedTo = had;
      // A later deletion of a kept one that lives on here in the one that
      // came back for it, by a user who did not know of the join either,
      // carries an edit made since: that one takes it (below), as where
      // both deletions came in one pass.
      else if (had != null && kind !== 'category' && L.joinedTo == null && r.deletedAt && r.joinedTo == null && (told == null || told === had)) laterKept.push([kind, had, r]);
      // This pass sent the live version here after the account's newer
      // deletion of it: a computer that never held the record took nothing
      // of the deletion and would take that version for a new record. The
      // deletion goes out again, after it.
      const again = r.deletedAt && r.joinedTo == null && liveEntry(L) && typeof opts.sentSince === 'string' &&
        String(L.updatedAt) >= opts.sentSince;
      // A deletion that carries nothing ("Geheim" switched on elsewhere) of
      // a record that another was joined into keeps its last version here:
      // the joined one comes back as that, with the edits made to it.
      if (kind !== 'category' && r.deletedAt && bare(r) && joinedOnto(list).has(r.id)) {
        const last = lastLive.get(kind + '\n' + r.id);
        const from = liveEntry(L) && (!last || newer(L, last)) ? L : last;
        if (from) for (const [k, v] of Object.entries(from)) if (!Object.hasOwn(r, k) && !['localOnly', 'draft', 'seed'].includes(k)) r[k] = clone(v);
        if (from) r.editedAt = from.updatedAt;
      } else if (again) {
        resend.push({ kind, id: r.id });
      }
      if (kind !== 'category' && r.deletedAt && liveEntry(L)) replaced.set(kind + '\n' + r.id, L);
      if (kind !== 'category' && !r.deletedAt && linkOf(L) != null) revived.push([kind, r.id, linkOf(L)]);
      takeOver(list, kind, L, r);
      // A record deleted here that comes back is judged as one new here:
      // else it would collide here and be a twin where it is new.
      judge.push([r, kind, L.deletedAt && !r.deletedAt ? 'arrive' : 'collide']);
      continue;
    }
    if (r.deletedAt && r.joinedTo != null && !ignored.has(r.id)) {
      // Held as joined, so that a deletion of the kept one can bring it back.
      append(list, kind, r);
      continue;
    }
    if (r.deletedAt) {
      // Held too when a record is joined into it: deleted by a user who did
      // not know of the join, it lets that one come back.
      if (!ignored.has(r.id) && (wasLive.has(kind + '\n' + r.id) || (kind !== 'category' && joinedOnto(list).has(r.id)))) append(list, kind, r);
      if (r.seedKey && dropSeeds(out, [r.seedKey], stamp)) {
        for (const { kind: k, list: l } of SYNC_KINDS) for (const e of ix.seeds[l].get(r.seedKey) || []) ix.track(e, k);
        changed = true;
      }
      continue;
    }
    if (ignored.has(r.id)) continue;
    if (r.seedKey && kind !== 'category') {
      const seed = (ix.seeds[list].get(r.seedKey) || []).find(isSeed);
      if (seed) {
        seed.deletedAt = stamp;
        seed.updatedAt = stamp;
        delete seed.seed;
        ix.track(seed, kind);
        changed = true;
      }
    }
    // Identical twins become one, the same on every computer: the smaller
    // id stays. Kept apart, neither computer would ever see the other's edits.
    // The greater one is kept as deleted, so that its deletion reaches the
    // computer that holds it alive, even if an edit there made it differ.
    append(list, kind, r);
    judge.push([r, kind, 'arrive']);
  }
  // The version that lacks some of them takes them just after itself, alike
  // on every computer that gets both, and is judged anew.
  for (const [k, all] of choices) {
    const [kind, id] = k.split('\n');
    const e = ix.ids[LIST_OF_KIND[kind]].get(id);
    if (!liveEntry(e) || e.localOnly || e.draft) continue;
    const merged = laterChoices(e.keptOver, all);
    if (stable(merged) === stable(isObj(e.keptOver) ? e.keptOver : {})) continue;
    // A version older than a choice it lacks, whose trigger is the one the
    // choice was made on with a collision's number: the collision was
    // judged without the choice, and the choice is the later word.
    const on = [...(chosenOn.get(k) || [])].find(([t, c]) => numbered(t, e.trigger) && lacks(e, c));
    if (on) e.trigger = on[0];
    e.keptOver = merged;
    touch(e, kind);
    ix.track(e, kind);
    changed = true;
    judge.push([e, kind, 'collide']);
  }
  for (const [kind, id] of named) {
    const L = ix.ids[LIST_OF_KIND[kind]].get(id);
    const own = linkOf(L) != null ? { into: linkOf(L), t: L.updatedAt } : null;
    const told = rowJoins.get(kind + '\n' + id);
    seen.push([kind, id, own && (!told || own.t > told.t) ? own : told]);
  }
  // Edits of joined records whose kept one a user deleted (below).
  const outlived = [];
  // So too the one that came back for a kept one deleted where the join was
  // not known, when a deletion of the kept one learnt later carries an edit
  // made after it came back.
  for (const [kind, into, K] of laterKept) {
    const list = LIST_OF_KIND[kind];
    const e = keptAlong(ix.ids[list], into);
    if (typeof K.editedAt === 'string' && ix.ids[list].get(K.id) === K && liveEntry(e) && !e.localOnly && e !== K && K.editedAt > String(e.updatedAt)) outlived.push([e, K, kind]);
  }
  // An edit made to a record after it was joined into another, on a
  // computer that did not know of the join yet, is an edit of the kept one:
  // that one takes it when it is the newer version, and the joined one is
  // joined again just after the edit, on every computer alike. A revival
  // (a millisecond after the join) is the merge's, not an edit.
  // So too an edit that left its computer before a deletion that did not
  // know of the join took the joined one (one deleted before any pass never
  // left it): the kept one takes it, the deletion stays as it is.
  const sentEdit = (kind, e) => {
    if (!isObj(e) || !e.deletedAt || e.joinedTo != null || e.localOnly) return null;
    const key = kind + '\n' + e.id;
    // What the rows hold came from the account; a version here that a
    // deletion row replaced only when it was here as the last pass began.
    // (The version a deletion carries may never have left its computer.)
    const here = replaced.get(key);
    const sent = !!here && typeof opts.sentSince === 'string' && String(here.updatedAt) < opts.sentSince;
    let v = sent ? here : null;
    const row = lastLive.get(key);
    if (row && (!v || newer(row, v))) v = row;
    return v;
  };
  for (const [kind, id, join] of seen) {
    const list = LIST_OF_KIND[kind];
    const e = ix.ids[list].get(id);
    const v = liveEntry(e) ? e : sentEdit(kind, e);
    // Against the join itself: the deletion that took the joined one may
    // carry the link with its own, later time.
    const at = !join ? null : v && v !== e ? (joinedAt.get(kind + '\n' + id) ?? join.t) : join.t;
    if (!join || !v || e.localOnly || !(String(v.updatedAt) > at) || v.updatedAt === justAfter(at, '')) continue;
    const K = keptAlong(ix.ids[list], join.into);
    if (v === e && isObj(K) && K.deletedAt && K.joinedTo == null && !K.localOnly && K !== e) { outlived.push([e, K, kind]); continue; }
    if (!liveEntry(K) || K.localOnly || K === e) continue;
    // Keys it gave up to a record it collided with here are its user's: as
    // the kept one it is judged anew.
    const asK = ownKeys(clone(v));
    asK.deletedAt = null;
    delete asK.editedAt;
    asK.id = K.id;
    delete asK.joinedTo;
    delete asK.wasJoinedTo;
    if (isObj(K.joined)) asK.joined = clone(K.joined); else delete asK.joined;
    if (newer(asK, K)) {
      takeOver(list, kind, K, asK);
      resend.push({ kind, id: K.id });
      judge.push([asK, kind, 'collide']);
    }
    if (v !== e) continue;
    const gone = ownKeys(clone(e));
    delete gone.seed;
    gone.updatedAt = gone.deletedAt = justAfter(e.updatedAt, stamp);
    gone.joinedTo = K.id;
    takeOver(list, kind, e, gone);
    resend.push({ kind, id: gone.id });
  }
  // Judged once every row is in: a name that a later row frees (a deletion,
  // a new trigger) is no collision, as on a computer that got them together.
  // Twins become one before any collision: a record that joins its twin
  // leaves the name, and must not rename another on its way (a third one
  // kept over the twin at a first sign-in would lose its trigger by the
  // order of the rows).
  const judged = ([e, kind]) => liveEntry(e) && ix.ids[LIST_OF_KIND[kind]].get(e.id) === e;
  for (const [e, kind, how] of judge) {
    if (how === 'collide' || !judged([e, kind])) continue;
    const twin = twinOf(ix, kind, e);
    if (twin) { joinTwin(e, twin, kind); changed = true; }
  }
  for (const [e, kind, how] of judge) if (how !== 'twin' && judged([e, kind])) collide(ix, kind, e, touch, joinTwin);
  // A record joined into one that a row deleted was deleted by no one who
  // knew of the join: it comes back, a millisecond after its join or after
  // the version it takes, the same on every computer that knows that
  // version, so that the revivals are echoes of each other.
  // It comes back as the kept one was when a user deleted it after the
  // join, when the deletion carries it (a "Geheim" switch carries nothing):
  // the edits made to the two after the join are in there.
  // Of the kept one's versions the newest edit counts: a deletion made
  // where edits from elsewhere had not arrived carries an older version than
  // the one this computer held, or the rows hold. A deletion that does not
  // say when its version was made (an older program's) counts as newest.
  const HEAD = new Set(['id', 'updatedAt', 'deletedAt', 'joinedTo', 'wasJoinedTo', 'editedAt']);
  // Answers the version and the time of its edit, when known.
  const lastOf = (e, list, kind) => keptVersion(joinedInto(e, list), e, kind);
  const keptVersion = (K, e, kind) => {
    if (!K || !(String(K.updatedAt) > String(e.updatedAt))) return [e, null];
    const k = kind + '\n' + K.id;
    const carried = Object.keys(K).some(f => !HEAD.has(f)) ? K : null;
    // A version edited before the join is older than the joined one: the
    // two were twins then, or the join's copy was the newer (a kept one
    // that gave up its keys since carries them no more).
    const edited = carried ? (typeof K.editedAt === 'string' ? K.editedAt : K.updatedAt) : '';
    let best = null, t = String(e.updatedAt), known = null;
    if (edited > t) { best = carried; t = edited; known = typeof K.editedAt === 'string' ? t : null; }
    for (const v of [replaced.get(k), lastLive.get(k)]) {
      if (v && String(v.updatedAt) > t) { best = v; known = t = String(v.updatedAt); }
    }
    return best ? [best, known] : [e, null];
  };
  // A join made with an out-of-date copy of the kept one still made the two
  // one record, and the joined version is the newer: the kept one takes it
  // (the newest such join's), just after the join, alike on every computer.
  // An edit of the kept one made after the join beats it.
  const newestFirst = (a, b) => (String(a.updatedAt) !== String(b.updatedAt) ? (String(a.updatedAt) > String(b.updatedAt) ? -1 : 1) : String(a.id) < String(b.id) ? -1 : 1);
  for (const { kind, list } of RECORDS) {
    const stale = out[list].filter(o => staleJoin(o, list)).sort(newestFirst);
    for (const e of stale) {
      if (!staleJoin(e, list)) continue;
      const K = keptOf(e, list);
      const r = ownKeys(clone(e));
      r.id = K.id;
      delete r.joinedTo;
      delete r.wasJoinedTo;
      // It names what was joined into it, this one too.
      if (LISTED.has(kind)) r.joined = { ...(isObj(K.joined) ? K.joined : {}), [e.id]: String(e.deletedAt) }; else delete r.joined;
      r.deletedAt = null;
      r.updatedAt = justAfter(e.updatedAt, stamp);
      takeOver(list, kind, K, r);
      resend.push({ kind, id: r.id });
      collide(ix, kind, r, touch, joinTwin);
    }
  }
  for (const { kind, list } of RECORDS) {
    const heirs = new Map();
    for (const e of out[list].filter(o => joinedInto(o, list))) {
      const K = joinedInto(e, list);
      // The deleted one already lives on in another that came back for it
      // (where this join was not known): this one is that record too, and
      // joins it a millisecond after its own join, alike on every computer.
      const heir = K && linkOf(K) != null ? keptAlong(ix.ids[list], linkOf(K)) : null;
      if (liveEntry(heir) && !heir.localOnly && heir !== e) {
        const g = clone(e);
        delete g.wasJoinedTo;
        g.joinedTo = heir.id;
        g.updatedAt = g.deletedAt = justAfter(e.updatedAt, stamp);
        takeOver(list, kind, e, g);
        resend.push({ kind, id: g.id });
        continue;
      }
      if (K && linkOf(K) == null && (!heirs.has(K) || String(e.id) < heirs.get(K))) heirs.set(K, String(e.id));
      const [v, t] = lastOf(e, list, kind);
      const r = clone(v);
      delete r.editedAt;
      r.id = e.id;
      delete r.joinedTo;
      delete r.wasJoinedTo;
      if (isObj(e.joined)) r.joined = clone(e.joined); else delete r.joined;
      r.deletedAt = null;
      // Just after the version it takes: a computer that knew a newer one
      // brings that back later, and it wins.
      r.updatedAt = justAfter(t && t > String(e.updatedAt) ? t : e.updatedAt, stamp);
      takeOver(list, kind, e, r);
      resend.push({ kind, id: r.id });
      arrive(r, kind);
    }
    // The deleted one lives on in the one that came back: menu entries that
    // name it follow that one, the same on every computer, and an edit of it
    // made where the deletion was not known is an edit of that one.
    for (const [K, id] of heirs) linkDeletion(list, kind, K, id);
  }
  // A joined copy that an edit made after the kept one's deletion brought
  // back stands for that one now: menu entries that name it follow, the
  // same on every computer.
  for (const [kind, id, into] of revived) {
    const list = LIST_OF_KIND[kind];
    const e = ix.ids[list].get(id), K = ix.ids[list].get(into);
    if (!liveEntry(e) || e.localOnly || !isObj(K) || K === e || !K.deletedAt || K.localOnly || linkOf(K) != null ||
      !(String(e.updatedAt) > String(K.deletedAt))) continue;
    linkDeletion(list, kind, K, id);
  }
  // One that came back elsewhere for a kept one that a deletion took here,
  // from an older version than this computer held: it takes this one, just
  // after its time, as it would have come back here.
  for (const [kind, id, join] of seen) {
    const list = LIST_OF_KIND[kind];
    const e = ix.ids[list].get(id);
    const L = join ? replaced.get(kind + '\n' + join.into) : null;
    if (!L) continue;
    const K = ix.ids[list].get(join.into);
    // Newer than every version of it known here, the one that came back included.
    const t = String(L.updatedAt), rows = lastLive.get(kind + '\n' + join.into);
    if (!liveEntry(e) || e.localOnly || !joinedInto({ deletedAt: true, joinedTo: join.into }, list) || K === e ||
      !(t > String(e.updatedAt) && t > String(K.editedAt || '') && t >= String(rows ? rows.updatedAt : ''))) continue;
    const r = clone(L);
    dropCarried(r);
    r.id = e.id;
    r.deletedAt = null;
    r.updatedAt = justAfter(L.updatedAt, stamp);
    takeOver(list, kind, e, r);
    resend.push({ kind, id: r.id });
    arrive(r, kind);
  }
  // An edit of a joined record made where the join was not known, whose
  // kept one a user deleted who did not know of it either (one who did
  // deleted the joined one too, later than the edit): the edited one lives
  // on as that one record, as the kept one's newest version when that is
  // newer (just after it, as a revival), else as its own edit with the keys
  // it gave up to the kept one.
  for (const [e, K, kind] of outlived) {
    const list = LIST_OF_KIND[kind];
    if (ix.ids[list].get(e.id) !== e || !liveEntry(e)) continue;
    const [latest, t] = keptVersion(K, e, kind);
    // A version of unknown time (an older program's deletion) counts as newest.
    const v = latest !== e && (t == null || t > String(e.updatedAt)) ? latest : e;
    const r = ownKeys(clone(v));
    if (v === e && r.keys === e.keys && r.keys2 === e.keys2) continue;
    dropCarried(r);
    r.id = e.id;
    if (isObj(e.joined)) r.joined = clone(e.joined); else delete r.joined;
    r.deletedAt = null;
    r.updatedAt = justAfter(v !== e && t ? t : e.updatedAt, stamp);
    takeOver(list, kind, e, r);
    resend.push({ kind, id: r.id });
    collide(ix, kind, r, touch, joinTwin);
  }
  settleCategories({ out, ix, stamp, rowJoins, gone, takeOver, resend, touch });
  if (tidyCategories(out, stamp, touch)) changed = true;
  settleGivenUp({ ix, stamp, gaveUp: opts.gaveUp, sentEdit, takeOver, resend, touch, joinTwin, linkDeletion });
  const links = settleLinks({ ix, rowJoins, linkDeletion });
  if (links.changed) changed = true;
  if (followRefs(out.settings, links.kept)) changed = true;
  return { data: out, changed, ignoredIds, resend, adopted };
}
