// What the three-computer test expects, built only from what the users did:
// every action on every computer at its own time (signed in or not), the
// choices of a first sign-in's dialog, and the joins of identical twins that
// the computers report (each checked against the users' own versions). The
// page's data is read only to find out where it differs from that.

export const KINDS = [['category', 'categories'], ['snippet', 'snippets'], ['date', 'dateStrings'], ['hotkey', 'hotkeys']];
const LIST = Object.fromEntries(KINDS);
// The synced settings a user edits here; each ends as its last edit anywhere.
export const SETTINGS = ['theme', 'ctxMenus'];
const INITIAL = { theme: 'system', ctxMenus: [] };

const clone = x => (x === undefined ? undefined : JSON.parse(JSON.stringify(x)));
export function stable(v) {
  if (v === undefined || v === null) return 'null';
  if (Array.isArray(v)) return '[' + v.map(stable).join(',') + ']';
  if (typeof v === 'object') return '{' + Object.keys(v).sort().map(k => JSON.stringify(k) + ':' + stable(v[k])).join(',') + '}';
  return JSON.stringify(v);
}
const lc = s => String(s == null ? '' : s).toLowerCase();
// A collision renames by appending a number.
const base = t => lc(t).replace(/\d+$/, '');
export const liveRec = e => !!e && !e.deletedAt && !e.draft;
const shared = e => liveRec(e) && !e.localOnly;
// A merge's own change is stamped a few milliseconds after a user's version;
// the users' clock moves a second at a time.
const byMerge = t => typeof t === 'string' && !t.endsWith('.000Z');

