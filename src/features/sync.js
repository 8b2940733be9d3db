// Synchronisation in the page: when a run starts, a pass in batches with
// its pulls, taking the answers over, and the status texts.
import { Transfer } from '../transfer.js';
import { LIST_OF_KIND, namedRows } from '../transfer/sync.js';
import { errText, isObj, wellFormed } from '../rules/base.js';
import { judgeCrypto, holdBack, sealAgain, localCrypto, sameMasterKey, keyId } from '../rules/crypto-account.js';
import { state } from '../frame/state.js';
import { io } from '../frame/io.js';
import { saveData } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { setTheme } from '../frame/theme.js';
import { now, uuid } from '../frame/time.js';
import { esc, $id } from '../frame/markup.js';
import { leaveBackground } from '../frame/start.js';
import { overlayOpen, onOverlayClosed } from '../frame/overlay.js';
import { hook } from '../frame/register.js';

export const SYNC_BATCH = 100;
const IGNORED_MAX = 2000;
const LISTS = ['categories', 'snippets', 'dateStrings', 'hotkeys'];
// The backend's own texts for a session that is gone; only these sign the page out.
const SIGNED_OUT = ['Die Sitzung ist abgelaufen. Bitte neu anmelden.', 'Nicht angemeldet.'];
const BAD_ANSWER = 'Unerwartete Antwort des Servers.';
// While the service cannot be reached the page asks it again this often; a
// save asks sooner.
export const OFFLINE_RETRY_MS = 30000;
const OFFLINE_FOOTER = 'Offline · sendet später';
const OFFLINE_LINE = 'Offline – Änderungen werden gesendet, sobald der Server wieder antwortet.';
const KEY_WAIT_FOOTER = 'Wartet auf Master-Passwort · sendet später';
const KEY_WAIT_LINE = 'Verschlüsselte Bausteine warten auf das Master-Passwort deines Kontos und werden erst danach gesendet. Übernehmen mit „Jetzt synchronisieren“.';

// The account as the page knows it; the account view keeps its own members here too.
// `gen` counts the changes of account (sign-in, sign-out, deletion, another
// account): a wait that began under an older one writes nothing after it.
export const acct = {
  info: null, loaded: false, gen: 0,
  step: 'form', mode: 'login', email: '', requestId: null, setupToken: null, busy: false, error: '', poll: 0, confirmDel: false,
};

// One run at a time; the rest of a run's bookkeeping. `keyAsked`: the
// account and master key for which the question was asked in this page run
// (the account view's button asks again).
export const run = { busy: false, again: false, manualAgain: false, timer: 0, error: '', lastTry: 0, ok: 0, prompted: '', keyAsked: '', redrawPending: false };

// The first sign-in and taking the account's master key live in their own
// modules; they register themselves here.
let first = null;
export function setFirstSignIn(fn) { first = fn; }
let adoptKey = null;
export function setAdoptKey(fn) { adoptKey = fn; }

export function syncState() {
  const d = state.data;
  if (!isObj(d.sync)) d.sync = {};
  const s = d.sync;
  if (typeof s.userEmail !== 'string') s.userEmail = '';
  if (!Number.isFinite(s.lastSeq)) s.lastSeq = 0;
  if (typeof s.lastPushAt !== 'string') s.lastPushAt = '';
  if (typeof s.lastAt !== 'string') s.lastAt = '';
  if (!Array.isArray(s.ignored)) s.ignored = [];
  if (!Array.isArray(s.purge)) s.purge = [];
  return s;
}

export function syncReady() { return io.bridge && !!acct.info && acct.info.online === true; }

// What a wait throws when the account it was for has gone meanwhile.
export const GONE = Object.freeze({ message: 'Das Konto hat gewechselt.' });

