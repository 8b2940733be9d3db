// Three computers, each the page's own sync modules on its own document, a
// service that keeps every row it was sent, and random edits, deletions,
// "Geheim" switches, category changes, first sign-ins with the dialog's
// choices and passes in random order. After every computer has passed twice
// more without edits, all hold the same live records, each as its last edit
// anywhere: nothing lost, nothing deleted alive, nothing twice. Records near
// one that a computer does not hold are checked after a third pass (below).
//
// A failing seed is printed with what it broke (the computers ended apart, an
// edit was lost, a deletion undone); replay it with VELQUOR_SYNC_SEED=<seed>.
// A longer sweep: VELQUOR_SYNC_SEEDS=<how many> (default 40) from VELQUOR_SYNC_FROM=<first
// seed> (default 1), VELQUOR_SYNC_STEPS=<steps per seed> (default 60),
// VELQUOR_SYNC_ROUNDS=<closing passes per computer> (default 2); it names every
// failing seed. VELQUOR_SYNC_LOG=<lines> shows more of a failing seed's steps (default 60).
// VELQUOR_SYNC_DEBUG=<record id> prints that record's rows and copies before the
// checks (with VELQUOR_SYNC_TRIGGER=<start of a trigger>: the snippets it names).
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { installIo } from '../../src/frame/io.js';
import { state } from '../../src/frame/state.js';
import { allSaved, saveData } from '../../src/frame/store.js';
import { setLocalOnly } from '../../src/rules/model.js';
import { triggerTaken } from '../../src/rules/shortcuts.js';
import { acct, run, syncNow, setFirstSignIn } from '../../src/features/sync.js';
import { syncFirst } from '../../src/features/sync-first.js';
import { xs } from '../../src/features/xov.js';
import { xImportGo } from '../../src/features/transfer-dialog.js';
import { Transfer } from '../../src/transfer.js';

const dom = installFakeDom();
// Nothing is focused and no overlay is open: a merge redraws at once.
dom.querySelector = () => null;
setFirstSignIn(syncFirst);

const EMAIL = 'drei@rechner.de';
const PCS = 3;
const KINDS = [['category', 'categories'], ['snippet', 'snippets'], ['hotkey', 'hotkeys']];
const TRIGGERS = ['mfg', 'adr', 'sig', 'tel', 'gr'];
const TEXTS = ['Hallo', 'Grüße', 'Tschüss'];
const CATS = ['Arbeit', 'Privat', 'privat'];
const KEYS = ['^!a', '^!b', '^!c', ''];
const ACTIONS = ['gsearch', 'gmaps', 'youtube'];
// What a merge may rewrite on its own: names on collisions, categories on tidying.
const REWRITTEN = ['trigger', 'keys', 'keys2', 'categoryId', 'updatedAt', 'deletedAt'];
// What two twins may differ in: their ids and what the merge rewrites.
const TWIN = [...REWRITTEN, 'id', 'joinedTo'];

function prng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The page's clock moves a second at every reading, so that no two edits
// share a time; its ids come from the seed.
function fakeWorld(rnd) {
  const RealDate = Date;
  let clock = RealDate.parse('2026-01-01T00:00:00.000Z');
  class FakeDate extends RealDate {
    constructor(...a) { if (a.length) super(...a); else super((clock += 1000)); }
    static now() { return (clock += 1000); }
  }
  const realRandom = globalThis.crypto.getRandomValues;
  globalThis.Date = FakeDate;
  Object.defineProperty(globalThis.crypto, 'getRandomValues', {
    value: b => { for (let i = 0; i < b.length; i++) b[i] = Math.floor(rnd() * 256); return b; }, configurable: true, writable: true,
  });
  return () => {
    globalThis.Date = RealDate;
    Object.defineProperty(globalThis.crypto, 'getRandomValues', { value: realRandom, configurable: true, writable: true });
  };
}

const clone = x => JSON.parse(JSON.stringify(x));
const content = (e, drop = []) => {
  const c = clone(e);
  for (const k of ['updatedAt', 'deletedAt', ...drop]) delete c[k];
  return Transfer.stable(c);
};
const live = e => e && !e.deletedAt && !e.draft;