export function makeModel(open) {
  const acts = new Map();      // kind:id → [{t, pc, type: 'put'|'del'|'secret', rec, void}]
  const settingActs = new Map(); // key → [{t, pc, v}]
  const declined = new Map();  // pc → ids it declined at its first sign-in
  const parent = new Map();    // kind:id → kind:id, the record it was last joined into
  const catName = new Map();   // category id → lower-cased name
  const failures = [];         // found while the run goes on
  const checkedJoins = new Set();
  const adopted = new Map();   // kind:id → [{pc, into: kind:id, holders}], ids first sign-ins gave up for the account's
  const passes = new Map();    // pc → the times its passes ended
  const passedTo = new Map();  // pc → [time, account] of each of its passes
  const seen = new Map();      // kind:id → pc → the newest version of it that computer held
  const holders = new Map();   // kind:id → computers whose user took it from an account
  const joinHolders = new Map(); // kind:id → computers that held it as joined into another
  const joinedInto = new Set(); // 'kind:id>kind:id', each join of twins a computer made
  const claims = [];           // a first sign-in's choice of which of two records holds a trigger or keys

  const key = (kind, id) => kind + ':' + id;
  const voided = a => a.void && !(a.gaveUp && (a.gaveUp.into == null || root(a.gaveUp.from) !== root(a.gaveUp.into)) &&
    [...(seen.get(a.gaveUp.from) || [])].some(([pc, t]) => pc !== a.pc && t >= a.t));
  // Each record belongs where its newest join put it: one joined on two
  // computers into two different records (neither knowing of the other's
  // join) does not make those two one; they stay two records that each
  // hold what was joined into them, and the record follows its later join.
  const chain = k => { const out = [k]; while (parent.has(k) && !out.includes(parent.get(k))) out.push(k = parent.get(k)); return out; };
  const root = k => chain(k).at(-1);
  // a given up for b. The join keeps b, so a join of b into a made before is over.
  function join(kind, a, b) {
    const [ka, kb] = [key(kind, a), key(kind, b)];
    if (ka === kb) return;
    if (chain(kb).includes(ka)) parent.delete(kb);
    parent.set(ka, kb);
  }
  // A kept one that a user deleted, or made "Geheim", without knowing of a
  // join lives on in the one joined into it (the page names it as such):
  // that one now stands for both, and where it is joined later, both go.
  function heir(kind, k, j) {
    const [kk, kj] = [key(kind, k), key(kind, j)];
    // Only where a user did delete it, or made it "Geheim".
    if (kk === kj || !chain(kj).includes(kk) || !(acts.get(kk) || []).some(a => a.type !== 'put')) return;
    const up = parent.get(kk);
    parent.delete(kj);
    if (up !== undefined && up !== kj) parent.set(kj, up);
    parent.set(kk, kj);
  }
  // "Beide behalten" at a first sign-in: the user saw this computer's record
  // and the account's as two and kept both, whatever joined them before.
  // shown: only records taken beside this computer's own, not set against
  // one of them; a join a merge made of twins (the account names it) stays,
  // as nothing of it was shown.
  function split(kind, localId, incId, shown = true) {
    const [kl, ki] = [key(kind, localId), key(kind, incId)];
    if (root(kl) !== root(ki)) return;
    const k = chain(ki).includes(kl) ? ki : kl;
    if (!shown && joinedInto.has(k + '>' + parent.get(k))) return;
    parent.delete(k);
  }
  const add = (kind, id, act) => {
    const k = key(kind, id);
    if (!acts.has(k)) acts.set(k, []);
    acts.get(k).push(act);
    if (kind === 'category' && act.rec && act.rec.name) catName.set(id, lc(act.rec.name));
  };

  // What the user sees of a record and can edit: names up to a collision's
  // number, categories by name, sealed texts opened.
  function view(kind, e, known = () => true) {
    if (kind === 'category') return { name: lc(e.name) };
    if (kind === 'hotkey') {
      return { module: e.module, action: e.action, keys: lc(e.keys), keys2: lc(e.keys2), enabled: e.enabled !== false, params: e.params ?? null };
    }
    const v = { trigger: lc(e.trigger), mode: e.mode || 'confirm', enabled: e.enabled !== false };
    if (kind === 'date') return { ...v, format: e.format, ask: !!e.ask };
    // A snippet in a category a user deleted shows under "Ohne Kategorie".
    // Categories are one by name: a deletion of one joined with it takes it along.
    const gone = id => {
      const r = root(key('category', id));
      const l = [...acts].filter(([k]) => k.startsWith('category:') && root(k) === r).flatMap(([, l]) => l).filter(known).sort((x, y) => (x.t < y.t ? -1 : x.t > y.t ? 1 : 0));
      return l.length && l.at(-1).type === 'del';
    };
    return { ...v, text: e.encrypted ? open(e.enc) : e.text, encrypted: !!e.encrypted,
      cat: e.categoryId && !gone(e.categoryId) ? catName.get(e.categoryId) ?? '?' : '' };
  }
  // Two versions a join may take for one: equal in all the user edits.
  // Categories as the joining computer pc could know them: a deletion
  // made elsewhere counts once a pass has taken it from its computer.
  function twins(kind, a, b, pc) {
    const known = x => x.pc === pc || (passes.get(x.pc) || []).some(p => p > x.t);
    const x = view(kind, a, known), y = view(kind, b, known);
    if (x.trigger !== undefined) { x.trigger = base(x.trigger); y.trigger = base(y.trigger); }
    if (kind === 'hotkey' && (!x.keys || !y.keys)) { x.keys = y.keys = x.keys2 = y.keys2 = ''; }
    return stable(x) === stable(y);
  }

  return {
    failures,
    put(pc, kind, rec, t) { add(kind, rec.id, { t, pc, type: 'put', rec: clone(rec) }); },
    // A deletion takes with it what this computer holds as joined into the record.
    del(pc, kind, id, t, d) {
      add(kind, id, { t, pc, type: 'del' });
      const list = d[LIST[kind]];
      // This computer's own records that a first sign-in made this one (they
      // are gone from its list) go with it.
      const r = root(key(kind, id));
      for (const [k, l] of [...acts]) {
        const other = k.slice(kind.length + 1);
        if (k.startsWith(kind + ':') && other !== id && root(k) === r && l.some(a => a.pc === pc) && !list.some(e => e.id === other)) add(kind, other, { t, pc, type: 'del' });
      }
      const into = [id];
      for (let i = 0; i < into.length; i++) {
        for (const o of list) {
          const joined = o.deletedAt && (o.joinedTo === into[i] ||
            (kind === 'category' && o.joinedTo == null && byMerge(o.deletedAt) && lc(o.name) === catName.get(into[i])));
          if (joined && !into.includes(o.id)) { into.push(o.id); add(kind, o.id, { t, pc, type: 'del' }); }
        }
      }
    },
    secret(pc, kind, id, t) { add(kind, id, { t, pc, type: 'secret' }); },
    // A pass of this computer ended: what it held before has left it.
    passed(pc, t, account) {
      if (!passes.has(pc)) passes.set(pc, []);
      passes.get(pc).push(t);
      if (!passedTo.has(pc)) passedTo.set(pc, []);
      passedTo.get(pc).push([t, account]);
    },
    setting(pc, k, v, t) {
      if (!SETTINGS.includes(k)) return;
      if (!settingActs.has(k)) settingActs.set(k, []);
      settingActs.get(k).push({ t, pc, v: clone(v) });
    },
    decline(pc, id) { if (!declined.has(pc)) declined.set(pc, new Set()); declined.get(pc).add(id); },
    declinedBy: pc => declined.get(pc) || new Set(),
    resetDeclined(pc) { declined.delete(pc); },
    // The user took the account's version over its own at a first sign-in:
    // what it did to the record there since that version is dropped.
    // An edit that left this computer in a pass before lives on in the
    // copies others hold: the choice is no edit that could undo it. into:
    // the account's record this one became, if another; where another
    // computer holds the record apart from that one, the edit is still its.
    // A deletion or "Geheim" switch that a pass took to another account
    // than the one chosen from (`account`) stays that account's last word
    // on the record: the version chosen is older than it, the user made no
    // edit there after it, and the choice in one account cannot reach
    // another; back in that account the switch still holds.
    drop(pc, kind, id, after, before, into, account) {
      // This computer's copy no longer carries them.
      seen.get(key(kind, id))?.set(pc, after);
      for (const a of acts.get(key(kind, id)) || []) {
        if (a.pc !== pc || a.t <= after || a.t >= before) continue;
        const sent = (passes.get(pc) || []).some(p => p > a.t && p <= before);
        const went = (passedTo.get(pc) || []).find(([p]) => p > a.t && p <= before);
        if (a.type !== 'put' && account !== undefined && went && went[1] !== account) continue;
        a.void = true;
        if (sent) a.gaveUp = { from: key(kind, id), into: into == null ? null : key(kind, into) };
      }
    },
    // The account holds nothing of the record but its deletion at time
    // `until`: whatever any computer did to it up to then is over there.
    bury(kind, id, until) { for (const a of acts.get(key(kind, id)) || []) if (a.t <= until) a.void = true; },
    join,
    split,
    // At a first sign-in this computer's record identical to the account's
    // becomes the account's record under its id: from then on the two are
    // one, and a deletion of it anywhere is one of both.
    // held: the account signed into held the given-up id (deleted ones too),
    // so it stays there as that record's; else it leaves without a trace.
    // seen: the time of the version given up; an edit made elsewhere up to
    // it is in it, or older.
    adopt(pc, kind, localId, incId, t, held = false, seen = '') {
      const k = key(kind, localId);
      join(kind, localId, incId);
      if (!adopted.has(k)) adopted.set(k, []);
      // A computer that held it already joined into another got it by a pass: it travelled there too.
      adopted.get(k).push({ pc, t, held, seen: String(seen || ''), into: key(kind, incId), holders: [...(holders.get(k) || []), ...(joinHolders.get(k) || [])],
        over: [...joinedInto].filter(j => j.startsWith(k + '>')) });
    },
    known: (kind, id) => acts.has(key(kind, id)),
    // At a first sign-in on pc the user chose the record kind:id to hold
    // its trigger (or keys) `on` over the record other: on every computer
    // that holds both, as long as no user touched either since.
    claim(pc, kind, id, other, on, t) { claims.push({ pc, kind, id, other, on: lc(on), t }); },
    // A user took the account's record at a first sign-in: it is on this computer now.
    took(pc, kind, id) { const k = key(kind, id); if (!holders.has(k)) holders.set(k, new Set()); holders.get(k).add(pc); },
    // Joins a computer holds: each must join versions the users made equal.
    observe(pc, d) {
      for (const [kind, list] of KINDS) {
        for (const e of d[list]) {
          if (shared(e)) {
            const k = key(kind, e.id);
            if (!seen.has(k)) seen.set(k, new Map());
            if (!(seen.get(k).get(pc) >= e.updatedAt)) seen.get(k).set(pc, e.updatedAt);
          }
          if (!e.deletedAt) continue;
          if (e.joinedTo == null && e.wasJoinedTo != null && kind !== 'category') heir(kind, e.id, e.wasJoinedTo);
          let into = e.joinedTo;
          // Joined, then deleted with the kept one in the same pass: only the
          // kept one's list of its joins still says so.
          if (into == null && e.wasJoinedTo != null && kind !== 'category') {
            const k = d[list].find(x => x.id === e.wasJoinedTo);
            if (k && k.deletedAt && k.joined && typeof k.joined === 'object' && Object.hasOwn(k.joined, e.id)) into = e.wasJoinedTo;
          }
          if (into == null && kind === 'category' && byMerge(e.deletedAt)) {
            const kept = d.categories.filter(c => liveRec(c) && lc(c.name) === lc(e.name) && c.id < e.id).sort((a, b) => (a.id < b.id ? -1 : 1))[0];
            into = kept && kept.id;
          }
          if (into == null || !acts.has(key(kind, e.id))) continue;
          const jk = kind + ':' + e.id + '>' + into;
          // Two records already one (joined before, either way round) join
          // nothing that the users did not make one: the page says again
          // which of them stands for both.
          const already = root(key(kind, e.id)) === root(key(kind, into));
          if (!already && !checkedJoins.has(jk)) {
            checkedJoins.add(jk);
            // The versions users gave the kept one (an edit of any record
            // joined into it is its edit). Any of them, not only the last
            // before the join: an edit made elsewhere may not have reached
            // the joining computer yet; the merge undoes such a join once it
            // arrives, and the final checks see whether every edit survived.
            const r = root(key(kind, into));
            const versions = [...acts].filter(([k]) => k !== key(kind, e.id) && root(k) === r).flatMap(([, l]) => l)
              .filter(a => a.type === 'put' && !voided(a));
            if (kind !== 'category' && versions.length && !versions.some(a => twins(kind, a.rec, e, pc))) {
              failures.push(fail('twins that are not twins', `${pc} joined ${kind} ${e.id} ${JSON.stringify(view(kind, e))} into ${into}, which no user made equal to it: ` +
                JSON.stringify(versions.map(a => view(kind, a.rec))), [e.id, into]));
            }
          }
          joinedInto.add(key(kind, e.id) + '>' + key(kind, into));
          if (!joinHolders.has(key(kind, e.id))) joinHolders.set(key(kind, e.id), new Set());
          joinHolders.get(key(kind, e.id)).add(pc);
          // A first sign-in that gave the id up for an identical record of
          // the account after this join was made decided later: it stays so.
          const ad = (adopted.get(key(kind, e.id)) || []).at(-1);
          if (ad && ad.into !== key(kind, into) && ad.over.includes(key(kind, e.id) + '>' + key(kind, into))) continue;
          join(kind, e.id, into);
        }
      }
    },
    check: pcs => check(pcs),
  };

  // An id a first sign-in gave up, that the account signed into did not
  // hold, and that another computer had edited before: it stays a record of
  // its own with those edits (the user who gave it up never saw them), not
  // one with the record it became there.
  // Made elsewhere before the adoption, and newer than the version given
  // up: the adopting computer did not hold it.
  function unseen(a, ad) { return a.t < ad.t && a.t > ad.seen; }
  function apartIds() {
    const cut = new Set();
    for (const [k, list] of adopted) {
      const ad = list.at(-1);
      if (ad.held || parent.get(k) !== ad.into) continue;
      if ((acts.get(k) || []).some(a => a.type === 'put' && !a.void && !list.some(x => x.pc === a.pc) && unseen(a, ad))) cut.add(k);
    }
    return cut;
  }
  function groups() {
    const out = new Map();
    const cut = apartIds();
    const rootOf = k => { for (const x of chain(k)) if (cut.has(x)) return x; return root(k); };
    for (const k of acts.keys()) {
      const r = rootOf(k);
      if (!out.has(r)) out.set(r, []);
      out.get(r).push(k);
    }
    return out;
  }

  // pcs: [{name, data}]. Answers the failures, each with the records it names.
  function check(pcs) {
    const found = [];
    const gs = groups();
    const groupOf = new Map();
    for (const [r, ks] of gs) for (const k of ks) groupOf.set(k, r);
    for (const [r, ks] of gs) {
      const kind = r.split(':')[0];
      const list = LIST[kind];
      const ids = ks.map(k => k.slice(kind.length + 1));
      const all = ks.flatMap(k => acts.get(k).filter(a => !voided(a)).map(a => ({ ...a, id: k.slice(kind.length + 1) })));
      // An edit that its computer switched "Geheim" or deleted before any
      // pass never left it as a version: the others (and the records joined
      // with it) cannot know it, and its user took it back. But a deletion
      // carries the version it deletes: a record joined into that one comes
      // back with it when its computer did not hold the join (it then
      // deleted only the one it knew), and takes the newest edit.
      const comesBack = (x, id) => ks.some(k => joinedInto.has(k + '>' + key(kind, id)) &&
        !all.some(y => y.type === 'del' && y.pc === x.pc && y.t === x.t && key(kind, y.id) === k));
      const unsent = a => all.some(x => x.type !== 'put' && x.pc === a.pc && x.id === a.id && x.t > a.t &&
        !(passes.get(a.pc) || []).some(p => p > a.t && p <= x.t) && !(x.type === 'del' && comesBack(x, a.id)));
      // An edit another computer made before the adoption to an id that
      // left without a trace stays that id's: the adopting computer never
      // saw it, and the account it signed into holds no row of the id that
      // could carry it over. (Where that account held the id, its rows are
      // the given-up one's, and the edit is one of the record it became.)
      // Unless a later join made that id the kept one: the edit is its own.
      // Nor where its own computer gave the id up for a record of this one
      // too, in a version that held the edit: that carried it over.
      const carried = a => (adopted.get(key(kind, a.id)) || []).some(ad => ad.pc === a.pc && a.t <= ad.seen && root(ad.into) === r);
      const before = a => key(kind, a.id) !== r && !carried(a) && (adopted.get(key(kind, a.id)) || []).some(ad => !ad.held && a.pc !== ad.pc && unseen(a, ad));
      // An edit whose computer, before any pass sent it, gave the id up at a
      // first sign-in for a record of an account that did not hold the id:
      // it went into that record as the version kept. Seen apart from that
      // one later, the id is what the others held of it.
      const left = a => (adopted.get(key(kind, a.id)) || []).some(ad => ad.pc === a.pc && !ad.held && a.t <= ad.seen && root(ad.into) !== r &&
        !(passes.get(a.pc) || []).some(p => p > a.t && p <= ad.t));
      const puts = all.filter(a => a.type === 'put' && !left(a) && !(ids.length > 1 && (unsent(a) || before(a)))).sort((a, b) => (a.t < b.t ? -1 : 1));
      const last = puts.at(-1);
      if (!last) continue;
      // Dead when each of its records was deleted (or made "Geheim") after the last edit.
      // Categories are one by their name: a deletion of the joined one takes all.
      // Other records are dead when each one's own last word is a deletion
      // (or "Geheim"): one joined into a record that a user deleted without
      // knowing of the join lives on, an edit after a deletion revives.
      const lastOf = id => all.filter(a => a.id === id).sort((a, b) => (a.t < b.t ? -1 : 1)).at(-1);
      // An id given up at a first sign-in shares the fate of the one it
      // became, unless it travelled before to a computer that holds it
      // still (one that gave it up too holds it no more, nor one whose
      // last word on it was "Geheim": merges leave its own copy be).
      const gaveUp = id => {
        const list = adopted.get(key(kind, id));
        const a = list && list.at(-1);
        const gave = new Set((list || []).map(x => x.pc));
        const hidden = pc => all.filter(x => x.id === id && x.pc === pc).at(-1)?.type === 'secret';
        if (!a || list.some(x => x.holders.some(p => !gave.has(p))) || all.some(x => x.id === id && !gave.has(x.pc) && !hidden(x.pc))) return false;
        // Taken back: a later first sign-in of that computer gave up the one
        // it became for this id again (another account held it so).
        if ((adopted.get(a.into) || []).some(x => x.pc === a.pc && x.t > a.t && x.into === key(kind, id))) return false;
        const l = lastOf(id);
        // The one it became given up in turn, with no word of its own left
        // (a "Geheim" one whose versions ended with its switch): the record
        // that one became.
        let into = a.into, m = lastOf(into.slice(kind.length + 1));
        for (const seen = new Set([key(kind, id)]); !m && !seen.has(into) && adopted.has(into);) {
          seen.add(into);
          into = adopted.get(into).at(-1).into;
          m = lastOf(into.slice(kind.length + 1));
        }
        return !!m && m.type !== 'put' && (!l || m.t > l.t);
      };
      const dead = kind === 'category' ? all.some(a => a.type === 'del' && a.t > last.t)
        : ids.every(id => (lastOf(id) && lastOf(id).type !== 'put') || gaveUp(id));
      const secretBy = all.filter(a => a.type === 'secret' && a.t > last.t).map(a => a.pc);
      for (const pc of pcs) {
        const d = pc.data;
        if (ids.some(id => declined.get(pc.name)?.has(id))) continue;
        const here = ids.map(id => d[list].find(e => e.id === id)).filter(Boolean);
        if (here.some(e => e.localOnly)) continue;
        const alive = here.filter(shared);
        const where = `${kind} ${ids.join('/')} on ${pc.name}`;
        if (dead) {
          if (alive.length) {
            found.push(fail(kind === 'category' ? 'deleted category brought back' : 'deletion undone', `${where}: deleted (${secretBy.length ? '"Geheim" on ' + secretBy.join(',') : 'by a user'}) after its last edit, but alive: ${JSON.stringify(alive.map(e => view(kind, e)))}`, ids));
          }
          continue;
        }
        const want = view(kind, last.rec);
        if (!alive.length) {
          // Deleted after the last edit, by no user after it.
          const byUser = new Set(all.filter(a => a.type !== 'put').map(a => a.t));
          const lateOnes = here.filter(e => e.deletedAt && e.joinedTo == null && !byMerge(e.deletedAt) && e.deletedAt > last.t && !byUser.has(e.deletedAt));
          // A purge row carries nothing but the id and its time.
          const purged = lateOnes.some(e => Object.keys(e).every(k => ['id', 'updatedAt', 'deletedAt'].includes(k)));
          const late = lateOnes.length > 0;
          // A member deleted by a user who did not hold the others as joined into it.
          // A deletion older than the edit took the record along.
          const older = here.some(e => e.deletedAt && e.deletedAt < last.t && byUser.has(e.deletedAt));
          const unaware = ids.length > 1 && ids.some(id => all.some(a => a.id === id && a.type === 'del' && a.t > last.t));
          // Skipped for good there, though the user declined nothing.
          const hidden = ids.some(id => ((d.sync && d.sync.ignored) || []).includes(id));
          // "Geheim" switched off again on the computer that switched it on.
          // (A purge from another computer's switch is the one below.)
          const offAgain = all.some(a => a.type === 'secret' && a.pc === last.pc && a.t < last.t) &&
            !all.some(a => a.type === 'secret' && a.pc !== last.pc);
          found.push(fail(hidden ? 'account record hidden without the user declining it' :
            purged && offAgain ? '"Geheim" on and off deleted the record' : purged ? '"Geheim" sent with the time of the pass beat a later edit' : late ? 'deletion beat a later edit' : older ? 'older deletion beat a later edit' :
            unaware ? 'joined record deleted by a deletion that did not know it' : 'edit lost', `${where}: its last edit (${last.pc} at ${last.t}) ${JSON.stringify(want)} is gone: ${JSON.stringify(here.map(e => [e.id, e.deletedAt, e.joinedTo]))}`, ids));
          continue;
        }
        if (alive.length > 1) {
          found.push(fail(ids.length > 1 ? 'edit of a joined copy kept apart' : 'record twice',
            `${where}: one record holds ${alive.length} live copies: ${JSON.stringify(alive.map(e => [e.id, view(kind, e)]))}, last edit ${JSON.stringify(want)} by ${last.pc}`, ids));
          continue;
        }
        const e = alive[0];
        const got = view(kind, e);
        // A collision renames the trigger by a number or takes keys a live one holds.
        if (got.trigger !== undefined && got.trigger !== want.trigger && got.trigger.startsWith(want.trigger) && /^\d+$/.test(got.trigger.slice(want.trigger.length))) got.trigger = want.trigger;
        for (const f of ['keys', 'keys2']) {
          // Lost to another that a user gave them (that one may have moved on since).
          if (got[f] === '' && want[f] && [...acts].some(([k, list]) => k.startsWith('hotkey:') && !ids.includes(k.slice(7)) &&
            list.some(a => a.rec && (lc(a.rec.keys) === want[f] || lc(a.rec.keys2) === want[f])))) got[f] = want[f];
        }
        if (kind === 'snippet') {
          const catOk = categoryOk(d, e, last.rec, groupOf, last.t);
          got.cat = want.cat;
          if (!catOk) found.push(fail('wrong category', `${where}: filed under ${JSON.stringify(e.categoryId)} (${catLabel(d, e.categoryId)}), its last edit chose ${JSON.stringify(last.rec.categoryId)} (${catLabel(d, last.rec.categoryId)})`, ids));
        }
        if (stable(got) !== stable(want)) {
          found.push(fail('edit lost', `${where}: holds ${JSON.stringify(view(kind, e))} (${e.updatedAt}), its last edit (${last.pc} at ${last.t}) was ${JSON.stringify(want)}`, ids));
        }
      }
    }
    for (const pc of pcs) {
      for (const [kind, list] of KINDS) {
        for (const e of pc.data[list]) {
          if (shared(e) && !acts.has(key(kind, e.id))) found.push(fail('record from nowhere', `${kind} ${e.id} on ${pc.name}: no user made it: ${JSON.stringify(e)}`, [e.id]));
        }
      }
      once(pc, found);
      settingsOk(pc, found, groupOf);
    }
    apart(pcs, found);
    claimed(pcs, found);
    return found;
  }

  // The version its user kept holds the trigger or keys on every computer,
  // whatever the order of the two ids.
  function claimed(pcs, found) {
    const hold = e => [lc(e.trigger), lc(e.keys), lc(e.keys2)];
    // The records a choice named: this computer's may have become the
    // account's record in the same dialog (the user took that version of
    // it there), and a later choice over that one is a later choice over it.
    const as = (c, kind, id) => {
      const k = key(kind, id);
      const ad = (adopted.get(k) || []).find(a => a.pc === c.pc && a.t === c.t);
      return ad ? ad.into : k;
    };
    const pair = c => [as(c, c.kind, c.id), as(c, c.other.kind, c.other.id)];
    for (const c of claims) {
      const [kk, ko] = [key(c.kind, c.id), key(c.other.kind, c.other.id)];
      const touched = k => root(k) !== k || (acts.get(k) || []).some(a => a.t > c.t);
      const named = pair(c).sort().join();
      // Of two choices on one pair the later holds.
      const later = claims.some(d => d.t > c.t && pair(d).sort().join() === named) ||
        // Set aside for a third one in the same dialog: it holds the trigger no more.
        claims.some(d => d !== c && d.t >= c.t && d.other.id === c.id && d.on === c.on);
      // An edit made elsewhere before the choice, which its computer had not
      // seen, moved the record off that trigger or keys: that version is the
      // record's last edit, and the choice named what it no longer holds.
      const newest = (acts.get(kk) || []).filter(a => a.type === 'put' && !voided(a) && a.t <= c.t).sort((a, b) => (a.t < b.t ? -1 : 1)).at(-1);
      const movedOff = newest && newest.pc !== c.pc && !hold(newest.rec).includes(c.on);
      if (!c.on || later || touched(kk) || touched(ko) || movedOff) continue;
      for (const pc of pcs) {
        const e = pc.data[LIST[c.kind]].find(x => x.id === c.id && liveRec(x) && !x.localOnly);
        const o = pc.data[LIST[c.other.kind]].find(x => x.id === c.other.id && liveRec(x) && !x.localOnly);
        if (!e || !o || hold(e).includes(c.on) || !hold(o).includes(c.on)) continue;
        found.push(fail('trigger not with the version kept', `${c.kind} ${c.id} on ${pc.name}: ${c.pc}'s user kept it on ${JSON.stringify(c.on)} at ${c.t}, but ${c.other.kind} ${c.other.id} holds it: ` +
          JSON.stringify([hold(e), hold(o)]), [c.id, c.other.id]));
      }
    }
  }

  function catLabel(d, id) {
    if (!id) return 'Ohne Kategorie';
    const c = d.categories.find(x => x.id === id);
    return c ? `${c.name}${liveRec(c) ? '' : ', deleted'}` : 'missing';
  }
  // In the category the user chose, or the one it was joined into; without
  // one when the user chose none or that category was deleted.
  function categoryOk(d, e, rec, groupOf, t) {
    const chosen = rec.categoryId;
    const cur = e.categoryId ? d.categories.find(c => c.id === e.categoryId) : null;
    if (!chosen) return !cur || !liveRec(cur);
    const g = groupOf.get(key('category', chosen)) || key('category', chosen);
    const members = [...groupOf].filter(([, r]) => r === g).map(([k]) => k.slice('category:'.length));
    const inGroup = d.categories.filter(c => liveRec(c) && members.includes(c.id));
    if (inGroup.length) return !!cur && inGroup.includes(cur);
    // Deleted by a user: its snippets are without one. Categories are one by
    // name: so also when a user deleted one joined with it after the snippet's
    // last edit chose it.
    const delAfter = members.some(id => (acts.get(key('category', id)) || []).some(a => a.type === 'del' && a.t > t));
    if ((acts.get(key('category', chosen)) || []).some(a => a.type === 'del') || delAfter) return !cur || !liveRec(cur);
    // Joined where this computer has not seen the join: the live one of its name.
    const named = d.categories.filter(c => liveRec(c) && lc(c.name) === catName.get(chosen));
    if (!named.length) return !cur || !liveRec(cur);
    return !!cur && named.includes(cur);
  }

  function once(pc, found) {
    const d = pc.data;
    const dup = (what, keys, ids) => {
      const seen = new Map();
      keys.forEach((k, i) => { if (!k) return; if (seen.has(k)) found.push(fail('record twice', `${what} ${k} twice on ${pc.name}`, [ids[i], seen.get(k)])); else seen.set(k, ids[i]); });
    };
    const named = d.snippets.concat(d.dateStrings).filter(shared);
    dup('trigger', named.map(e => lc(e.trigger)), named.map(e => e.id));
    const hk = d.hotkeys.filter(shared);
    dup('key combination', hk.flatMap(h => [lc(h.keys), h.keys2 && lc(h.keys2) !== lc(h.keys) ? lc(h.keys2) : '']), hk.flatMap(h => [h.id, h.id]));
    const cats = d.categories.filter(shared);
    dup('category', cats.map(c => lc(c.name)), cats.map(c => c.id));
  }

  // Menus compared with every reference moved to its joined record and
  // labels left out (they follow their source).
  function menus(v, groupOf) {
    if (!Array.isArray(v)) return stable(v);
    return stable(v.map(m => ({ ...m, items: (m.items || []).map(it => {
      const c = { ...it, label: it.kind === 'ref' && !it.custom ? '' : it.label };
      if (it.kind === 'ref') c.ref = groupOf.get(key(it.src, it.ref)) || key(it.src, it.ref);
      return c;
    }) })));
  }
  function settingsOk(pc, found, groupOf) {
    const s = pc.data.settings;
    for (const k of SETTINGS) {
      const list = (settingActs.get(k) || []).slice().sort((a, b) => (a.t < b.t ? -1 : 1));
      const last = list.at(-1);
      const want = last ? last.v : INITIAL[k];
      const norm = v => (k === 'ctxMenus' ? menus(v, groupOf) : stable(v));
      if (norm(s[k]) !== norm(want)) {
        found.push(fail(k === 'ctxMenus' ? 'menu edit lost' : 'setting lost', `${k} on ${pc.name} is ${JSON.stringify(s[k])}, its last edit (${last ? last.pc + ' at ' + last.t : 'none'}) ${JSON.stringify(want)}`, []));
      }
    }
    // A reference follows its record into the one it was joined into.
    for (const m of Array.isArray(s.ctxMenus) ? s.ctxMenus : []) {
      for (const it of m.items || []) {
        if (it.kind !== 'ref' || !LIST[it.src]) continue;
        const list = pc.data[LIST[it.src]];
        const rec = list.find(e => e.id === it.ref);
        const g = groupOf.get(key(it.src, it.ref));
        if (!rec || liveRec(rec) || !g) continue;
        const other = list.find(e => shared(e) && groupOf.get(key(it.src, e.id)) === g);
        if (other) found.push(fail('reference to a joined id', `menu entry on ${pc.name} names ${it.src} ${it.ref} (deleted${rec.joinedTo ? ', joined into ' + rec.joinedTo : ''}); ${other.id} holds it`, [it.ref, other.id]));
      }
    }
  }

  // Every computer holds the same shared records, but what one keeps
  // "Geheim" or declined.
  function apart(pcs, found) {
    const skip = new Set();
    for (const pc of pcs) {
      for (const id of declined.get(pc.name) || []) skip.add(id);
      for (const [, list] of KINDS) for (const e of pc.data[list]) if (e.localOnly) skip.add(e.id);
    }
    const strip = e => { const c = clone(e); delete c.updatedAt; delete c.deletedAt; return stable(c); };
    for (const [kind, list] of KINDS) {
      const maps = pcs.map(pc => new Map(pc.data[list].filter(e => shared(e) && !skip.has(e.id)).map(e => [e.id, strip(e)])));
      for (let i = 1; i < pcs.length; i++) {
        const ids = new Set([...maps[0].keys(), ...maps[i].keys()]);
        for (const id of ids) {
          if (maps[0].get(id) !== maps[i].get(id)) {
            found.push(fail('computers apart', `${kind} ${id}: ${pcs[0].name} ${maps[0].get(id) || 'none'} / ${pcs[i].name} ${maps[i].get(id) || 'none'}`, [id]));
          }
        }
      }
    }
    for (const k of SETTINGS) {
      const vs = pcs.map(pc => stable(pc.data.settings[k]));
      if (new Set(vs).size > 1) found.push(fail('computers apart', `setting ${k}: ${vs.join(' / ')}`, k === 'ctxMenus' ? unsharedRefs(pcs) : []));
    }
  }
}

// The records menu entries name on some computers but not on all: menus
// apart only there follow those records, and settle when they do.
function unsharedRefs(pcs) {
  const refs = pcs.map(pc => new Set((pc.data.settings.ctxMenus || []).flatMap(m => (m.items || []).filter(i => i.kind === 'ref').map(i => i.ref))));
  return [...new Set(refs.flatMap(r => [...r]))].filter(id => !refs.every(r => r.has(id)));
}

export function fail(kind, text, ids) { return { kind, text, ids }; }