// Sets the account information; another account, or none, is a change.
export function setAccount(info) {
  const was = acct.info;
  if (!was || !info || was.email !== info.email) acct.gen++;
  acct.info = info;
}
// Whether the account is still the one of generation `gen`.
export function sameAccount(gen) { return acct.gen === gen && state.docLoaded; }
export function checkAccount(gen) { if (!sameAccount(gen)) throw GONE; }

// Only an object with a text e-mail counts as account information.
export function readInfo(v) {
  return isObj(v) && typeof v.email === 'string' && v.email ? { email: v.email, online: v.online === true } : null;
}

// Offline, a trigger asks the service again instead; once it answers, a
// run follows. A background start asks on its own schedule.
export function scheduleSync(ms = 3000) {
  if (!state.docLoaded) return;
  if (offline() ? state.background : !syncReady()) return;
  clearTimeout(run.timer);
  run.timer = setTimeout(() => { run.timer = 0; if (offline()) askAgain(); else syncNow(false); }, ms);
}

export function isFirstSignIn() {
  return !!acct.info && syncState().userEmail !== acct.info.email;
}

// Ids skipped as twins or declined: old ones first, no repeats, the last 2000.
export function addIgnored(list, ids, max = IGNORED_MAX) {
  const seen = new Set();
  const out = [];
  for (const id of list.concat(ids)) if (!seen.has(id)) { seen.add(id); out.push(id); }
  return out.length > max ? out.slice(out.length - max) : out;
}

const isCryptoRow = r => isObj(r) && r.kind === 'setting' && r.id === 'crypto' && isObj(r.body);

// Whether this computer's master key never reached the account: neither
// sent nor met in an answer, and set up since the last completed pass began.
function keyUnsent(st) {
  const mine = localCrypto(state.data.settings);
  return !!mine && keyId(mine.v) !== st.keyShared && !(mine.t < st.lastPushAt);
}
// A key stamped before the last completed pass began went out with it, or
// came from the account: a new password for it later is no new key.
function noteSentKey(st) {
  const mine = localCrypto(state.data.settings);
  if (mine && !isObj(st.cryptoWait) && mine.t < st.lastPushAt) st.keyShared = keyId(mine.v);
}
// Notes this computer's master key as one the account holds when rows carry it.
function noteShared(st, rows) {
  const mine = state.data.settings.crypto;
  if (rows.some(r => isCryptoRow(r) && sameMasterKey(r.body.v, mine))) st.keyShared = keyId(mine);
}

// Merges one answer's rows into the document, in one go without yielding.
export function syncApplyRows(rows) {
  const st = syncState();
  const all = rows;
  // Metadata of another master key never replaces this computer's: it is
  // waited for until this computer's texts are sealed under it.
  const judged = judgeCrypto(state.data.settings, isObj(st.cryptoWait) ? st.cryptoWait : null, rows, keyUnsent(st));
  rows = judged.rows;
  if (judged.wait) {
    st.cryptoWait = judged.wait;
  } else if (st.cryptoWait) {
    // The account holds this computer's key again: nothing stays back.
    delete st.cryptoWait;
    st.resend = (Array.isArray(st.resend) ? st.resend : []).concat(Array.isArray(st.held) ? st.held : []);
    delete st.held;
  }
  const m = Transfer.syncMerge(state.data, rows, { ignored: st.ignored, gaveUp: st.gaveUp, sentSince: st.lastPushAt, now, uuid });
  if (m.ignoredIds.length) st.ignored = addIgnored(st.ignored, m.ignoredIds);
  // Declined ids taken after all: their rows came long ago, so every row is
  // asked for again.
  const adopted = new Set(m.adopted || []);
  if (adopted.size) {
    st.ignored = st.ignored.filter(id => !adopted.has(id));
    st.lastSeq = 0;
  }
  // What the merge changed on its own carries an older time than the next
  // pass collects: it goes out by name.
  if (m.resend && m.resend.length) st.resend = (Array.isArray(st.resend) ? st.resend : []).concat(m.resend);
  if (m.changed) {
    for (const k of LISTS) state.data[k] = m.data[k];
    state.data.settings = m.data.settings;
    // An edit made elsewhere before this computer sealed its texts anew
    // brings the old sealed value back.
    const again = sealAgain(state.data, st.resealed, now());
    if (again.length) st.resend = (Array.isArray(st.resend) ? st.resend : []).concat(again);
  }
  noteShared(st, all);
  return m.changed;
}

