// Three computers, each the page's own sync modules on its own document, a
// service that keeps every row it was sent, and random user actions on them:
// snippets, date strings, shortcuts and categories made, edited, deleted,
// switched "Geheim" and back, snippets sealed under a master password,
// context-menu entries naming them, the theme; first sign-ins with the
// dialog's choices, passes in random order, requests that fail midway,
// sign-outs and an account deletion while a pass waits, a start while the
// service is away. After every computer has passed twice with no further
// action, each record and setting is as its last edit anywhere on every
// computer, nothing deleted alive, nothing twice. The expectation is the
// users' own actions at their own times (sync-actions.js makes them,
// sync-model.js keeps them and checks; sync-world.js holds the clock and the
// stand-in for the key commands); only the README's
// case (records near one a computer declined or keeps "Geheim") may need a
// third pass, and is checked after it.
//
// A failing seed names what broke (computers apart, edit lost, deletion
// undone, wrong category, reference to a joined id, setting lost, sealed text
// unreadable, …); replay it with VELQUOR_SYNC_SEED=<seed>.
// A longer sweep: VELQUOR_SYNC_SEEDS=<how many> (default 40) from
// VELQUOR_SYNC_FROM=<first seed> (default 1), VELQUOR_SYNC_STEPS=<steps per
// seed> (default 60), VELQUOR_SYNC_ROUNDS=<closing passes per computer>
// (default 2); it names every failing seed. VELQUOR_SYNC_LOG=<lines> shows
// more of a failing seed's steps (default 60). VELQUOR_SYNC_DEBUG=<record id>
// logs that record after every pass and prints it on every computer before
// the checks.
import test, { mock } from 'node:test';
import { installFakeDom } from './fake-dom.js';
import { installIo } from '../../src/frame/io.js';
import { state } from '../../src/frame/state.js';
import { allSaved, saveData } from '../../src/frame/store.js';
import { register } from '../../src/frame/register.js';
import { formOf, winOf, catIndex } from '../../src/rules/snippets.js';
import { SAVED_ANEW } from '../../src/rules/base.js';
import { acct, run, syncNow, syncApplyRows, syncState, isFirstSignIn } from '../../src/features/sync.js';
// The synchronisation wired up as the program does it (the first sign-in and its other hooks).
import '../../src/features/sync-feature.js';
import { accAction } from '../../src/features/account.js';
import { security } from '../../src/features/security.js';
import { cryptoGo } from '../../src/features/crypto.js';
import { snip } from '../../src/features/snippet-state.js';
import { saveSnippet } from '../../src/features/snippet-editor.js';
import { xs, xClose } from '../../src/features/xov.js';
import { xImportGo, stepping } from '../../src/features/transfer-dialog.js';
import { makeModel, KINDS, liveRec, fail } from './sync-model.js';
import { EMAIL, TEXTS, randomEdit, firstSignInChoices } from './sync-actions.js';
import { prng, fakeClock, keyCommands, openText, keyOfSealed, keyOfMeta, sealWith } from './sync-world.js';

const dom = installFakeDom();
register(security);
// Retries and follow-up runs wait on timers; here every pass is started by
// the test, and no timer of one computer's page may fire on another's.
mock.timers.enable({ apis: ['setTimeout'] });

// A second account a computer changes to now and then, and back.
const EMAIL2 = 'zwei@rechner.de';
const PCS = 3;
const OFFLINE = 'Der Server ist nicht erreichbar. Bitte Internetverbindung prüfen.';
const tick = () => new Promise(r => setImmediate(r));
// What one page run keeps of its synchronisation: each computer has its own.
const FRESH_RUN = JSON.parse(JSON.stringify({ ...run, timer: 0 }));
const clone = x => JSON.parse(JSON.stringify(x));

