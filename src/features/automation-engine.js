// The automation editor's work through the engine: recording, testing,
// debugging, picking positions and the target window, and the engine's
// answers to them. Nothing from the engine acts before the user saves.
import { isObj, errText } from '../rules/base.js';
import { hkName } from '../rules/shortcuts.js';
import { aBuild, recKeyTaken } from '../rules/automation-build.js';
import { recApply, dbgApplyResult, aPickedPos, aPosAt } from '../rules/automation-engine.js';
import { io } from '../frame/io.js';
import { captureKeys } from '../frame/capture.js';
import { state } from '../frame/state.js';
import { saveData } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { now } from '../frame/time.js';
import { ed, env, aOpen, aRender } from './automation-draft.js';
import { requestPick, clearPick } from './pick.js';
import { pickedMessage } from '../rules/windows.js';

const NO_ENGINE = ' Läuft die Engine? (Symbol im Infobereich der Taskleiste)';

// ---- recording ---------------------------------------------------------------

export async function aRec() {
  if (ed.aDraft && ed.aDraft.dbg) return;
  if (!io.bridge) { toast('„Aufgabe aufzeichnen“ gibt es nur in der App'); return; }
  try {
    await io.call('rec_start', {});
  } catch (e) {
    toast('Aufnahme nicht möglich: ' + errText(e));
  }
}

// The engine's recording; opens a new flow when no editor is open. Answers
// the notices to show.
function applyRecording(text) {
  const notices = recApply(() => ed.aDraft || aOpen(null), text, env());
  if (ed.aDraft) aRender();
  return notices;
}

// An answer that arrives while the engine debugs the draft waits until the
// debugging ends: the debugger's answer is matched to the steps by rank and
// would overwrite a step changed meanwhile. `apply` answers its notices.
function holdWhileDebugging(apply, notice) {
  if (!ed.aDraft || !ed.aDraft.dbg) return false;
  ed.held.push(apply);
  toast(notice);
  return true;
}

export const REC_DROPPED = 'Die Aufnahme, die auf das Ende des Debuggens wartete, wurde mit dem Ablauf verworfen.';

export function onRecDone(text) {
  const d = ed.aDraft;
  // A recording held for a draft goes with it: the user who closed the
  // editor never gets a new one opened unasked.
  const held = () => (ed.aDraft === d ? applyRecording(text) : [REC_DROPPED]);
  if (holdWhileDebugging(held, 'Die Aufnahme wird angehängt, sobald das Debuggen endet.')) return;
  const notices = applyRecording(text);
  if (notices.length) toast(notices.join(' '));
}

// Takes the answers held during debugging, in their order; answers their notices.
export function releaseHeld() {
  const held = ed.held.splice(0);
  return held.flatMap(apply => apply());
}

const PICK_HELD = 'Die Auswahl wird übernommen, sobald das Debuggen endet.';
const PICK_STEP_GONE = 'Die ausgewählte Stelle wurde nicht übernommen: Der Schritt hat sich beim Debuggen geändert.';

// ---- testing and debugging -----------------------------------------------------

// The built flow, or null after showing why there is none.
function built() {
  const d = ed.aDraft;
  const r = aBuild(state.data, d, env(), now());
  if (r.error) { toast(r.error); return null; }
  return r.flow;
}

// One test request at a time: it is pending from the click until the engine
// must have taken it (the backend's watchdog delay) or the watchdog withdrew
// it. A second request meanwhile would share the first one's watchdog.
export const TEST_PENDING_MS = 8500;
function endTest() {
  if (!ed.testing) return;
  clearTimeout(ed.testing);
  ed.testing = null;
  aRender();
}

export async function aTest() {
  const d = ed.aDraft;
  if (!d || d.dbg || ed.testing) return;
  if (!io.bridge) { toast('„Ablauf testen“ gibt es nur in der App'); return; }
  const flow = built();
  if (!flow) return;
  ed.testing = setTimeout(endTest, TEST_PENDING_MS);
  aRender();
  try {
    await io.call('auto_test', { entry: { ...flow, id: 'test' }, state: d.cs });
  } catch (e) {
    endTest();
    toast('Der Test ist nicht möglich: ' + errText(e));
  }
}

// The debugging state begins with the backend's answer: until then a second
// click must not send a second request.
export async function dbgStart() {
  const d = ed.aDraft;
  if (!d || d.dbg || ed.debugAsked) return;
  if (!io.bridge) { toast('„Debuggen“ gibt es nur in der App'); return; }
  const flow = built();
  if (!flow) return;
  ed.debugAsked = true;
  try {
    await io.call('debug_start', { entry: { ...flow, id: d.id || 'debug' }, state: d.cs });
  } catch (e) {
    toast('Debuggen ist nicht möglich: ' + errText(e));
    return;
  } finally {
    ed.debugAsked = false;
  }
  if (ed.aDraft !== d) return;
  d.dbg = true;
  aRender();
  toast('Debuggen läuft im kleinen Fenster unten rechts.');
}