export function readAnswer(a, since) {
  if (!isObj(a) || !Number.isInteger(a.seq) || a.seq < 0) throw BAD_ANSWER;
  // A service that says "more" without moving on would keep the page asking forever.
  if (a.more === true && a.seq <= since) throw BAD_ANSWER;
  return { changes: Array.isArray(a.changes) ? wellFormed(a.changes) : [], seq: a.seq, more: a.more === true };
}

// Sends one slice and takes its answers over, asking again while more wait.
// The answers are merged together once the last has come (or a request
// fails): a record's older row merged before its newer one came would leave
// renames and joins behind that no other computer makes. The sync state is
// looked up again after the waits: an import may have replaced the document.
export async function syncPull(changes) {
  const gen = acct.gen;
  const rows = [];
  let seq = syncState().lastSeq;
  const take = () => {
    syncState().lastSeq = seq;
    const changed = rows.length ? syncApplyRows(rows) : false;
    return { changed, received: rows.length, again: syncState().lastSeq < seq };
  };
  let body = { since: seq, changes };
  try {
    for (;;) {
      const answer = await io.call('sync_request', { body });
      checkAccount(gen);
      const a = readAnswer(answer, seq);
      for (const c of a.changes) rows.push(c);
      seq = a.seq;
      if (!a.more) break;
      body = { since: a.seq, changes: [] };
    }
  } catch (e) {
    if (sameAccount(gen)) take();
    throw e;
  }
  return take();
}

// A purge entry still counts while its record is "Geheim" (or gone): one
// switched off again before the pass is shared as it is here, and a deletion
// stamped after its own row would take its content away everywhere.
// The deletion carries the time of the last switch, not of the pass: an edit
// made elsewhere in between is newer and stays there. Entries from before
// switches were timed take the pass's time.
function purgeRows(d, purge, passAt) {
  const rows = new Map();
  for (const p of purge) {
    if (!isObj(p) || typeof p.id !== 'string' || !LIST_OF_KIND[p.kind]) continue;
    const list = d[LIST_OF_KIND[p.kind]];
    const rec = Array.isArray(list) ? list.find(e => isObj(e) && e.id === p.id) : null;
    if (rec && !rec.localOnly) continue;
    const key = p.kind + '\n' + p.id;
    const at = typeof p.at === 'string' && p.at ? p.at : passAt;
    const had = rows.get(key);
    if (had && had.updatedAt >= at) continue;
    rows.set(key, { kind: p.kind, id: p.id, updatedAt: at, deleted: true, body: { id: p.id, deletedAt: at } });
  }
  return [...rows.values()];
}

// Rows for the records a merge changed on its own, unless collected anyway.
function resendRows(d, list, pending) {
  const have = new Set(pending.map(r => r.kind + '\n' + r.id));
  return namedRows(d, list.filter(p => isObj(p) && !have.has(p.kind + '\n' + p.id)));
}

// While this computer waits for the account's master key, its metadata and
// sealed texts stay home; the sealed ones go out by name once it is taken.
function keepSealed(rows) {
  const st = syncState();
  if (!isObj(st.cryptoWait)) return rows;
  const { send, held } = holdBack(rows);
  if (held.length) {
    const had = Array.isArray(st.held) ? st.held : [];
    const known = new Set(had.map(h => h.id));
    st.held = had.concat(held.filter(h => !known.has(h.id)));
  }
  return send;
}