async function runSeed(seed, steps) {
  const rnd = prng(seed);
  const pick = list => list[Math.floor(rnd() * list.length)];
  const chance = p => rnd() < p;
  const rid = p => p + Math.floor(rnd() * 0xffffff).toString(16).padStart(6, '0');
  const restore = fakeClock(rnd);
  const now = () => new Date().toISOString();
  const log = [];
  const model = makeModel(openText);
  const keys = keyCommands();
  try {
    // Some services keep only the newest row of each record (the older ones
    // leave gaps in the numbering).
    const page = 2 + Math.floor(rnd() * 30), lastOnly = chance(0.3);
    log.push('service: ' + page + ' rows a page' + (lastOnly ? ', keeps only each record\'s last row' : ''));
    const accounts = new Map([EMAIL, EMAIL2].map(e => [e, { rows: [], page, gen: 0, lastOnly, at: new Map() }]));
    const account = () => accounts.get(cur.email);
    const pcs = Array.from({ length: PCS }, (_, i) => ({
      name: 'pc' + i, email: EMAIL, signed: false, run: clone(FRESH_RUN), gen: -1, ever: false, offline: false, pw: 'geheim-' + i,
      data: {
        schemaVersion: 1, updatedAt: new Date().toISOString(), categories: [], snippets: [], dateStrings: [], hotkeys: [],
        settings: {
          theme: 'system', pcId: 'pc' + i, pcs: { ['pc' + i]: { name: 'PC ' + i, color: '#4DA3FF' } }, ctxMenus: [],
          security: { mode: 'remember', minutes: 0 }, _st: { ctxMenus: { v: '[]', t: '1970-01-01T00:00:00.000Z' } },
        },
      },
    }));
    const ctx = { rnd, pick, chance, rid, now, model, pcs };
    // The passwords the one user has given any computer.
    const passwords = () => pcs.filter(p => p.pwSet).map(p => p.pw);
    let cur = null;
    let busyUser = false; // a user action is under way: no other starts in a wait
    let quiet = false;    // the closing passes: no actions, no failures
    let pass$ = null;     // what the pass under way saw happen during its waits

    const enter = pc => {
      cur = pc;
      state.data = pc.data;
      state.docLoaded = true;
      state.cur = 'text';
      state.sel = null;
      acct.info = pc.signed ? { email: pc.email, online: !pc.offline } : null;
      Object.assign(run, clone(pc.run));
    };
    const leave = () => { cur.data = state.data; clearTimeout(run.timer); cur.run = clone({ ...run, timer: 0 }); };
    const session = () => cur.signed && cur.gen === account().gen;

    installIo({
      bridge: true,
      notify: () => {},
      listen() {}, localGet: () => null, localSet() {},
      call(name, args) {
        try {
          const v = answer(name, args);
          return v instanceof Promise ? v : Promise.resolve(v === undefined ? null : v);
        } catch (e) {
          return Promise.reject(e);
        }
      },
    });

    function answer(name, args) {
      if (name === 'sync_request') return syncRequest(args.body);
      if (name === 'account_info') return cur.signed ? { email: cur.email, online: true } : null;
      if (name === 'is_background') return false;
      if (name === 'account_logout') { cur.signed = false; return null; }
      if (name === 'account_delete') {
        cur.signed = false;
        const service = account();
        service.rows = [];
        service.at.clear();
        service.gen++;
        return null;
      }
      if (name === 'backup_now') {
        // The import step of a first sign-in: the user's choices stand now.
        if (stepping && stepping.sync) {
          log.push(cur.name + ': import step' + (cur.dialog ? '' : ' without the dialog'));
          decide(cur, stepping, now());
        }
        return null;
      }
      if (name.startsWith('crypto_')) {
        // Now and then a pass's answer comes in while the key is set up or used.
        // (Before the first sign-in with this account ends, a pass is that
        // sign-in, which merges nothing.)
        if (!quiet && pass$ === null && (name === 'crypto_encrypt' || name === 'crypto_setup') && session() && chance(0.5) && !isFirstSignIn()) mergeDuringWait();
        const v = keys(cur.name, name, args);
        if (name === 'crypto_setup') cur.pwSet = true;
        return v;
      }
      return null;
    }

    function mergeDuringWait() {
      const st = syncState();
      const service = account();
      const rows = service.rows.slice(st.lastSeq).filter(Boolean);
      if (!rows.length) return;
      syncApplyRows(clone(rows));
      syncState().lastSeq = service.rows.length;
      // The joins that merge made are checked as they are made: an edit may
      // change the kept one before the pass ends.
      model.observe(cur.name, state.data);
      log.push(cur.name + ': a pass merges ' + rows.length + ' rows during the wait');
    }

    function syncRequest({ since, changes }) {
      if (!session()) throw 'Nicht angemeldet.';
      const service = account();
      const fails = !quiet && chance(0.04);
      if (fails && chance(0.5)) { log.push(cur.name + ': request fails before the service'); throw OFFLINE; }
      for (const r of changes) {
        const k = r.kind + ':' + r.id;
        if (service.lastOnly && service.at.has(k)) {
          const i = service.at.get(k);
          if (service.rows[i].updatedAt > r.updatedAt) continue;
          service.rows[i] = null;
        }
        service.at.set(k, service.rows.length);
        service.rows.push(clone(r));
      }
      // What this computer held up to here has left it, whatever comes next.
      if (changes.length) model.passed(cur.name, now(), cur.email);
      if (fails) { log.push(cur.name + ': request fails after the service kept ' + changes.length + ' rows'); throw OFFLINE; }
      const end = Math.min(service.rows.length, since + service.page);
      const out = clone({ changes: service.rows.slice(since, end).filter(Boolean), seq: end, more: end < service.rows.length });
      // Now and then the user acts while the pass waits for the service.
      if (!quiet && !busyUser && pass$) {
        const r = rnd();
        if (r < 0.12) edit(cur, 'during a pass');
        else if (r < 0.135 && !pass$.gone) goAway('sign-out');
        else if (r < 0.145 && !pass$.gone && pcs.every(p => p === cur || !p.ever) && cur.email === EMAIL) goAway('account deletion');
      }
      return out;
    }

    // The user signs out, or deletes the account, while the answer is on its
    // way: what the page holds then must stay as it is.
    function goAway(how) {
      const d = state.data;
      pass$.gone = { how, before: clone({ lists: KINDS.map(([, l]) => d[l]), settings: { ...d.settings, _st: undefined, pcs: undefined }, sync: d.sync }) };
      log.push(cur.name + ': ' + how + ' while a pass waits');
      if (how === 'sign-out') accAction('acc-logout');
      else { acct.confirmDel = true; accAction('acc-del-go'); }
    }

    // "Beide behalten" made a record of the account's under a new id: its
    // version is what the record holds before its user edits it, during the
    // pass that follows the import step or after it.
    function putCopies(pc, d) {
      for (const c of pc.copies.splice(0)) {
        const [, list] = KINDS.find(k => k[0] === c.kind);
        // Live, or already joined into a twin by the pass that followed.
        const made = d[list].filter(e => !model.known(c.kind, e.id));
        const e = made.find(liveRec) || made[0];
        // The account's version under a new id, not an edit of it: an edit
        // made elsewhere after that version and before the choice is newer.
        const t = typeof c.inc.updatedAt === 'string' && c.inc.updatedAt < c.t ? c.inc.updatedAt : c.t;
        if (e) model.put(pc.name, c.kind, { ...c.inc, ...e, deletedAt: null }, t);
      }
    }

    // One random edit as the editors make it, saved; the model notes it.
    function edit(pc, when = '') {
      busyUser = true;
      if (pc.copies) putCopies(pc, state.data);
      const what = randomEdit(ctx, pc, state.data);
      if (what) {
        saveData();
        log.push(pc.name + ': ' + what + (when ? ' (' + when + ')' : ''));
      }
      busyUser = false;
    }

    // The user saves a snippet sealed ("Verschlüsseln") through the editor,
    // with a new text (a sealed one shown first), setting a master password
    // up first on a computer without one.
    async function sealedEdit(pc) {
      const d = state.data;
      const s = pick(d.snippets.filter(e => liveRec(e) && !e.localOnly));
      if (!s) return;
      busyUser = true;
      const text = pick(TEXTS) + ' (geheim)';
      state.sel = s.id;
      snip.ed = { ...formOf(s, catIndex(d)), enc: true, locked: false, text };
      snip.eWin = winOf(s);
      snip.edReveal = null;
      dom.byId('toast').innerHTML = '';
      const t = now();
      const before = { ...s };
      const had = new Set(d.snippets.map(e => e.id));
      await drive(saveSnippet());
      const said = dom.byId('toast').innerHTML;
      if (said.includes('Gespeichert')) {
        // The editor writes its fields into the record as a merge during the
        // wait left it: "Aktiv" is no field of the editor. Deleted elsewhere
        // meanwhile, the edit is kept as a new record; the old one stays deleted.
        const anew = said.includes(SAVED_ANEW)
          ? state.data.snippets.find(e => liveRec(e) && !had.has(e.id) && !model.known('snippet', e.id)) : null;
        const now$ = anew || state.data.snippets.find(e => e.id === s.id);
        const id = now$ ? now$.id : s.id;
        model.put(pc.name, 'snippet', { ...before, id, enabled: now$ ? now$.enabled : before.enabled, text: '', encrypted: true, enc: sealWith('?', text) }, t);
        log.push(pc.name + ': sealed ' + id + ' "' + text + '"' + (anew ? ' as a new record, ' + s.id + ' was deleted meanwhile' : ''));
      } else {
        log.push(pc.name + ': sealing ' + s.id + ' not saved: ' + dom.byId('toast').innerHTML);
      }
      busyUser = false;
    }

    // Runs a promise of the page to its end, answering the key questions as
    // the user would: this computer's password for a new one, and the
    // passwords the user knows, one after the other, when asked for one.
    async function drive(p) {
      let done = false;
      const tried = new Map();
      p.then(() => { done = true; }, () => { done = true; });
      for (let i = 0; i < 5000 && !done; i++) {
        if (xs && xs.mode === 'crypto') {
          const q = xs;
          if (q.kind === 'setup') {
            dom.byId('cr-pw').value = dom.byId('cr-pw2').value = cur.pw;
            cryptoGo();
          } else if (q.kind === 'recovery') {
            q.done = true;
            cryptoGo();
          } else if (q.kind === 'adopt' || q.kind === 'adoptAccount') {
            // This computer's password, then the account's: each pair the user may mean.
            const known = passwords();
            const pairs = q.kind === 'adopt' ? known.flatMap(o => known.map(p => [o, p])) : known.map(p => ['', p]);
            const n = tried.get(q.kind) || 0;
            if (n >= pairs.length) {
              log.push(cur.name + ': none of the passwords takes the account\'s master key');
              tried.set(q.kind, 0);
              xClose();
            } else {
              tried.set(q.kind, n + 1);
              dom.byId('cr-old').value = pairs[n][0];
              dom.byId('cr-pw').value = pairs[n][1];
              cryptoGo();
            }
          } else if (q.kind === 'unlock') {
            // Asked again after a wrong one: the next password.
            const n = tried.get('unlock') || 0;
            const known = passwords();
            if (n >= known.length) {
              log.push(cur.name + ': none of the passwords ' + known.join(',') + ' opens ' + JSON.stringify(state.data.settings.crypto));
              tried.set('unlock', 0);
              xClose();
            } else {
              tried.set('unlock', n + 1);
              dom.byId('cr-pw').value = known[n];
              cryptoGo();
            }
          } else {
            log.push(cur.name + ': question ' + q.kind + ' closed');
            xClose();
          }
        }
        await tick();
      }
      if (!done) throw fail('run never ended', cur.name + ': the page is still waiting' + (xs ? ' at ' + xs.mode + ' ' + xs.kind : ''), []);
      await p;
    }

    function decide(pc, x, t) {
      pc.decided = true;
      const held = new Map(KINDS.map(([, l]) => [l, new Set(state.data[l].map(e => e.id))]));
      const live = new Map(KINDS.map(([, l]) => [l, state.data[l].filter(e => liveRec(e) && !e.localOnly).map(e => e.id)]));
      // Every id the account holds a row for, deleted ones too.
      const accountIds = new Set(account().rows.filter(Boolean).map(r => r.kind + ':' + r.id));
      // Those whose newest row is a deletion (of two rows of one time, the deletion).
      const newest = new Map();
      for (const r of account().rows.filter(Boolean)) {
        const k = r.kind + ':' + r.id, had = newest.get(k);
        if (!had || r.updatedAt > had.updatedAt || (r.updatedAt === had.updatedAt && r.deleted)) newest.set(k, r);
      }
      const accountDeleted = new Map([...newest].filter(([, r]) => r.deleted).map(([k, r]) => [k, r.updatedAt]));
      pc.copies.push(...firstSignInChoices(model, pc.name, x, { shown: !!pc.dialog, held, live, accountIds, accountDeleted, t, account: pc.email }));
    }

    // A pass as the account view's button starts it; a first sign-in opens
    // the dialog, where the user picks at random.
    async function pass(pc) {
      enter(pc);
      pass$ = { gone: null };
      pc.dialog = false;
      pc.decided = false;
      pc.copies = [];
      const wasEmail = state.data.sync && state.data.sync.userEmail;
      let imported = false;
      const notes = log.length;
      await drive(syncNow(true));
      if (xs && xs.mode === 'import') {
        // Now and then the user only presses "Abgleichen": the choices as
        // the dialog starts them. (The same draws either way, so that a seed
        // keeps its course.)
        const r = rnd();
        const policy = r < 0.3 ? 'newer' : 'ask';
        const asStarted = r >= 0.8;
        xs.policy = policy;
        for (const it of xs.items) {
          if (it.status === 'same') continue;
          const c = { take: chance(0.8), res: pick(['skip', 'replace', 'both']) };
          if (!asStarted) xs.choice[it.id] = c;
        }
        log.push(pc.name + ': dialog ' + (asStarted ? 'as it starts' : policy) + ' ' + JSON.stringify(xs.items.filter(i => i.status !== 'same').map(i => [i.status, i.inc && i.inc.id, xs.choice[i.id]])));
        pc.dialog = true;
        await drive(xImportGo());
        imported = true;
      }
      // The manual run after the import step ends on its own.
      for (let i = 0; i < 1000 && run.busy; i++) { await drive(tick()); }
      if (run.busy) throw fail('run never ended', 'the run never ended', []);
      await allSaved();
      const d = state.data;
      const failed = log.slice(notes).some(l => l.includes('request fails'));
      if (pass$.gone) {
        const { how, before } = pass$.gone;
        // The sign-out's own save stamps settings never stamped before and
        // adds this computer to the list of computers.
        const after = clone({ lists: KINDS.map(([, l]) => d[l]), settings: { ...d.settings, _st: undefined, pcs: undefined }, sync: d.sync });
        if (how === 'account deletion') before.sync = undefined;
        if (JSON.stringify(after) !== JSON.stringify(clone(before))) {
          const parts = ['lists', 'settings', 'sync'].filter(k => JSON.stringify(after[k]) !== JSON.stringify(clone(before)[k]));
          model.failures.push(fail('late answer wrote after ' + how, `${pc.name}: the answer that came after the ${how} changed ${parts.join(', ')}: ` +
            parts.map(k => String(JSON.stringify(clone(before)[k])).slice(0, 300) + ' → ' + String(JSON.stringify(after[k])).slice(0, 300)).join('; ') +
            (how === 'account deletion' && d.sync ? ': the sync state is back ' + JSON.stringify(d.sync) : ''), []));
        }
        pc.signed = false;
      } else if (run.error && !failed) {
        throw fail('run error', pc.name + ': ' + run.error, []);
      }
      putCopies(pc, d);
      if (pc.signed && !pass$.gone && !failed && d.sync && d.sync.userEmail === pc.email && !d.sync.lastAt && backedUp(notes)) {
        model.failures.push(fail('no pass after the import step', `${pc.name}: the first sign-in's import step ran, but no pass followed it`, []));
      }
      // What a pass sent left this computer when the service took it (a
      // request that failed after the service kept its rows included); an
      // edit made while it waited for the answer did not leave with it.
      pc.offline = !!acct.info && acct.info.online !== true;
      // A first sign-in without the import step: nothing declined there now.
      if (!pc.decided && d.sync && d.sync.userEmail && d.sync.userEmail !== wasEmail) model.resetDeclined(pc.name);
      model.observe(pc.name, d);
      log.push(pc.name + (imported ? ': dialog done, pass' : ': pass') + (run.error ? ' (' + run.error + ')' : ''));
      const traced = (process.env.VELQUOR_SYNC_DEBUG || '').split(',').filter(Boolean);
      if (traced.length) log.push('   ' + JSON.stringify(KINDS.flatMap(([, l]) => d[l]).filter(e => traced.includes(e.id))));
      pass$ = null;
      leave();
    }
    const backedUp = from => log.slice(from).some(l => l.includes('import step'));

    for (let step = 0; step < steps; step++) {
      const pc = pick(pcs);
      const r = rnd();
      if (!pc.signed && r < 0.12) {
        pc.signed = pc.ever = true;
        pc.gen = accounts.get(pc.email).gen;
        log.push(pc.name + ': signs in');
        await pass(pc);
      } else if (pc.signed && r < 0.33) {
        await pass(pc);
      } else if (pc.signed && r < 0.35) {
        pc.offline = true;
        pc.run = clone(FRESH_RUN);
        log.push(pc.name + ': starts while the service is away');
      } else if (pc.signed && r < 0.365 && !(pc.data.sync && pc.data.sync.purge && pc.data.sync.purge.length)) {
        // Signs out and in with the other account: a first sign-in there.
        // (A "Geheim" switch not yet sent would go to neither account.)
        pc.email = pc.email === EMAIL ? EMAIL2 : EMAIL;
        pc.gen = accounts.get(pc.email).gen;
        log.push(pc.name + ': changes to the account ' + pc.email);
        await pass(pc);
      } else if (r < 0.41) {
        enter(pc);
        await sealedEdit(pc);
        leave();
      } else {
        enter(pc);
        edit(pc);
        leave();
      }
    }
    quiet = true;
    for (const pc of pcs) {
      if (pc.signed && pc.email === EMAIL) continue;
      pc.email = EMAIL;
      pc.signed = pc.ever = true;
      pc.gen = accounts.get(pc.email).gen;
      log.push(pc.name + ': signs in');
      await pass(pc);
    }
    const synced = pc => pc.data.sync && pc.data.sync.userEmail === EMAIL && pc.data.sync.lastAt;
    for (let i = 0; i < 2; i++) for (const pc of pcs) if (!synced(pc)) await pass(pc);
    const rounds = Number(process.env.VELQUOR_SYNC_ROUNDS || 2);
    const round = async () => { for (const pc of pcs.slice().sort(() => rnd() - 0.5)) await pass(pc); };
    for (let i = 0; i < rounds; i++) await round();
    if (process.env.VELQUOR_SYNC_DEBUG) debug(pcs, accounts, process.env.VELQUOR_SYNC_DEBUG);
    let found = findings(pcs, model);
    // The README's case: a record near one that a computer does not hold
    // (declined at its first sign-in, or "Geheim" there) is joined or renamed
    // only by the others, and that computer may learn of it at its third pass.
    if (found.length && rounds === 2 && found.every(f => nearBlind(pcs, model, f))) {
      log.push('-- a third pass for records near one a computer does not hold');
      await round();
      found = findings(pcs, model);
    }
    if (found.length) throw report(found);
  } catch (e) {
    const f = e instanceof Error ? e : report([e]);
    f.message = `seed ${seed} failed (replay: VELQUOR_SYNC_SEED=${seed} VELQUOR_SYNC_STEPS=${steps} node --test tests/page/sync-random.test.js)\n` +
      f.message + '\n--- steps ---\n' + log.slice(-Number(process.env.VELQUOR_SYNC_LOG || 60)).join('\n');
    throw f;
  } finally {
    clearTimeout(run.timer);
    run.busy = false;
    run.again = run.manualAgain = false;
    if (xs) xClose();
    restore();
  }
}

