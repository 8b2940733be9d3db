// What a merge settles once every row is in: the categories whose name a
// user deleted, the records given up at a first sign-in, and the links
// that names of records follow along joins.
import { clone, justAfter, lc, ownKeys, dropCarried } from './shared.js';
import { liveEntry, linkOf, keptAlong, collide } from './sync-index.js';
import { LIST_OF_KIND, newer } from './sync.js';
import { isObj } from '../values.js';

// A category a user deleted takes the name with it, the kept one of a join
// too, at the user's own time; a category joined into one deleted before it
// was made comes back.
export function settleCategories(m) {
  const { out, ix, stamp, rowJoins, gone, takeOver, resend, touch } = m;
  // Deleted here by a user, where a row tells of an older join into another.
  for (const [key, join] of rowJoins) {
    const [kind, id] = key.split('\n');
    const L = kind === 'category' ? ix.ids.categories.get(id) : null;
    if (isObj(L) && L.deletedAt && L.joinedTo == null && !L.localOnly && String(L.deletedAt) > join.t) gone.push([join.into, L.deletedAt]);
  }
  // At the user's own time: an edit of it made after the deletion wins.
  for (const [into, t] of gone) {
    const K = keptAlong(ix.ids.categories, into);
    if (!isObj(K) || K.deletedAt || K.localOnly || !(t > String(K.updatedAt))) continue;
    const dead = clone(K);
    dead.updatedAt = dead.deletedAt = t;
    // A category of the name made after that deletion carries the name on:
    // what is filed under the deleted one, also by an edit that did not
    // know of the deletion, belongs there. Stamped just after the deletion,
    // so that it wins over the same deletion made where that category was
    // not known yet.
    const heir = out.categories.filter(c => liveEntry(c) && !c.localOnly && c !== K && lc(c.name) === lc(K.name) &&
      String(c.updatedAt) > t).sort((a, b) => (String(a.id) < String(b.id) ? -1 : 1))[0];
    if (heir) {
      dead.joinedTo = heir.id;
      dead.updatedAt = justAfter(t, stamp);
    }
    takeOver('categories', 'category', K, dead);
    resend.push({ kind: 'category', id: dead.id });
  }
  // A category joined into one of its name that a user had deleted before
  // this one was made: the deletion does not beat it. It comes back a
  // millisecond after its join, the same on every computer, and takes the
  // snippets filed under the deleted one.
  const back = new Map();
  for (const e of out.categories) {
    const K = isObj(e) && e.deletedAt && e.joinedTo != null ? ix.ids.categories.get(e.joinedTo) : null;
    if (!isObj(K) || !K.deletedAt || K.joinedTo != null || K.localOnly || !(String(K.deletedAt) < String(e.updatedAt))) continue;
    const r = clone(e);
    delete r.joinedTo;
    delete r.wasJoinedTo;
    r.deletedAt = null;
    r.updatedAt = justAfter(e.updatedAt, stamp);
    takeOver('categories', 'category', e, r);
    resend.push({ kind: 'category', id: r.id });
    if (!back.has(K.id)) back.set(K.id, r.id);
  }
  // The deleted one names its heir, as above: a snippet filed under it by
  // an edit that reaches a computer later, where no category comes back,
  // belongs there too.
  for (const [id, heir] of back) {
    const K = ix.ids.categories.get(id);
    const dead = clone(K);
    dead.joinedTo = heir;
    dead.updatedAt = justAfter(K.updatedAt, stamp);
    takeOver('categories', 'category', K, dead);
    resend.push({ kind: 'category', id });
  }
  if (back.size) {
    for (const sn of out.snippets) {
      if (!liveEntry(sn) || sn.localOnly || !back.has(sn.categoryId)) continue;
      sn.categoryId = back.get(sn.categoryId);
      touch(sn, 'snippet');
    }
  }
}

