// Actions that the engine or a backend watchdog hands to the page, quitting
// when the engine ends, and the start that only synchronises and ends.
import { isObj } from '../rules/base.js';
import { state } from '../frame/state.js';
import { io } from '../frame/io.js';
import { allSaved } from '../frame/store.js';
import { go } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { hookFor } from '../frame/register.js';
import { leaveBackground } from '../frame/start.js';
import { isHeld, released } from '../frame/hold.js';
import { acct, run, loadAcct, isFirstSignIn, scheduleSync, OFFLINE_RETRY_MS } from './sync.js';

// What the page says when no feature answers an engine's refusal itself.
const FALLBACK = {
  pickcancel: () => toast('Auswahl abgebrochen'),
  testcancel: () => toast('Die Engine hat den Test nicht gestartet. Läuft sie? (Symbol im Infobereich der Taskleiste)'),
  reccancel: () => toast('Die Aufnahme konnte nicht gestartet werden. Läuft die Engine? (Symbol im Infobereich der Taskleiste)'),
  dbgcancel: () => toast('Debuggen ist nicht möglich. Läuft die Engine? (Symbol im Infobereich der Taskleiste)'),
};

function runAction(a) {
  const fn = hookFor('actions', a.action) || (Object.hasOwn(FALLBACK, a.action) ? FALLBACK[a.action] : null);
  if (fn) fn(typeof a.text === 'string' ? a.text : '');
}

// Actions that came while a question or its save ran, in order of arrival.
const waiting = [];

async function runWaiting() {
  while (waiting.length) {
    await released();
    // Work that began as the last ended holds them again.
    if (isHeld()) continue;
    const a = waiting.shift();
    // One failing action must not keep the later ones waiting for good.
    try { runAction(a); } catch (e) { queueMicrotask(() => { throw e; }); }
  }
}

// Runs one pending action {action, text}; anything else does nothing. While
// a question or its save runs, the action waits until it has ended.
export function handleAction(a) {
  if (!isObj(a) || typeof a.action !== 'string') return;
  if (!isHeld() && !waiting.length) { runAction(a); return; }
  waiting.push(a);
  if (waiting.length === 1) runWaiting();
}

// The engine was ended: every queued write first, then the program.
export async function quitApp() {
  await allSaved();
  await io.call('quit_app', {}).catch(() => {});
}

const pause = ms => new Promise(resolve => setTimeout(resolve, ms));
export const BG_DEADLINE_MS = 150000;

// A start for a background synchronisation: one run, then the program ends,
// unless the user opens the window meanwhile.
export async function bgSyncThenExit() {
  const deadline = Date.now() + BG_DEADLINE_MS;
  let retried = Date.now();
  while (Date.now() < deadline) {
    await pause(1000);
    let bg = true;
    try { bg = (await io.call('is_background', {})) !== false; } catch { /* still in the background */ }
    if (!bg) {
      leaveBackground();
      // In front, an offline page asks the service on its own schedule.
      if (acct.info && !acct.info.online) scheduleSync(OFFLINE_RETRY_MS);
      return;
    }
    if (!acct.loaded || run.busy) continue;
    if (acct.info && !acct.info.online) {
      if (Date.now() - retried > OFFLINE_RETRY_MS) { retried = Date.now(); await loadAcct(); }
      continue;
    }
    if (!acct.info || (isFirstSignIn() && run.ok === 0)) break;
    if (run.ok > 0 && !run.timer && !run.again) {
      await allSaved();
      await pause(3000);
      break;
    }
  }
  await io.call('exit_background', {}).catch(() => {});
}

export const actions = {
  name: 'actions',
  hooks: {
    handleAction,
    bgSync: bgSyncThenExit,
    actions: { center: () => go('text'), quit: () => quitApp() },
  },
};