// Asks once per page run, account and master key for the account's master
// key, not in the background and not over a dialog the user works in: a key
// that becomes the account's after this computer took or declined another
// is asked for anew. Answers whether the key was taken.
export async function settleKey(gen) {
  const wait = syncState().cryptoWait;
  if (!isObj(wait) || !isObj(wait.v) || !adoptKey || state.background || !acct.info) return false;
  const asked = acct.info.email + '\n' + keyId(wait.v);
  if (run.keyAsked === asked || overlayOpen()) return false;
  run.keyAsked = asked;
  const taken = await adoptKey(() => sameAccount(gen));
  checkAccount(gen);
  return taken;
}

export async function syncRound() {
  const gen = acct.gen;
  const email = acct.info.email;
  let keyTaken = await settleKey(gen);
  noteSentKey(syncState());
  Transfer.stampSettings(state.data.settings, now());
  const startedAt = now();
  const pending = Transfer.collectChanges(state.data, syncState().lastPushAt);
  let resend = Array.isArray(syncState().resend) ? syncState().resend.length : 0;
  if (resend) pending.push(...resendRows(state.data, syncState().resend, pending));
  const purged = syncState().purge.length;
  pending.push(...purgeRows(state.data, syncState().purge, startedAt));
  // Sealed texts held back while the account's key is awaited are not sent,
  // and the note counts only what went out.
  let changed = false, received = 0, again = false, sent = 0;
  const pull = async rows => {
    const send = keepSealed(rows);
    sent += send.length;
    // Only an answer tells that the key reached the account: after a failed
    // request the next pass asks first, as another computer's key may have
    // come meanwhile, and one that did arrive comes back in that answer.
    const r = await syncPull(send);
    noteShared(syncState(), send);
    changed = changed || r.changed;
    received += r.received;
    again = r.again;
  };
  // A key set up here goes out only once the account has said whether it
  // holds one already: then that one is taken instead.
  if (!isObj(syncState().cryptoWait) && keyUnsent(syncState()) && pending.some(isCryptoRow)) await pull([]);
  let i = 0;
  do {
    await pull(pending.slice(i, i + SYNC_BATCH));
    i += SYNC_BATCH;
  } while (i < pending.length);
  if (again) await pull([]);
  // The account's master key met in this pass: taken now, the texts sealed
  // anew go out with this pass.
  if (await settleKey(gen)) keyTaken = true;
  // What the answers made the merge change on its own goes out in this pass
  // already, so that the other computers see it at their next one.
  for (let more = 0; more < 2; more++) {
    const fresh = (syncState().resend || []).slice(resend);
    if (!fresh.length) break;
    resend += fresh.length;
    const rows = resendRows(state.data, fresh, []);
    for (let j = 0; j < rows.length; j += SYNC_BATCH) await pull(rows.slice(j, j + SYNC_BATCH));
  }
  checkAccount(gen);
  const st = syncState();
  // Records marked "Geheim" or changed by a merge during the pass go out with the next one.
  st.purge = st.purge.slice(purged);
  if (resend) st.resend = st.resend.slice(resend);
  if (Array.isArray(st.resend) && !st.resend.length) delete st.resend;
  st.lastPushAt = startedAt;
  st.lastAt = now();
  st.userEmail = email;
  saveData(true);
  if (changed) syncAfterChange();
  return keyTaken ? { changed, received, sent, keyTaken } : { changed, received, sent };
}

export function passNote(r) {
  if (!r.received && !r.sent) return 'Aktualisiert – alles auf dem neuesten Stand';
  const parts = [];
  if (r.received) parts.push(r.received + ' empfangen');
  if (r.sent) parts.push(r.sent + ' gesendet');
  return 'Aktualisiert: ' + parts.join(', ');
}

const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