async function runSeed(seed, steps) {
  const rnd = prng(seed);
  const pick = list => list[Math.floor(rnd() * list.length)];
  const chance = p => rnd() < p;
  const rid = p => p + Math.floor(rnd() * 0xffffff).toString(16).padStart(6, '0');
  const restore = fakeWorld(rnd);
  const log = [];
  try {
    const service = { rows: [], page: 2 + Math.floor(rnd() * 30) };
    const last = new Map(); // kind:id → the last edit anywhere
    const knownGone = new Map(); // kind:id → when a computer that held it joined deleted what it was joined into
    const note = (key, ev) => { const had = last.get(key); if (!had || ev.t > had.t) last.set(key, ev); };

    const pcs = Array.from({ length: PCS }, (_, i) => ({
      name: 'pc' + i, signed: false, shared: false, prompted: '',
      data: {
        schemaVersion: 1, updatedAt: new Date().toISOString(), categories: [], snippets: [], dateStrings: [], hotkeys: [],
        settings: { theme: 'system', pcId: 'pc' + i, pcs: { ['pc' + i]: { name: 'PC ' + i, color: '#4DA3FF' } } },
      },
    }));
    let cur = null;
    let editing = false;
    let quiet = false;

    // Switches the page to one computer and back.
    const enter = pc => {
      cur = pc;
      state.data = pc.data;
      state.docLoaded = true;
      state.cur = 'text';
      state.sel = null;
      acct.info = pc.signed ? { email: EMAIL, online: true } : null;
      run.prompted = pc.prompted;
    };
    const leave = () => { cur.data = state.data; cur.prompted = run.prompted; };

    // The user's own changes on a computer that shares with the account are
    // the edits every computer must end with.
    const record = (pc, before, after) => {
      if (!pc.shared) return;
      for (const [kind, list] of KINDS) {
        const old = new Map((before[list] || []).map(e => [e.id, JSON.stringify(e)]));
        for (const e of after[list]) {
          if (old.get(e.id) === JSON.stringify(e)) continue;
          // A merge's own change (a millisecond past a version) is no one's edit.
          if (Date.parse(e.updatedAt) % 1000 !== 0) continue;
          const key = kind + ':' + e.id;
          const wasSecret = old.has(e.id) && JSON.parse(old.get(e.id)).localOnly;
          // Deleting a record takes with it the twins this computer saw
          // joined into it, and those joined into them.
          const was = old.has(e.id) ? JSON.parse(old.get(e.id)) : null;
          if (e.deletedAt && !e.localOnly && was && !was.deletedAt) {
            const into = [e.id];
            for (let i = 0; i < into.length; i++) {
              for (const o of after[list]) {
                if (o.deletedAt && o.joinedTo === into[i] && !into.includes(o.id)) { into.push(o.id); knownGone.set(kind + ':' + o.id, e.updatedAt); }
              }
            }
          }
          if (e.localOnly) {
            if (!wasSecret) note(key, { t: e.updatedAt, secret: pc.name });
            continue;
          }
          note(key, { t: e.updatedAt, rec: clone(e), deleted: !!e.deletedAt, by: pc.name });
        }
      }
    };

    installIo({
      bridge: true,
      notify: () => {},
      call(name, args) {
        if (name === 'sync_request') {
          const { since, changes } = args.body;
          for (const r of changes) {
            service.rows.push(clone(r));
            if (process.env.VELQUOR_SYNC_DEBUG) service.rows.at(-1).by = cur.name;
            // A purge row takes the record from every other computer.
            if (r.deleted && Object.keys(r.body).sort().join() === 'deletedAt,id') note(r.kind + ':' + r.id, { t: r.updatedAt, purged: cur.name, deleted: true });
          }
          // Now and then the user edits while the pass waits for the service.
          if (!editing && !quiet && chance(0.15)) edit(cur, 'during a pass');
          const end = Math.min(service.rows.length, since + service.page);
          if (process.env.VELQUOR_SYNC_DEBUG) log.push(cur.name + " pulls " + since + ".." + end);
          return Promise.resolve(clone({ changes: service.rows.slice(since, end), seq: end, more: end < service.rows.length }));
        }
        if (name === 'account_info') return Promise.resolve({ email: EMAIL, online: true });
        if (name === 'is_background') return Promise.resolve(false);
        return Promise.resolve(null);
      },
    });

    // One random edit as the editors make it: the record changes, gets the
    // time of the change, and the document is saved.
    function edit(pc, when = '') {
      editing = true;
      const d = state.data;
      const before = clone(d);
      const now = () => new Date().toISOString();
      const liveOf = list => d[list].filter(live);
      const r = rnd();
      let what = '';
      if (r < 0.2) {
        const trigger = pick(TRIGGERS);
        if (!triggerTaken(d, trigger, '', '')) {
          const cat = chance(0.5) ? pick(liveOf('categories')) : null;
          d.snippets.push({ id: rid('s'), trigger, text: pick(TEXTS), mode: 'instant', enabled: true, categoryId: cat ? cat.id : null, updatedAt: now(), deletedAt: null });
          what = 'new snippet ' + trigger;
        }
      } else if (r < 0.4) {
        const s = pick(liveOf('snippets'));
        if (s) {
          const f = pick(['text', 'trigger', 'mode', 'categoryId']);
          if (f === 'text') s.text = pick(TEXTS);
          if (f === 'mode') s.mode = s.mode === 'instant' ? 'confirm' : 'instant';
          if (f === 'categoryId') { const c = pick(liveOf('categories')); s.categoryId = c ? c.id : null; }
          if (f === 'trigger') { const t = pick(TRIGGERS); if (!triggerTaken(d, t, s.id, '')) s.trigger = t; }
          s.updatedAt = now();
          what = 'edit ' + s.id + ' ' + f;
        }
      } else if (r < 0.5) {
        const s = pick(liveOf('snippets'));
        if (s) { s.deletedAt = s.updatedAt = now(); what = 'delete ' + s.id; }
      } else if (r < 0.62) {
        const s = pick(liveOf('snippets'));
        if (s) {
          setLocalOnly(s, 'snippet', !s.localOnly, d);
          s.updatedAt = now();
          what = 'Geheim ' + (s.localOnly ? 'on ' : 'off ') + s.id;
        }
      } else if (r < 0.7) {
        const name = pick(CATS);
        if (!liveOf('categories').some(c => c.name.toLowerCase() === name.toLowerCase())) {
          d.categories.push({ id: rid('c'), name, sortOrder: d.categories.length, updatedAt: now(), deletedAt: null });
          what = 'new category ' + name;
        }
      } else if (r < 0.74) {
        const c = pick(liveOf('categories'));
        if (c) {
          const t = now();
          c.deletedAt = c.updatedAt = t;
          for (const s of liveOf('snippets')) if (s.categoryId === c.id) { s.categoryId = null; s.updatedAt = t; }
          what = 'delete category ' + c.id;
        }
      } else if (r < 0.84) {
        const keys = pick(KEYS);
        if (!keys || !liveOf('hotkeys').some(h => h.keys === keys)) {
          d.hotkeys.push({ id: rid('h'), module: 'google', action: pick(ACTIONS), keys, enabled: true, updatedAt: now(), deletedAt: null });
          what = 'new hotkey ' + keys;
        }
      } else if (r < 0.94) {
        const h = pick(liveOf('hotkeys'));
        if (h) {
          if (chance(0.5)) h.enabled = !h.enabled;
          else { const k = pick(KEYS); if (!k || !liveOf('hotkeys').some(o => o !== h && o.keys === k)) h.keys = k; }
          h.updatedAt = now();
          what = 'edit hotkey ' + h.id;
        }
      } else {
        const h = pick(liveOf('hotkeys'));
        if (h) { h.deletedAt = h.updatedAt = now(); what = 'delete hotkey ' + h.id; }
      }
      if (what) {
        saveData();
        record(pc, before, state.data);
        log.push(pc.name + ': ' + what + (when ? ' (' + when + ')' : ''));
      }
      editing = false;
    }

    // A pass as the account view's button starts it; a first sign-in opens
    // the dialog, where the user picks at random.
    async function pass(pc) {
      enter(pc);
      const first = !pc.shared;
      const before = clone(state.data);
      await syncNow(true);
      if (xs && xs.mode === 'import') {
        const policy = chance(0.3) ? 'newer' : 'ask';
        xs.policy = policy;
        for (const it of xs.items) {
          if (it.status === 'same') continue;
          xs.choice[it.id] = { take: chance(0.8), res: pick(['skip', 'replace', 'both']) };
        }
        log.push(pc.name + ': dialog ' + policy + ' ' + JSON.stringify(xs.items.filter(i => i.status !== 'same').map(i => [i.status, i.inc && i.inc.id, xs.choice[i.id]])));
        assert.equal(await xImportGo(), true);
      }
      // The manual run after the import step ends on its own.
      for (let i = 0; i < 1000 && run.busy; i++) await new Promise(r => setImmediate(r));
      assert.equal(run.busy, false, 'the run ended');
      assert.equal(run.error, '', 'no error: ' + run.error);
      await allSaved();
      if (first && state.data.sync && state.data.sync.userEmail === EMAIL) {
        pc.shared = true;
        record(pc, { categories: [], snippets: [], hotkeys: [] }, state.data);
        log.push(pc.name + ': first sign-in done');
      } else {
        log.push(pc.name + ': pass');
      }
      leave();
      return before;
    }

    for (let step = 0; step < steps; step++) {
      const pc = pick(pcs);
      const r = rnd();
      if (!pc.signed && r < 0.12) {
        pc.signed = true;
        log.push(pc.name + ': signs in');
        await pass(pc);
      } else if (pc.signed && r < 0.35) {
        await pass(pc);
      } else if (r < 0.4) {
        enter(pc);
        state.data.settings.theme = pick(['dark', 'light', 'system']);
        saveData();
        log.push(pc.name + ': theme ' + state.data.settings.theme);
        leave();
      } else {
        enter(pc);
        edit(pc);
        leave();
      }
    }
    quiet = true;
    for (const pc of pcs) if (!pc.signed) { pc.signed = true; log.push(pc.name + ': signs in'); await pass(pc); }
    for (const pc of pcs) if (!pc.shared) await pass(pc);
    const rounds = Number(process.env.VELQUOR_SYNC_ROUNDS || 2);
    for (let round = 0; round < rounds; round++) {
      const order = pcs.slice().sort(() => rnd() - 0.5);
      for (const pc of order) await pass(pc);
    }
    // A record near one that a computer does not hold (declined at its first
    // sign-in, or "Geheim" there) is joined or renamed only by the others;
    // when that computer passed last before and first after them, it learns
    // of it at its third pass. Everything else is one after two passes.
    if (rounds === 2) {
      check(pcs, last, knownGone, nearBlind(pcs));
      const order = pcs.slice().sort(() => rnd() - 0.5);
      for (const pc of order) await pass(pc);
    }
    if (process.env.VELQUOR_SYNC_DEBUG) {
      const id = process.env.VELQUOR_SYNC_DEBUG;
      console.log(JSON.stringify(service.rows.map((r, i) => [i, r]).filter(([, r]) => r.id === id)));
      for (const pc of pcs) console.log(pc.name, JSON.stringify(pc.data.snippets.concat(pc.data.hotkeys, pc.data.categories).filter(e => e.id === id)), JSON.stringify(pc.data.sync));
      for (const pc of pcs) console.log(pc.name, JSON.stringify(pc.data.snippets.filter(e => e.trigger && e.trigger.startsWith(process.env.VELQUOR_SYNC_TRIGGER || "~"))));
    }
    check(pcs, last, knownGone);
  } catch (e) {
    e.message = `seed ${seed} failed (replay: VELQUOR_SYNC_SEED=${seed} VELQUOR_SYNC_STEPS=${steps} node --test tests/page/sync-random.test.js)\n` +
      e.message + '\n--- steps ---\n' + log.slice(-Number(process.env.VELQUOR_SYNC_LOG || 60)).join('\n');
    throw e;
  } finally {
    clearTimeout(run.timer);
    restore();
  }
}