// Only the engine's answer ends the debugging state.
export function dbgStop() {
  const d = ed.aDraft;
  if (d && d.dbg) io.call('debug_stop', {}).catch(() => {});
}

function onDbgDone(text) {
  const notice = dbgApplyResult(ed.aDraft, text, env());
  aRender();
  toast([notice, ...releaseHeld()].join(' '));
}

function onDbgCancel() {
  const d = ed.aDraft;
  if (d && d.dbg) { d.dbg = false; aRender(); }
  toast(['Debuggen ist nicht möglich.' + NO_ENGINE, ...releaseHeld()].join(' '));
}

// ---- picks ---------------------------------------------------------------------

// A point for the position at "i.path" of the shown state.
export function aPick(at) {
  const d = ed.aDraft;
  if (!d || d.dbg) return;
  if (!io.bridge) { toast('„Stelle anklicken“ gibt es nur in der App'); return; }
  const [i, path] = at.split('.');
  const ctx = { kind: 'pos', state: d.cs, i: Number(i), path, anchor: 'ol' };
  const p = aPosAt(d, ctx);
  if (isObj(p) && ['ol', 'or', 'ul', 'ur'].includes(p.anchor)) ctx.anchor = p.anchor;
  // The step as it was asked for: a step moved, removed or replaced by the
  // debugger meanwhile must not take the point.
  const stepId = d.states[ctx.state].steps[ctx.i]?.id;
  const apply = (text, held) => {
    if (ed.aDraft !== d) return [];
    if (d.states[ctx.state]?.steps[ctx.i]?.id !== stepId) return held ? [PICK_STEP_GONE] : [];
    const notice = aPickedPos(d, ctx, text, env().dpi);
    if (notice) aRender();
    return notice ? [notice] : [];
  };
  ed.pickEnd = () => clearPick('pos');
  requestPick('pos:' + ctx.anchor, {
    ...ctx,
    take: text => {
      if (ed.aDraft !== d || holdWhileDebugging(() => apply(text, true), PICK_HELD)) return;
      const notices = apply(text, false);
      if (notices.length) toast(notices.join(' '));
    },
  });
}

// The program the flow acts in, from a window the user clicks. The pick
// belongs to this draft: closing the editor ends it, and an answer for a
// draft that is gone is not applied.
export function aPickTarget() {
  const d = ed.aDraft;
  if (!d || d.dbg) return;
  const apply = pick => {
    if (ed.aDraft !== d) return [];
    d.target = { exe: pick.exe, cls: '', title: '', titleMode: 'any' };
    d.any = false;
    d.warned = false;
    if (!String(d.name).trim() && pick.exe) d.name = pick.exe.replace(/\.exe$/i, '') + ': Ablauf';
    aRender();
    return [pickedMessage(pick)];
  };
  ed.pickEnd = () => clearPick('atarget');
  requestPick(undefined, {
    kind: 'atarget',
    // false keeps back the pick service's own notice.
    take: pick => {
      if (ed.aDraft !== d || holdWhileDebugging(() => apply(pick), PICK_HELD)) return false;
      apply(pick);
      return true;
    },
  });
}

// ---- keys ----------------------------------------------------------------------

// A send step's key: one press, a bare key included.
const EVERY_KEY = { includes: () => true };
export function aCaptureSend(btn) {
  const d = ed.aDraft;
  if (!d || d.dbg) return;
  const i = Number(btn.getAttribute('data-asend'));
  captureKeys(btn, keys => {
    const s = ed.aDraft && ed.aDraft.states[ed.aDraft.cs].steps[i];
    if (s && keys) {
      const mods = keys.match(/^[\^!+#]*/)[0];
      const key = keys.slice(mods.length);
      s.keys = mods + (Array.from(key).length > 1 ? '{' + key + '}' : key);
      ed.aDraft.warned = false;
    }
    aRender();
  }, EVERY_KEY);
  btn.textContent = 'Taste drücken …';
}

export function recCaptureKey(btn) {
  const which = btn.getAttribute('data-reckey');
  captureKeys(btn, keys => {
    const s = state.data.settings;
    if (keys) {
      const taken = recKeyTaken(state.data, which, keys);
      if (taken) toast('Bereits vergeben: ' + hkName(taken));
      else {
        s.recorder = { ...(isObj(s.recorder) ? s.recorder : {}), [which]: keys };
        saveData();
      }
    }
    render();
  }, which === 'pauseKeys' ? ['Pause'] : []);
}

export const engineActions = {
  recdone: text => onRecDone(text),
  reccancel: () => toast('Die Aufnahme konnte nicht gestartet werden.' + NO_ENGINE),
  dbgdone: text => onDbgDone(text),
  dbgcancel: () => onDbgCancel(),
  testcancel: () => {
    endTest();
    toast('Die Engine hat den Test nicht gestartet. Läuft sie? (Symbol im Infobereich der Taskleiste)');
  },
};