export async function syncNow(manual = false) {
  if (!state.docLoaded) return;
  let gen = acct.gen;
  // Started offline: a manual run asks the service again before it gives up.
  if (manual && !syncReady() && offline()) {
    await refreshAcct();
    syncStatusUpdate();
    if (!sameAccount(gen)) return;
  }
  if (!syncReady()) {
    if (manual) toast(acct.info ? 'Der Server ist gerade nicht erreichbar' : 'Nicht angemeldet');
    return;
  }
  if (run.busy) {
    // A manual run asked for during a run (the import step of a first
    // sign-in) starts once this one has ended, with its own notice.
    if (manual) run.manualAgain = true; else run.again = true;
    return;
  }
  const firstRun = isFirstSignIn();
  if (state.background && firstRun) {
    let bg = true;
    try { bg = (await io.call('is_background', {})) === true; } catch { /* keep the flag */ }
    if (bg) return;
    leaveBackground();
    if (!sameAccount(gen) || run.busy) return;
  }
  run.busy = true;
  run.error = '';
  const t0 = Date.now();
  run.lastTry = t0;
  syncStatusUpdate();
  let note = '';
  let gone = false;
  try {
    if (firstRun) {
      // The first sign-in shows its own notices; null asks for none here.
      if ((manual || run.prompted !== acct.info.email) && first) note = await first(manual);
    } else {
      // Taking the account's master key says so itself; the pass's note
      // would cover it at once.
      const r = await syncRound();
      note = r.keyTaken ? null : passNote(r);
    }
  } catch (e) {
    // A run whose account has gone ends without a word: it failed at nothing.
    if (e === GONE || !sameAccount(gen)) {
      gone = true;
    } else {
      run.error = errText(e) || 'Fehler';
      if (SIGNED_OUT.includes(run.error)) {
        setAccount(null);
        gen = acct.gen;
      } else {
        scheduleSync(60000);
      }
    }
  }
  if (manual) {
    const left = 700 - (Date.now() - t0);
    if (left > 0) await pause(left);
  }
  if (!sameAccount(gen)) gone = true;
  if (!run.error && !gone) run.ok++;
  run.busy = false;
  syncStatusUpdate();
  if (manual && !gone && (run.error || note !== null)) toast(run.error || note || 'Abgeglichen');
  if (run.manualAgain) {
    run.manualAgain = false;
    run.again = false;
    syncNow(true);
  } else if (run.again) {
    run.again = false;
    scheduleSync(1500);
  }
}

// The user is typing or a dialog is open: a redraw now would pull the
// field from under the hands.
export function editing() {
  if (overlayOpen()) return true;
  const a = document.activeElement;
  if (!a || a.id === 'flt') return false;
  // A field of a closed dialog keeps the focus until the next click.
  if (a.closest && a.closest('[hidden]')) return false;
  return a.tagName === 'INPUT' || a.tagName === 'TEXTAREA' || a.tagName === 'SELECT';
}

// The views whose record or comparison the merge may have changed under
// them look again (`afterMerge`) before the page is drawn.
export function syncAfterChange() {
  setTheme(state.data.settings.theme || 'system');
  hook('afterMerge');
  if (editing()) run.redrawPending = true;
  else render();
}

// A redraw that waited for the user happens once they stop editing, after
// the click that moved the focus has landed.
let pointerDown = false;
function redrawIfIdle() {
  if (!run.redrawPending || editing()) return;
  run.redrawPending = false;
  render();
}
function onFocusChange() {
  if (run.redrawPending && !pointerDown) setTimeout(redrawIfIdle, 0);
}

function hhmm(iso) {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? '' : d.toLocaleTimeString('de-DE', { hour: '2-digit', minute: '2-digit' });
}
function whenText(iso) {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? '' : d.toLocaleString('de-DE', { dateStyle: 'medium', timeStyle: 'short' });
}

function synced() {
  const s = state.data && state.data.sync;
  return !!acct.info && isObj(s) && s.userEmail === acct.info.email && !!s.lastAt;
}

// Sealed texts of this computer are held back from the passes until it
// takes the account's master key: changes wait unsent.
function keyWaits() {
  const st = state.data && state.data.sync;
  return !!acct.info && isObj(st) && isObj(st.cryptoWait) && Array.isArray(st.held) && st.held.length > 0;
}

