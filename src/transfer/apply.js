// Taking over the user's choice on the items of a comparison into a copy of
// the local state. One time stamp for the whole call; ids from the caller.
import { clone, lc, renameRefs, stable, justAfter, noteYielded, holdsAgainst, laterChoices } from './shared.js';
import { forTarget } from './target.js';
import { isObj } from '../values.js';

const LISTS = ['categories', 'snippets', 'dateStrings', 'hotkeys'];
const LIST_OF = { snippet: 'snippets', date: 'dateStrings', hotkey: 'hotkeys' };

// What taking a record over may change in it.
const RETAKEN = ['trigger', 'categoryId', 'keys', 'keys2'];
const text = v => (v == null ? '' : String(v));

// id → the first entry with it, deleted ones included.
function idsOf(list) {
  const m = new Map();
  for (const e of list) if (isObj(e) && e.id != null && !m.has(e.id)) m.set(e.id, e);
  return m;
}

// Maps an incoming category id to one of out's: the same id (revived when
// deleted), else a live category of the same name, else a copy appended last.
// A category joined into another stands for the kept one. In sync mode a
// deleted one stays deleted: that was its last user action, and a revival
// stamped with the import's time would beat it on every computer.
function categoryMapper(out, incoming, stamp, sync) {
  const ids = idsOf(out.categories);
  const byName = new Map();
  let top = -1;
  const note = c => {
    if (!byName.has(lc(c.name))) byName.set(lc(c.name), c);
    top = Math.max(top, Number.isFinite(c.sortOrder) ? c.sortOrder : 0);
  };
  for (const c of out.categories) if (isObj(c) && !c.deletedAt) note(c);
  // A category deleted in the incoming state means "Ohne Kategorie" there, so
  // it is not recreated here.
  const theirs = idsOf(((incoming && incoming.categories) || []).filter(c => isObj(c) && !c.deletedAt));
  const joined = new Map(((incoming && Array.isArray(incoming.joins) && incoming.joins) || []).filter(j => isObj(j) && j.kind === 'category').map(j => [j.id, j]));

  return id => {
    if (id == null || id === '') return null;
    // One the other side joined into another (not known here) stands for the kept one.
    for (const seen = new Set(); !ids.has(id) && joined.has(id) && !seen.has(id);) {
      seen.add(id);
      id = joined.get(id).into;
    }
    let own = ids.get(id);
    for (const seen = new Set(); own && own.deletedAt && own.joinedTo != null && ids.has(own.joinedTo) && !seen.has(own);) {
      seen.add(own);
      own = ids.get(own.joinedTo);
    }
    if (own) {
      if (own.deletedAt && !sync) {
        own.deletedAt = null;
        own.updatedAt = stamp;
        note(own);
      }
      return own.id;
    }
    const inc = theirs.get(id);
    if (!inc) return null;
    const same = byName.get(lc(inc.name));
    if (same) return same.id;
    const c = clone(inc);
    c.sortOrder = top + 1;
    // Sync mode: the account's category keeps the account's time (just past
    // it when its place here differs); the import's time would beat a
    // deletion made elsewhere before it.
    const kept = sync && typeof inc.updatedAt === 'string' && inc.updatedAt;
    c.updatedAt = !kept ? stamp : c.sortOrder === inc.sortOrder ? inc.updatedAt : justAfter(inc.updatedAt, stamp);
    c.deletedAt = null;
    out.categories.push(c);
    ids.set(c.id, c);
    note(c);
    return c.id;
  };
}