function findings(pcs, model) {
  const found = model.failures.concat(model.check(pcs));
  for (const pc of pcs) if (pc.offline) found.push(fail('never synchronised again', `${pc.name} started while the service was away and never passed once it answered`, []));
  // Every sealed text opens on every computer under the one stored metadata.
  for (const pc of pcs) {
    const key = keyOfMeta(pc.data.settings.crypto);
    for (const s of pc.data.snippets) {
      if (!liveRec(s) || !s.encrypted) continue;
      if (keyOfSealed(s.enc) !== key) found.push(fail('sealed text unreadable', `snippet ${s.id} on ${pc.name} is sealed under ${keyOfSealed(s.enc)}, the stored metadata holds ${key}`, [s.id]));
    }
  }
  const metas = new Set(pcs.map(pc => JSON.stringify(pc.data.settings.crypto || null)));
  if (metas.size > 1) found.push(fail('master password apart', 'master-password metadata: ' + [...metas].join(' / '), []));
  return found;
}

// Ids that a computer takes no rows for, and those near them: joined into
// one, or sharing a name series, category name or key combination with one
// that lives on as shared elsewhere.
function nearBlind(pcs, model, f) {
  if (!f.ids || !f.ids.length) return false;
  const blind = new Set();
  for (const pc of pcs) {
    for (const id of model.declinedBy(pc.name)) blind.add(id);
    for (const [, list] of KINDS) for (const e of pc.data[list]) if (e.localOnly) blind.add(e.id);
  }
  const base = t => String(t || '').toLowerCase().replace(/\d+$/, '');
  const marks = e => [e.trigger && 't:' + base(e.trigger), e.name && 'n:' + e.name.toLowerCase(),
    e.keys && 'k:' + e.keys.toLowerCase(), e.keys2 && 'k:' + e.keys2.toLowerCase()].filter(Boolean);
  const near = new Set();
  const all = pcs.flatMap(pc => KINDS.flatMap(([, list]) => pc.data[list]));
  for (const e of all) if (blind.has(e.id) && liveRec(e) && !e.localOnly) for (const m of marks(e)) near.add(m);
  // One that a blind record was joined into (by the others) is near it too.
  const keptFor = new Set(all.filter(e => blind.has(e.id) && e.deletedAt && e.joinedTo != null).map(e => e.joinedTo));
  return f.ids.every(id => blind.has(id) || keptFor.has(id) || all.some(e => e.id === id && (blind.has(e.joinedTo) || marks(e).some(m => near.has(m)))));
}

