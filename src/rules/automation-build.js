// Building a flow from the editor's working copy: the one validation for
// saving, testing and debugging, and the approval on this computer.
import { isObj, cpSlice } from './base.js';
import { hkTaken, hkName } from './shortcuts.js';
import { ruleSet, knownMode } from './windows.js';
import { aSyncAll, MAX_STATES, MAX_STEPS, TOO_MANY_STEPS, TOO_MANY_STATES } from './automation.js';
import { Transfer } from '../transfer.js';

const ANCHOR = ['ol', 'or', 'ul', 'ur'];
const BTN = ['l', 'r', 'm'];
const str = v => (typeof v === 'string' ? v : v == null ? '' : String(v));
const num = v => (v === null || v === undefined || v === '' ? NaN : Number(v));
const within = (n, lo, hi) => Number.isFinite(n) && n >= lo && n <= hi;
const unset = v => v === null || v === undefined || v === '';

function regexOk(text) {
  try { new RegExp(text); return true; } catch { return false; }
}

// A position to store, null for "at the mouse", or undefined when it is bad.
function goodPos(p, nullOk, dpi) {
  if (p === null || p === undefined) return nullOk ? null : undefined;
  if (!isObj(p) || !ANCHOR.includes(p.anchor)) return undefined;
  const x = Math.round(num(p.x)), y = Math.round(num(p.y));
  if (!within(x, -5000, 20000) || !within(y, -5000, 20000)) return undefined;
  let d = dpi;
  if (!unset(p.dpi)) {
    d = Math.round(num(p.dpi));
    if (!within(d, 48, 960)) return undefined;
  }
  const out = { anchor: p.anchor, x, y, dpi: d };
  const ww = Math.round(num(p.ww)), wh = Math.round(num(p.wh));
  if (ww > 0 && wh > 0) { out.ww = ww; out.wh = wh; }
  return out;
}

// The members of one switched-on step, or {error}.
function stepMembers(s, dpi) {
  const bad = { error: 'Angaben prüfen' };
  switch (s.t) {
    case 'click': {
      const pos = goodPos(s.pos, true, dpi);
      if (!BTN.includes(s.btn) || pos === undefined) return bad;
      return { btn: s.btn, dbl: s.dbl === true, pos };
    }
    case 'keys': {
      const keys = str(s.keys).trim();
      return keys ? { keys } : { error: 'Bitte eine Taste festlegen' };
    }
    case 'wait': {
      const ms = Math.round(num(s.ms));
      return within(ms, 0, 10000) ? { ms } : { error: 'Die Wartezeit muss zwischen 0 und 10 000 ms liegen' };
    }
    case 'text': {
      const text = str(s.text);
      if (!text) return { error: 'Bitte einen Text eingeben' };
      if (Array.from(text).length > 2000) return { error: 'Höchstens 2000 Zeichen' };
      return { text };
    }
    case 'wheel': {
      const n = Math.round(num(s.n));
      const pos = goodPos(s.pos, true, dpi);
      if ((s.dir !== 'up' && s.dir !== 'down') || !within(n, 1, 50) || pos === undefined) return { error: 'Rastungen 1 bis 50' };
      return { dir: s.dir, n, pos };
    }
    case 'drag': {
      const from = goodPos(s.from, false, dpi), to = goodPos(s.to, false, dpi);
      if (!BTN.includes(s.btn) || !from || !to) return bad;
      return { btn: s.btn, from, to };
    }
    case 'launch': {
      const [path, args, exe, title] = [s.path, s.args, s.exe, s.title].map(v => str(v).trim());
      const titleMode = knownMode(s.titleMode);
      if (!path && !exe) return { error: 'Bitte Pfad oder Programmname angeben' };
      if (titleMode === 'regex' && !regexOk(title)) return { error: 'Ungültiger Regex: ' + title };
      return { path, args, exe, title, titleMode };
    }
    default: return { error: 'unbekannter Schritt' };
  }
}