// Which promises a failing seed broke: the computers ended apart (or with
// something twice), a computer's last edit was lost, or a deletion undone.
// A seed that broke several names them all.
function check(pcs, last, knownGone, later = new Set()) {
  const broken = [];
  const as = (failure, fn) => {
    try { fn(); } catch (e) { if (!broken.some(b => b.failure === failure)) broken.push(Object.assign(e, { failure })); }
  };
  as('non-convergence', () => converged(pcs, later));
  for (const [key, ev] of last) if (!later.has(key.split(':')[1])) as(ev.deleted || ev.secret || ev.purged ? 'deletion undone' : 'lost edit', () => survived(pcs, last, knownGone, key, ev));
  if (!broken.length) return;
  const e = broken[0];
  e.failure = broken.map(b => b.failure).join(', ');
  e.message = [e.failure + ': ' + e.message.split('\n')[0], ...broken.slice(1).map(b => b.failure + ': ' + b.message.split('\n')[0]),
    ...e.message.split('\n').slice(1)].join('\n');
  throw e;
}

// Ids of records that a computer takes no rows for (declined there, or
// "Geheim" there), of those joined into one of them, and of those a merge
// changed that share a name series, category name or key combination with
// one of them that lives on elsewhere.
function nearBlind(pcs) {
  const blind = new Set();
  for (const pc of pcs) {
    for (const id of pc.data.sync.ignored) blind.add(id);
    for (const [, list] of KINDS) for (const e of pc.data[list]) if (e.localOnly) blind.add(e.id);
  }
  // A version a merge made (joined or renamed): a millisecond past a user's edit.
  const merged = e => !String(e.updatedAt).endsWith('.000Z');
  const base = t => String(t || '').toLowerCase().replace(/\d+$/, '');
  const marks = e => [e.trigger && 't:' + base(e.trigger), e.name && 'n:' + e.name.toLowerCase(),
    e.keys && 'k:' + e.keys.toLowerCase(), e.keys2 && 'k:' + e.keys2.toLowerCase()].filter(Boolean);
  // Only one that lives on as shared somewhere can make the others act.
  const near = new Set();
  for (const pc of pcs) for (const [, list] of KINDS) for (const e of pc.data[list]) if (blind.has(e.id) && live(e) && !e.localOnly) for (const m of marks(e)) near.add(m);
  const out = new Set(blind);
  for (const [, list] of KINDS) {
    const versions = new Map();
    for (const pc of pcs) for (const e of pc.data[list]) versions.set(e.id, (versions.get(e.id) || []).concat([e]));
    for (const [id, vs] of versions) {
      if (vs.some(e => blind.has(e.joinedTo)) || (vs.some(merged) && vs.some(e => marks(e).some(m => near.has(m))))) out.add(id);
    }
  }
  return out;
}