function report(found) {
  const kinds = [...new Set(found.map(f => f.kind))];
  const e = new Error(kinds.join(', ') + '\n' + found.slice(0, 12).map(f => f.kind + ': ' + f.text).join('\n'));
  e.failure = kinds.join(', ');
  return e;
}

function debug(pcs, accounts, idList) {
  const service = accounts.get(EMAIL);
  const ids = idList.split(',');
  console.log(JSON.stringify(service.rows.map((r, i) => [i, r]).filter(([, r]) => r && ids.includes(r.id))));
  for (const pc of pcs) console.log(pc.name, JSON.stringify(KINDS.flatMap(([, l]) => pc.data[l]).filter(e => ids.includes(e.id))), JSON.stringify(pc.data.sync));
}

const one = process.env.VELQUOR_SYNC_SEED;
const from = Number(process.env.VELQUOR_SYNC_FROM || 1);
const seeds = one !== undefined ? [Number(one)] : Array.from({ length: Number(process.env.VELQUOR_SYNC_SEEDS || 40) }, (_, i) => i + from);
const steps = Number(process.env.VELQUOR_SYNC_STEPS || 60);

// Seeds that once ended apart, lost an edit or undid a deletion, kept as
// further runs.
const REPLAY = [
  [440, 60], [676, 60], [731, 60], [1153, 60], [1247, 60], [1990, 60], [224, 120], [259, 120], [385, 120],
  [170, 60], [1009, 60], [239, 120], [343, 120],
  [202, 60], [779, 60], [1035, 60], [1697, 60], [673, 60], [1196, 60], [1322, 60], [397, 120],
  [325, 60], [1219, 60], [680, 60], [1437, 60], [939, 60], [1759, 60],
  [115, 60], [240, 60], [350, 60], [810, 60], [941, 60],
  [1504, 60], [151, 60], [1269, 60],
  [226, 60], [1553, 60], [674, 60],
  [848, 60], [1082, 60], [1989, 60],
  [397, 60], [1048, 60], [1568, 60], [1738, 60], [1735, 60], [757, 60],
  [3755, 60], [2303, 60], [2498, 60], [3962, 60], [3609, 60],
  [1174, 60],
  [3091, 60], [2621, 60], [2749, 60], [2814, 60], [3352, 60],
  [3262, 60], [1686, 60], [3568, 60], [3307, 60], [2072, 60], [2549, 60], [2594, 60], [3857, 60], [3379, 60], [2931, 60], [1518, 60], [2342, 60], [2713, 60],
  [2236, 60], [2940, 60], [3415, 60],
  [5416, 60], [4207, 60], [4465, 60], [5932, 60], [5248, 60],
  [4397, 60], [5200, 60], [2931, 60], [5443, 60],
  [5845, 60], [5203, 60], [4823, 60],
  [2703, 60], [5736, 60],
  [3796, 60], [3128, 60], [2162, 60], [7864, 60], [5938, 60],
  [6246, 60], [6386, 60], [6517, 60], [6856, 60], [7274, 60], [7728, 60],
  [7326, 60], [7402, 60], [7715, 60], [7833, 60],
  [7748, 60],
  [8122, 60], [8492, 60], [8121, 60], [9654, 60], [8930, 60], [9488, 60],
  [12988, 60], [10431, 60],
  [11171, 60],
  [10119, 60],
  [11271, 60],
  [11297, 60],
  [12346, 60], [15236, 60],
  [13154, 60],
  [4931, 60], [5044, 60], [882, 60],
  [2988, 60], [3090, 60], [5064, 60], [6499, 60],
  [3932, 60], [6849, 60], [947, 60],
  [2344, 60], [3431, 60], [3815, 60], [7075, 60],
  [2544, 60],
  [8505, 60], [8025, 60], [10263, 60],
  [15190, 60], [13260, 60], [14821, 60], [12592, 60], [13467, 60],
  [19220, 60], [18102, 60], [17613, 60], [17077, 60], [22943, 60], [22418, 60],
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

test(`random actions on three computers end in every last edit everywhere (${seeds.length} seeds, ${steps} steps each)`, async () => {
  await sweep(seeds.map(seed => [seed, steps]));
});

test('seeds that once ended apart end in every last edit everywhere', { skip: one !== undefined }, async () => {
  await sweep(REPLAY);
});