export function apply(local, items, sel, opts = {}) {
  const out = clone(local) || {};
  for (const k of LISTS) if (!Array.isArray(out[k])) out[k] = [];
  if (!isObj(out.settings)) out.settings = {};
  const stamp = opts.now();
  const sync = !!opts.sync;
  const summary = { added: 0, replaced: 0, skipped: 0 };
  if (sync) summary.ignoredIds = [];

  const target = forTarget(out);
  const ids = { snippets: idsOf(out.snippets), dateStrings: idsOf(out.dateStrings), hotkeys: idsOf(out.hotkeys) };
  const category = categoryMapper(out, opts.incoming, stamp, sync);
  const choiceOf = id => (sel instanceof Map ? sel.get(id) : isObj(sel) && Object.hasOwn(sel, id) ? sel[id] : undefined);
  const settingStamps = () => (isObj(out.settings._st) ? out.settings._st : (out.settings._st = {}));

  // track() files the entry anew, so it leaves its old trigger or keys here.
  // Sync mode: the account's record taken under its own id keeps the
  // account's time, or takes one just after it when taking it changed it (a
  // name, a category): the time of the import would beat an edit or a
  // deletion made elsewhere before it.
  // The same for the account's record taken under a new id ("Beide
  // behalten"): its version, not an edit of it.
  // Sync mode: what a record that its user kept over another at a first
  // sign-in elsewhere holds, that other yields here too, as in a merge.
  const makeRoom = (e, kind) => {
    if (!sync) return;
    for (const o of target.holders(e, kind)) {
      if (!holdsAgainst(e, o)) continue;
      target.untrack(o);
      if (kind === 'hotkey') target.fixKeys(o);
      else o.trigger = target.uniqueTrigger(o.trigger, o.id, o.pcId);
      o.updatedAt = justAfter(o.updatedAt, stamp);
      target.track(o, kind);
    }
  };
  const finish = (e, kind, inc, copy = false) => {
    e.updatedAt = stamp;
    e.deletedAt = null;
    const gave = {};
    target.track(e, kind);
    makeRoom(e, kind);
    target.untrack(e);
    if (kind === 'hotkey') {
      const had = { keys: e.keys, keys2: lc(e.keys2) === lc(e.keys) ? '' : e.keys2 };
      target.fixKeys(e);
      for (const f of ['keys', 'keys2']) if (had[f] && !e[f]) gave[f] = had[f];
    } else {
      if (kind === 'snippet') e.categoryId = category(e.categoryId);
      e.trigger = target.uniqueTrigger(e.trigger, e.id, e.pcId);
    }
    if (sync && (inc.id === e.id || copy) && typeof inc.updatedAt === 'string') {
      const moved = RETAKEN.some(k => stable(e[k]) !== stable(inc[k]));
      e.updatedAt = moved ? justAfter(inc.updatedAt, stamp) : inc.updatedAt;
      // Keys it gave up to one held here, noted as a merge notes them.
      if (Object.keys(gave).length) noteYielded(e, inc.updatedAt, gave);
    }
    target.track(e, kind);
  };

  // Sync mode: what the user declined must not come back at the next pass.
  // A record kept here beside the account's on its trigger or keys holds
  // them on every computer: the collisions there let the account's yield,
  // whatever the ids (`keptOver`).
  const declined = it => {
    if (!sync) return;
    if (it.kind === 'settings') {
      const st = settingStamps();
      for (const k of Object.keys(it.inc)) {
        const v = out.settings[k];
        st[k] = { v: JSON.stringify(v === undefined ? null : v), t: stamp };
      }
      return;
    }
    const list = LIST_OF[it.kind];
    const mine = it.status === 'diff' && it.local ? ids[list].get(it.local.id) : undefined;
    if (mine) {
      mine.updatedAt = stamp;
      return;
    }
    if (it.one && keepAsOne(it)) return;
    if (!it.inc || it.inc.id == null) return;
    summary.ignoredIds.push(it.inc.id);
    // Just after its version, or the account's of it where that is newer (the
    // same record edited elsewhere), so that the choice travels to computers
    // that hold that version already; an edit made elsewhere since stays
    // newer. Two milliseconds: a merge elsewhere stamps its own change of
    // that version (a rename) one millisecond after it.
    // Not one the account holds as joined into another after this version:
    // the pass that follows settles that one as any pass does. One it holds
    // as deleted carries the choice all the same: another computer may bring
    // it back.
    const kept = it.status === 'clash' && it.local ? localOf(it) : undefined;
    const when = kept ? deletedWhen[localKind(it) + '\n' + kept.id] : undefined;
    const gone = kept && typeof when === 'string' && joinedIds.has(localKind(it) + '\n' + kept.id) &&
      !accountVersion.has(localKind(it) + '\n' + kept.id) && !(text(kept.updatedAt) > when);
    // A record the dialog showed as "Geheim" stays on this computer, whatever
    // another item made of it: so does the choice.
    if (kept && !gone && !kept.deletedAt && !kept.localOnly && !it.local.localOnly && kept.id !== it.inc.id) {
      kept.keptOver = { ...(isObj(kept.keptOver) ? kept.keptOver : {}), [it.inc.id]: stamp };
      const theirs = accountVersion.get(localKind(it) + '\n' + kept.id);
      const t = theirs && text(theirs.updatedAt) > text(kept.updatedAt) ? theirs.updatedAt : kept.updatedAt;
      kept.updatedAt = justAfter(justAfter(t, stamp), stamp);
    }
  };

  // Sync mode: a local entry identical to the account's under another id
  // becomes the account's record, so that the two computers hold one entry
  // with one id and each one's edits reach the other. Not one whose own id
  // the account holds too: that is the account's record in another version.
  const inAccount = new Set((items || []).filter(it => it.status === 'diff' && it.local && it.inc && it.local.id === it.inc.id)
    .map(it => it.kind + '\n' + it.local.id));
  // Another item may name the same local record (the account holds two on
  // its trigger): it finds it under the id it took, and a version an
  // earlier item put in stays, whatever the order of the items.
  const gaveUp = new Map();
  const retaken = new Set();
  // Ids the account holds, deleted ones too; how many items name each
  // local record.
  const accountIds = new Set((items || []).filter(it => it.kind !== 'settings' && it.inc && it.inc.id != null).map(it => it.kind + '\n' + it.inc.id));
  for (const k of (opts.incoming && Array.isArray(opts.incoming.deletedIds) && opts.incoming.deletedIds) || []) accountIds.add(k);
  const named = new Map();
  for (const it of items || []) if (it.kind !== 'settings' && it.local) named.set(it.kind + '\n' + it.local.id, (named.get(it.kind + '\n' + it.local.id) || 0) + 1);
  // This computer's record an item names, under the id it may have taken since.
  // (A date string for a snippet, or the reverse, where replacing is not offered.)
  const localKind = it => (!it.noReplace ? it.kind : it.kind === 'snippet' ? 'date' : 'snippet');
  const localOf = it => {
    const kind = localKind(it);
    return ids[LIST_OF[kind]].get(it.local.id) ?? ids[LIST_OF[kind]].get(gaveUp.get(kind + '\n' + it.local.id));
  };
  const deletedWhen = (opts.incoming && isObj(opts.incoming.deletedWhen) && opts.incoming.deletedWhen) || {};
  // The ids the account holds as joined into another, "kind\nid".
  const joinedIds = new Set(((opts.incoming && Array.isArray(opts.incoming.joins) && opts.incoming.joins) || []).map(j => j.kind + '\n' + j.id));
  // The account's version of each record, by kind and id.
  const accountVersion = new Map((items || []).filter(it => it.kind !== 'settings' && it.inc && it.inc.id != null).map(it => [it.kind + '\n' + it.inc.id, it.inc]));
  // The choices of this dialog a record holds (`keptOver` at this step's time).
  const chosenNow = e => (isObj(e.keptOver) ? Object.fromEntries(Object.entries(e.keptOver).filter(([, at]) => at === stamp)) : {});
  // The record this computer's clashing one becomes: the account's, under
  // its id, taking the given-up one's place (menu entries follow).
  const becomes = (t, it) => {
    const list = LIST_OF[it.kind];
    const from = t.id;
    target.untrack(t);
    ids[list].delete(from);
    ids[list].set(it.inc.id, t);
    gaveUp.set(it.kind + '\n' + from, it.inc.id);
    renameRefs(out.settings, it.kind, from, it.inc.id);
    // A "Geheim" one: what the account holds of its id is over.
    (summary.gaveUp || (summary.gaveUp = [])).push({ kind: it.kind, id: from, into: it.inc.id, ...(t.localOnly ? { localOnly: true } : {}) });
  };
  // Only where the account's id is free here, no other item names the
  // record, and the account does not hold the record under its own id too
  // (deleted ones included). A "Geheim" record is this computer's alone:
  // what the account holds of its id only as deleted (its switch, a join
  // made elsewhere before) is no version of it. Taken under its own id, it
  // would be an edit of the record it was joined into there.
  const heldAsOwn = (t, kind) => { const k = kind + '\n' + t.id; return accountIds.has(k) && !(t.localOnly && Object.hasOwn(deletedWhen, k)); };
  const mayBecome = (t, it) => !!t && it.inc.id != null && t === ids[LIST_OF[it.kind]].get(it.local.id) && named.get(it.kind + '\n' + t.id) === 1 &&
    !ids[LIST_OF[it.kind]].has(it.inc.id) && !heldAsOwn(t, it.kind);
  // One snippet in two versions, this computer's kept: it becomes the
  // account's record in this version, so that both computers hold one. A
  // version older than the account's, kept on purpose, wins by the time of
  // the choice; a newer one by its own.
  const keepAsOne = it => {
    const t = localOf(it);
    if (!t || t.deletedAt || t.localOnly || !mayBecome(t, it)) return false;
    const own = clone(t);
    becomes(t, it);
    for (const k of Object.keys(t)) delete t[k];
    for (const [k, v] of Object.entries(own)) if (k !== 'joined') t[k] = v;
    t.id = it.inc.id;
    if (it.inc.joined !== undefined) t.joined = clone(it.inc.joined);
    delete t.seed;
    if (!(text(own.updatedAt) > text(it.inc.updatedAt))) t.updatedAt = stamp;
    target.track(t, it.kind);
    return true;
  };

  const adopt = it => {
    // Found identical as kept on this computer alone: an item that replaced
    // it since made it another record, not this one.
    if (!sync || it.kind === 'settings' || !it.local || it.local.localOnly || !it.inc || it.inc.id == null) return;
    const list = LIST_OF[it.kind];
    const mine = ids[list].get(it.local.id);
    if (!mine || mine.localOnly || mine.id === it.inc.id || ids[list].has(it.inc.id) || inAccount.has(it.kind + '\n' + mine.id)) return;
    const from = mine.id;
    const made = text(mine.updatedAt);
    const own = retaken.has(mine) ? clone(mine) : null;
    target.untrack(mine);
    for (const k of Object.keys(mine)) delete mine[k];
    Object.assign(mine, clone(it.inc));
    delete mine.seed;
    if (own) {
      for (const k of Object.keys(mine)) if (k !== 'id' && k !== 'joined') delete mine[k];
      for (const [k, v] of Object.entries(own)) if (k !== 'id' && k !== 'joined') mine[k] = v;
    }
    // Made here after the account's version: it keeps its own time, or a
    // deletion of the account's record made before it would take it.
    if (made > text(mine.updatedAt)) mine.updatedAt = made;
    ids[list].delete(from);
    ids[list].set(mine.id, mine);
    gaveUp.set(it.kind + '\n' + from, mine.id);
    target.track(mine, it.kind);
    renameRefs(out.settings, it.kind, from, mine.id);
    (summary.gaveUp || (summary.gaveUp = [])).push({ kind: it.kind, id: from, into: mine.id });
  };

  for (const it of items || []) {
    if (it.status === 'same') {
      adopt(it);
      continue;
    }
    const choice = choiceOf(it.id);
    if (!choice || !choice.take) {
      declined(it);
      continue;
    }
    if (it.kind === 'settings') {
      const st = settingStamps();
      for (const [k, v] of Object.entries(it.inc)) {
        out.settings[k] = clone(v);
        st[k] = { v: JSON.stringify(v), t: stamp };
      }
      summary.replaced++;
      continue;
    }

    const list = LIST_OF[it.kind];
    let res;
    if (it.seedLocal && it.local) {
      const d = ids[list].get(it.local.id);
      if (d && !d.deletedAt) {
        target.untrack(d);
        d.deletedAt = stamp;
        d.updatedAt = stamp;
        delete d.seed;
      }
      res = 'add';
    } else if (it.status === 'new') {
      res = 'add';
    } else if (opts.policy === 'newer') {
      res = !it.noReplace && text(it.inc.updatedAt) > text(it.local && it.local.updatedAt) ? 'replace' : 'skip';
    } else {
      res = choice.res === 'replace' && it.noReplace ? 'skip' : choice.res;
    }

    if (res === 'replace') {
      const t = it.local ? ids[list].get(it.local.id) ?? ids[list].get(gaveUp.get(it.kind + '\n' + it.local.id)) : undefined;
      if (!t) {
        summary.skipped++;
        declined(it);
        continue;
      }
      // Sync mode: this computer's record that a clash replaces becomes the
      // account's record, under its id and in its version, and leaves no
      // trace: the user chose that record over their own, so an edit of it
      // made elsewhere before the choice is newer, and the text given up
      // does not come back. Not one the account holds under its own id,
      // deleted ones too (it is the account's record then; a "Geheim" one
      // only when the account holds it alive), nor where this
      // computer holds the account's id, nor one another item names too
      // (that one's version is put in as the choice's).
      if (sync && it.status === 'clash' && mayBecome(t, it)) {
        becomes(t, it);
        const chosen = chosenNow(t);
        for (const k of Object.keys(t)) delete t[k];
        Object.assign(t, clone(it.inc));
        delete t.draft;
        delete t.seed;
        finish(t, it.kind, it.inc);
        // What the user kept it over in this dialog, the user kept the record it becomes over.
        if (Object.keys(chosen).length) {
          t.keptOver = laterChoices(t.keptOver, chosen);
          if (t.updatedAt !== stamp) t.updatedAt = justAfter(justAfter(t.updatedAt, stamp), stamp);
        }
        retaken.add(t);
        summary.replaced++;
        continue;
      }
      const own = t.joined;
      const held = t.keptOver;
      for (const k of Object.keys(t)) if (k !== 'id') delete t[k];
      const src = clone(it.inc);
      delete src.id;
      // What was joined into the account's record was joined under its id.
      if (t.id !== it.inc.id) delete src.joined;
      if (t.id !== it.inc.id && own !== undefined) src.joined = own;
      // Another version of the record it is: what its user kept it over here
      // stays, the later of two choices over the same record.
      const theirs = stable(src.keptOver ?? null);
      if (isObj(held) && Object.keys(held).length) src.keptOver = laterChoices(src.keptOver, held);
      Object.assign(t, src);
      finish(t, it.kind, it.inc);
      // A choice the account's version does not hold travels with it as a
      // version of its own: under the account's stamp it would be a second
      // version of that one, and computers would keep either.
      if (sync && stable(t.keptOver ?? null) !== theirs && t.updatedAt !== stamp) t.updatedAt = justAfter(t.updatedAt, stamp);
      retaken.add(t);
      summary.replaced++;
    } else if (res === 'add' || res === 'both') {
      const e = clone(it.inc);
      // Sync mode: "Beide behalten" on a clash takes the account's record
      // itself, which holds its trigger and keys on every computer; this
      // computer's own takes the next free trigger (and yields its keys).
      // A copy under a new id would leave the account's id to come in again.
      const mine = sync && res === 'both' && it.status === 'clash' && it.local && e.id != null && !ids[list].has(e.id) ? localOf(it) : undefined;
      const aside = mine && !mine.deletedAt ? mine : undefined;
      if (!(sync && res === 'both' && it.status === 'clash' && mine) && (res === 'both' || e.id == null || ids[list].has(e.id))) e.id = opts.uuid();
      if (e.id !== it.inc.id) delete e.joined;
      if (res === 'both' && it.kind === 'hotkey' && e.id !== it.inc.id) {
        e.keys = '';
        if ('keys2' in e) e.keys2 = '';
      }
      if (opts.disabled) e.enabled = false;
      delete e.draft;
      delete e.seed;
      out[list].push(e);
      ids[list].set(e.id, e);
      if (aside) target.untrack(aside);
      finish(e, it.kind, it.inc, true);
      // A rename as a collision makes it: just after its version, so that an
      // edit or deletion of it made elsewhere since still wins.
      if (aside) {
        const was = stable([aside.trigger, aside.keys, aside.keys2]);
        if (it.kind === 'hotkey') target.fixKeys(aside);
        else aside.trigger = target.uniqueTrigger(aside.trigger, aside.id, aside.pcId);
        if (stable([aside.trigger, aside.keys, aside.keys2]) !== was) aside.updatedAt = justAfter(aside.updatedAt, stamp);
        target.track(aside, it.noReplace ? 'trigger' : it.kind);
        // The user's choice travels with the account's record, past its
        // version (and a merge's rename of it) as with "Überspringen".
        e.keptOver = { ...(isObj(e.keptOver) ? e.keptOver : {}), [aside.id]: stamp };
        e.updatedAt = justAfter(justAfter(e.updatedAt, stamp), stamp);
      }
      summary.added++;
      // Sync mode: the local version under the account's id must win the
      // next pass too, or the account's version comes back over it.
      if (sync && res === 'both' && it.status === 'diff' && it.local) {
        const mine = ids[list].get(it.local.id);
        if (mine) mine.updatedAt = stamp;
      }
    } else {
      summary.skipped++;
      declined(it);
    }
  }
  return { data: out, summary };
}