function converged(pcs, later = new Set()) {
  const ignored = pc => new Set(pc.data.sync.ignored);
  // Same live records everywhere, except what one computer keeps for itself
  // or declined at its first sign-in.
  for (const [kind, list] of KINDS) {
    for (let i = 0; i < pcs.length; i++) {
      for (let j = i + 1; j < pcs.length; j++) {
        const [a, b] = [pcs[i], pcs[j]];
        const skip = new Set([...ignored(a), ...ignored(b)]);
        for (const d of [a.data, b.data]) for (const e of d[list]) if (e.localOnly) skip.add(e.id);
        for (const id of later) skip.add(id);
        const shared = d => new Map(d[list].filter(e => live(e) && !skip.has(e.id)).map(e => [e.id, content(e)]));
        assert.deepEqual(shared(a.data), shared(b.data), `${kind}: ${a.name} and ${b.name} hold the same live records`);
      }
    }
  }
  for (const pc of pcs) {
    assert.equal(pc.data.settings.theme, pcs[0].data.settings.theme, 'the same theme on ' + pc.name);
    // Nothing twice: no trigger and no key combination twice.
    const triggers = pc.data.snippets.filter(live).map(s => s.trigger.toLowerCase());
    assert.equal(new Set(triggers).size, triggers.length, 'no trigger twice on ' + pc.name);
    const keys = pc.data.hotkeys.filter(h => live(h) && h.keys).map(h => h.keys.toLowerCase());
    assert.equal(new Set(keys).size, keys.length, 'no key combination twice on ' + pc.name);
    const names = pc.data.categories.filter(live).map(c => c.name.toLowerCase());
    assert.equal(new Set(names).size, names.length, 'no category twice on ' + pc.name);
  }
}