// Builds the flow record from the working copy. `env`: {uid, dpi}; `nowIso`
// the time of the build. Answers {flow} or {error}.
export function aBuild(doc, d, env, nowIso) {
  aSyncAll(d, env);
  const keys = str(d.keys);
  if (!keys) return { error: 'Bitte einen Shortcut festlegen' };
  const t = isObj(d.target) ? d.target : {};
  const rule = { exe: str(t.exe).trim(), cls: str(t.cls).trim(), title: str(t.title).trim(), titleMode: knownMode(t.titleMode) };
  if (!d.any) {
    if (!ruleSet(rule)) return { error: 'Bitte das Programm festlegen, in dem der Ablauf gilt (oder „überall“ wählen)' };
    if (rule.titleMode === 'regex' && !regexOk(rule.title)) return { error: 'Ungültiger Regex: ' + rule.title };
  }
  const target = d.any ? { any: true } : { any: false, ...rule };
  const taken = hkTaken(doc, keys, d.id, d.pcId, { module: 'auto', target });
  if (taken) return { error: 'Bereits vergeben: ' + hkName(taken) };
  const pause = Math.round(num(d.pause));
  if (!within(pause, 0, 2000)) return { error: 'Die Pause muss zwischen 0 und 2000 ms liegen' };
  if (d.states.length > MAX_STATES) return { error: TOO_MANY_STATES };

  const states = [];
  for (let k = 0; k < d.states.length; k++) {
    const st = d.states[k];
    const where = d.states.length > 1 ? ' (Zustand ' + (k + 1) + ')' : '';
    if (!st.steps.length) return { error: 'Jeder Zustand braucht mindestens einen Schritt' + where };
    if (st.steps.length > MAX_STEPS) return { error: TOO_MANY_STEPS + where };
    if (!st.steps.some(s => !s.off)) return { error: 'Jeder Zustand braucht mindestens einen eingeschalteten Schritt' + where };
    const steps = [];
    for (let i = 0; i < st.steps.length; i++) {
      const s = st.steps[i];
      if (s.off) { steps.push(JSON.parse(JSON.stringify({ ...s, off: true }))); continue; }
      const at = 'Schritt ' + (i + 1) + where;
      let afterMs = null;
      if (!unset(s.afterMs)) {
        afterMs = Math.round(num(s.afterMs));
        if (!within(afterMs, 0, 10000)) return { error: at + ': Die Wartezeit danach muss zwischen 0 und 10 000 ms liegen (oder leer bleiben für die normale Pause)' };
      }
      const m = stepMembers(s, env.dpi);
      if (m.error) return { error: at + ': ' + m.error };
      const out = { id: s.id, t: s.t, sid: s.sid };
      if (s.perState) out.perState = true;
      if (afterMs !== null) out.afterMs = afterMs;
      steps.push(Object.assign(out, m));
    }
    const on = steps.filter(s => !s.off);
    const total = on.reduce((sum, s, j) => sum + (s.t === 'wait' ? s.ms : 0) +
      (j < on.length - 1 ? (s.afterMs === undefined ? pause : s.afterMs) : 0), 0);
    if (total > 60000) return { error: 'Ein Zustand darf mit allen Pausen höchstens 60 Sekunden dauern' + where };
    states.push({ id: st.id, name: cpSlice(str(st.name).trim(), 40), steps });
  }

  const flow = {
    module: 'auto', action: 'macro', name: cpSlice(str(d.name).trim(), 60), keys, target,
    mouseBack: d.mouseBack !== false, pause, notify: d.notify === true, states, updatedAt: nowIso,
  };
  const fault = readFault({ ...flow, id: d.id || 'draft' });
  return fault ? { error: fault } : { flow };
}

// What the checks above let through but the backend would not read (texts
// beyond its lengths or with control characters): the first step it refuses.
function readFault(rec) {
  if (Transfer.readFlow(rec)) return '';
  for (let k = 0; k < rec.states.length; k++) {
    const where = rec.states.length > 1 ? ' (Zustand ' + (k + 1) + ')' : '';
    const i = rec.states[k].steps.findIndex(s => !s.off && !Transfer.readStep(s));
    if (i >= 0) return 'Schritt ' + (i + 1) + where + ': Angaben prüfen';
  }
  return 'Angaben prüfen';
}

// ---- approval on this computer ---------------------------------------------

export function autoApproved(settings, flow) {
  const ok = isObj(settings) && isObj(settings.autoOk) ? settings.autoOk : {};
  const sig = Transfer.autoSig(flow);
  return !!sig && isObj(flow) && Object.hasOwn(ok, flow.id) && ok[flow.id] === sig;
}

export function approveAuto(settings, flow) {
  const sig = Transfer.autoSig(flow);
  if (!sig) return false;
  settings.autoOk = { ...(isObj(settings.autoOk) ? settings.autoOk : {}), [flow.id]: sig };
  return true;
}

// ---- the recorder's keys ---------------------------------------------------

export const RECORDER_KEYS = ['startKeys', 'pauseKeys', 'stopKeys'];
export const RECORDER_DEFAULT = { startKeys: '', pauseKeys: 'Pause', stopKeys: '' };

// The entry that takes `keys` for the recorder key `which`: any live shortcut
// of any computer or another recorder key; start and stop may share keys.
export function recKeyTaken(doc, which, keys) {
  const partner = which === 'startKeys' ? 'rec:stopKeys' : which === 'stopKeys' ? 'rec:startKeys' : undefined;
  return hkTaken(doc, keys, 'rec:' + which, '', null, partner);
}