// Records this computer gave up at a first sign-in, as the rows left them.
export function settleGivenUp(m) {
  const { ix, stamp, gaveUp, sentEdit, takeOver, resend, touch, joinTwin, linkDeletion } = m;
  // A record this computer gave up at its first sign-in for the account's
  // identical one, alive again from a computer that held it too, while that
  // one is deleted: it lives on for that one, as one that came back for a
  // deleted one does. The deleted one links to it, on every computer, and
  // menu entries follow. So too the other way round: held by the account as
  // deleted, the given-up one lives on here in the one it became.
  for (const g of Array.isArray(gaveUp) ? gaveUp : []) {
    const list = isObj(g) && g.kind !== 'category' ? LIST_OF_KIND[g.kind] : null;
    const e = list ? ix.ids[list].get(g.id) : null;
    const K = e ? ix.ids[list].get(g.into) : null;
    if (!isObj(e) || e.localOnly || !isObj(K) || K.localOnly || K === e) continue;
    const [dead, heir] = liveEntry(e) ? [K, e] : [e, K];
    // An edit of the given-up id that left its computer before a deletion
    // that did not know of this is an edit of the one it became. Not of one
    // given up "Geheim": the account's versions of it ended with its switch.
    const v = dead === e && liveEntry(K) && !g.localOnly ? sentEdit(g.kind, e) : null;
    if (v) {
      const r = ownKeys(clone(v));
      dropCarried(r);
      r.id = K.id;
      r.deletedAt = null;
      if (isObj(K.joined)) r.joined = clone(K.joined); else delete r.joined;
      if (newer(r, K)) {
        takeOver(list, g.kind, K, r);
        resend.push({ kind: g.kind, id: r.id });
        collide(ix, g.kind, r, touch, joinTwin);
      }
    }
    // The one it became deleted after it became it, and the copy that came
    // back no newer than what was given up here: the deletion was of this
    // record as well, and the copy goes.
    if (dead === K && K.deletedAt && typeof g.at === 'string' && String(K.deletedAt) >= g.at && liveEntry(e) && !(String(e.updatedAt) > g.at)) {
      const gone = ownKeys(clone(e));
      delete gone.seed;
      gone.editedAt = e.updatedAt;
      gone.updatedAt = gone.deletedAt = justAfter(K.deletedAt, stamp);
      gone.joinedTo = K.id;
      takeOver(list, g.kind, e, gone);
      resend.push({ kind: g.kind, id: gone.id });
      continue;
    }
    if (!dead.deletedAt || !liveEntry(heir) || linkOf(dead) != null) continue;
    linkDeletion(list, g.kind, dead, heir.id);
  }
}

// The links that menu entries and other names follow, once every row is in.
// Answers the function that names where a record lives on, and whether a
// deletion held here took a link.
export function settleLinks(m) {
  const { ix, rowJoins, linkDeletion } = m;
  let changed = false;
  // What names a record follows every join this computer knows of, its own
  // and those the rows told of.
  const kept = (kind, id) => {
    const list = LIST_OF_KIND[kind];
    if (!list || kind === 'category') return id;
    const path = [];
    // Each link on the way, with the time of the version that holds it
    // (of its deletion, where that is the later).
    const links = [];
    let at = id;
    while (!path.includes(at)) {
      path.push(at);
      const e = ix.ids[list].get(at);
      const told = rowJoins.get(kind + '\n' + at);
      // A "Geheim" record is not the account's: its menu entries follow the
      // account's record as the other computers' do.
      const own = e ? linkOf(e) ?? (e.localOnly ? e.wasJoinedTo : null) : null;
      const into = own ?? ((!e || e.deletedAt || e.localOnly) && told ? told.into : null);
      if (into == null) return at;
      links.push({ into: String(into), t: own != null ? [String(e.updatedAt), String(e.deletedAt ?? '')].sort()[1] : String(told.t) });
      at = into;
    }
    // Records that link to each other in a ring (joins that crossed, or one
    // that came back for another and went "Geheim" in turn) stand for one:
    // every computer names the same of them, wherever its entry started,
    // and whichever of them it keeps "Geheim": the one the newest link
    // leads to, of two as new the smallest id.
    const ring = links.slice(path.indexOf(at));
    ring.sort((a, b) => (a.t !== b.t ? (a.t > b.t ? -1 : 1) : a.into < b.into ? -1 : 1));
    return ring[0].into;
  };
  // A deletion held here that a row shows was joined before: it keeps the
  // link from now on, and sends it, as a service that keeps only a record's
  // last row has dropped the join.
  for (const [key, join] of rowJoins) {
    const [kind, id] = key.split('\n');
    if (kind === 'category') continue;
    const e = ix.ids[LIST_OF_KIND[kind]].get(id);
    // Kept "Geheim" here: the link stays here, for menu entries that come later.
    if (isObj(e) && e.localOnly && !e.deletedAt && e.wasJoinedTo == null) { e.wasJoinedTo = join.into; changed = true; }
    if (!isObj(e) || !e.deletedAt || e.localOnly || linkOf(e) != null || String(e.updatedAt) < join.t) continue;
    linkDeletion(LIST_OF_KIND[kind], kind, e, join.into);
  }
  return { kept, changed };
}