function survived(pcs, last, knownGone, key, ev) {
  const find = (d, list, id) => d[list].find(e => e.id === id);
  const ignored = pc => new Set(pc.data.sync.ignored);
  const [kind, id] = key.split(':');
  const list = KINDS.find(k => k[0] === kind)[1];
  for (const pc of pcs) {
    const here = find(pc.data, list, id);
    const where = `${key} on ${pc.name}`;
    if (ignored(pc).has(id)) continue;
    if (ev.secret || ev.purged) {
      // The last word was "Geheim" on one computer: nowhere else alive.
      const owner = ev.secret || ev.purged;
      if (pc.name !== owner) assert.ok(!live(here) || here.localOnly, `${where}: kept only on ${owner}`);
      continue;
    }
    if (here && here.localOnly) continue;
    if (ev.deleted) {
      assert.ok(!live(here), `${where}: deleted by its last edit, not alive`);
      continue;
    }
    // A twin or a category of one name that yields is deleted just after
    // the version it was then (a millisecond per change of the merge's own;
    // the users' clock moves a second at a time): the merge's own decision
    // on that very edit.
    const yielded = r => {
      const after = r && r.deletedAt ? Date.parse(r.deletedAt) - Date.parse(ev.t) : 0;
      return after > 0 && after < 1000;
    };
    if (yielded(here) || (!here && pcs.some(p => yielded(find(p.data, list, id))))) continue;
    if (!live(here)) {
      // Identical twins and categories of one name become the one with the
      // smaller id, which then goes its own way (checked by its own edits);
      // deleted by a user who knew of the join, both are gone.
      if (knownGone.get(key) > ev.t) continue;
      const same = kind === 'category'
        ? e => e.name.toLowerCase() === ev.rec.name.toLowerCase()
        : e => content(e, TWIN) === content(ev.rec, TWIN);
      const purgedLater = e => { const f = last.get(kind + ':' + e.id); return !!f && !!(f.purged || f.secret) && f.t > ev.t; };
      const twin = pc.data[list].find(e => e.id < id && ((same(e) && (live(e) || e.localOnly)) || purgedLater(e)));
      assert.ok(twin, `${where}: its last edit (by ${ev.by}) is lost: ${JSON.stringify(ev.rec)} is ${JSON.stringify(here)}`);
      continue;
    }
    assert.ok(here.updatedAt >= ev.t, `${where}: an older version (${here.updatedAt}) replaced the last edit (${ev.t})`);
    if (here.updatedAt === ev.t) assert.equal(content(here), content(ev.rec), `${where}: as its last edit`);
    else assert.equal(content(here, REWRITTEN), content(ev.rec, REWRITTEN), `${where}: the last edit, apart from a merge's renames`);
  }
}