export function footerText() {
  if (!acct.info) return 'Lokal (ohne Konto)';
  if (run.busy) return 'Synchronisiere …';
  if (offline()) return OFFLINE_FOOTER;
  if (run.error) return 'Sync-Fehler';
  if (keyWaits()) return KEY_WAIT_FOOTER;
  if (synced()) return 'Synchronisiert · ' + hhmm(state.data.sync.lastAt);
  return 'Noch nicht abgeglichen';
}

// The account view redraws itself on this hook when it is shown and idle.
let accRedraw = null;
export function onStatusChange(fn) { accRedraw = fn; }

export function syncStatusUpdate() {
  const t = $id('st-sync-t'), spin = $id('st-spin'), dot = $id('st-dot');
  if (t) t.textContent = footerText();
  if (spin) spin.hidden = !run.busy;
  if (dot) {
    dot.hidden = run.busy;
    dot.classList.toggle('err', !!acct.info && !!run.error && !offline());
    dot.classList.toggle('off', !acct.info || offline() || (!run.error && keyWaits()));
  }
  if (accRedraw) accRedraw();
}

export function syncLine() {
  if (run.busy) return '<span class="st-spin"></span> Synchronisiere …';
  if (offline()) return OFFLINE_LINE;
  if (run.error) return esc('Synchronisierung fehlgeschlagen: ' + run.error);
  if (keyWaits()) return KEY_WAIT_LINE;
  if (!synced()) return 'Noch nicht abgeglichen. Das passiert beim nächsten Start oder mit dem Knopf.';
  return '✓ Synchronisiert – zuletzt ' + esc(whenText(state.data.sync.lastAt)) + '. Das läuft automatisch im Hintergrund.';
}

const offline = () => io.bridge && !!acct.info && acct.info.online !== true;

// Asks for the account information; one question at a time. An answer
// that comes after a sign-in, sign-out or deletion is older than it.
let asking = null;
function refreshAcct() {
  if (!asking) {
    asking = (async () => {
      const gen = acct.gen;
      let info = null;
      try { info = readInfo(await io.call('account_info', {})); } catch { info = null; }
      if (acct.gen === gen) setAccount(info);
      acct.loaded = true;
    })().finally(() => { asking = null; });
  }
  return asking;
}

export async function loadAcct() {
  if (!io.bridge) return;
  await refreshAcct();
  if (state.cur === 'acc') render();
  syncStatusUpdate();
  scheduleSync(offline() ? OFFLINE_RETRY_MS : 500);
}

// The service asked again while offline. The account view follows through
// the status update, which leaves it alone while the user types there. A
// save made while the question was on its way keeps its own, sooner ask.
async function askAgain() {
  await refreshAcct();
  syncStatusUpdate();
  if (!offline()) scheduleSync(500);
  else if (!run.timer) scheduleSync(OFFLINE_RETRY_MS);
}

// Back at the window: a page that started offline asks the service again.
function onReturn() {
  if (document.visibilityState === 'hidden') return;
  if (offline()) loadAcct();
  else if (Date.now() - run.lastTry > 20000) scheduleSync(300);
}

let installed = false;
export function syncListeners() {
  if (installed) return;
  installed = true;
  if (globalThis.addEventListener) globalThis.addEventListener('focus', onReturn);
  document.addEventListener('visibilitychange', onReturn);
  document.addEventListener('focusin', onFocusChange);
  document.addEventListener('focusout', onFocusChange);
  document.addEventListener('pointerdown', () => { pointerDown = true; }, true);
  const up = () => { pointerDown = false; if (run.redrawPending) setTimeout(redrawIfIdle, 0); };
  document.addEventListener('pointerup', up, true);
  document.addEventListener('pointercancel', up, true);
  // A dialog closed by Esc or a button may leave the focus where it was.
  onOverlayClosed(() => { if (run.redrawPending) setTimeout(redrawIfIdle, 0); });
}