const one = process.env.VELQUOR_SYNC_SEED;
const from = Number(process.env.VELQUOR_SYNC_FROM || 1);
const seeds = one !== undefined ? [Number(one)] : Array.from({ length: Number(process.env.VELQUOR_SYNC_SEEDS || 40) }, (_, i) => i + from);
const steps = Number(process.env.VELQUOR_SYNC_STEPS || 60);

// Seeds and steps that once ended apart after the closing passes: a
// local-only snippet held the name a collision's loser would take on one
// computer only; a twin deleted on one computer and brought back by an edit
// collided there but was a twin where it was new.
// Then seeds that lost an edit or undid a deletion: a twin joined into a
// record that another computer deleted without knowing of the join, or
// joined into an out-of-date copy; a first sign-in that gave what it took
// from the account the time of the import, over a deletion made elsewhere.
const REPLAY = [
  [440, 60], [676, 60], [731, 60], [1153, 60], [1247, 60], [1990, 60], [224, 120], [259, 120], [385, 120],
  [170, 60], [1009, 60], [239, 120], [343, 120],
  [202, 60], [779, 60], [1035, 60], [1697, 60], [673, 60], [1196, 60], [1322, 60], [397, 120],
];

// A sweep goes on past a failing seed and names every one that failed.
async function sweep(runs) {
  const failed = [];
  for (const [seed, n] of runs) {
    try { await runSeed(seed, n); } catch (e) { failed.push([seed, e]); }
  }
  if (!failed.length) return;
  const e = failed[0][1];
  e.message = `${failed.length} of ${runs.length} seeds failed: ${failed.map(f => `${f[0]} (${f[1].failure || 'error'})`).join(' ')}\n` + e.message;
  throw e;
}

test(`random edits on three computers end in one document (${seeds.length} seeds, ${steps} steps each)`, async () => {
  await sweep(seeds.map(seed => [seed, steps]));
});

test('seeds that once ended apart end in one document', { skip: one !== undefined }, async () => {
  await sweep(REPLAY);
});
