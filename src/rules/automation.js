// Automation flows in the editor: the kinds of steps, new steps and states,
// the working copy with its states kept aligned, and the texts of the list.
// Ids and the screen's dpi come from the caller (`env`: {uid(), dpi}).
import { isObj } from './base.js';
import { keysLabel } from './hotkeys.js';
import { ruleSet, ruleText, knownMode } from './windows.js';
import { Transfer } from '../transfer.js';

export const AUTO_TYPES = [
  ['click', 'Mausklick'], ['keys', 'Taste senden'], ['wait', 'Warten'], ['text', 'Text einfügen'],
  ['wheel', 'Mausrad'], ['drag', 'Ziehen'], ['launch', 'Programm starten'],
];
export const ANCHORS = [['ol', 'oben links'], ['or', 'oben rechts'], ['ul', 'unten links'], ['ur', 'unten rechts']];
export const MOUSE_BTNS = [['l', 'linke Maustaste'], ['r', 'rechte Maustaste'], ['m', 'mittlere Maustaste']];
export const STATE_COLORS = ['#E5A00D', '#3B82F6', '#A855F7', '#EC4899', '#10B981', '#F97316', '#06B6D4', '#84CC16'];
export const MAX_STEPS = 60;
export const MAX_STATES = 8;
export const TOO_MANY_STEPS = 'Höchstens 60 Schritte je Zustand';
export const TOO_MANY_STATES = 'Höchstens 8 Zustände';

export function stateColor(i) { return STATE_COLORS[((i % 8) + 8) % 8]; }
export function typeLabel(t) { const k = AUTO_TYPES.find(x => x[0] === t); return k ? k[1] : String(t == null ? '' : t); }
export function stateName(st, i) { return isObj(st) && typeof st.name === 'string' && st.name.trim() ? st.name.trim() : 'Zustand ' + (i + 1); }

// 96 per device pixel, held within what the backend reads.
export function autoDpi(ratio) {
  const r = Number(ratio);
  const dpi = Math.round(96 * (Number.isFinite(r) && r > 0 ? r : 1));
  return Math.min(960, Math.max(48, dpi));
}

export function newPos(dpi) { return { anchor: 'ol', x: 0, y: 0, dpi }; }

const KIND_DEFAULTS = {
  click: env => ({ btn: 'l', dbl: false, pos: newPos(env.dpi) }),
  keys: () => ({ keys: '' }),
  wait: () => ({ ms: 500 }),
  text: () => ({ text: '' }),
  wheel: () => ({ dir: 'down', n: 3, pos: null }),
  drag: env => ({ btn: 'l', from: newPos(env.dpi), to: newPos(env.dpi) }),
  launch: () => ({ path: '', args: '', exe: '', title: '', titleMode: 'any' }),
};

export function newStep(t, env, sid = env.uid()) {
  const kind = Object.hasOwn(KIND_DEFAULTS, t) ? t : 'click';
  return { id: env.uid(), t: kind, sid, ...KIND_DEFAULTS[kind](env), afterMs: 500 };
}

export function newState(env, steps = []) { return { id: env.uid(), name: '', steps }; }

const copy = v => JSON.parse(JSON.stringify(v));

// ---- the working copy ------------------------------------------------------

// Whether the target names a program, a class or a title that counts.
function targetSet(t) { return isObj(t) && !t.any && ruleSet(t); }

// The working copy of a flow (or of a new one on this PC).
export function draftOf(flow, settings, env, approved = true) {
  const f = isObj(flow) ? flow : null;
  const t = f && isObj(f.target) ? f.target : {};
  const str = v => (typeof v === 'string' ? v : '');
  let states = f && Array.isArray(f.states)
    ? copy(f.states.filter(isObj)).map(st => ({ ...st, steps: Array.isArray(st.steps) ? st.steps.filter(isObj) : [] }))
    : [];
  if (!states.length) states = [newState(env, [newStep('click', env)])];
  return {
    id: f ? f.id : null,
    name: f ? str(f.name) : '',
    keys: f ? str(f.keys) : '',
    pcId: f ? str(f.pcId) : str(settings && settings.pcId),
    localOnly: !!(f && f.localOnly),
    any: !targetSet(t),
    target: { exe: str(t.exe), cls: str(t.cls), title: str(t.title), titleMode: knownMode(t.titleMode) },
    mouseBack: !(f && f.mouseBack === false),
    pause: f && Number.isFinite(f.pause) ? f.pause : 500,
    notify: !!(f && f.notify === true),
    states,
    cs: 0,
    unconfirmed: !!f && !approved,
    dbg: false,
    renaming: false,
    shared: true,
    warned: false,
  };
}

// What the unsaved-changes test compares.
// Keys sorted: aligning states may rebuild a step with its members in another order.
export function draftSnapshot(d) {
  return Transfer.stable({ ...d, cs: 0, unconfirmed: false, warned: false, dbg: false, renaming: false });
}

const valuesOf = s => { const { id, sid, perState, ...rest } = s; return Transfer.stable(rest); };

// Aligns the states of a flow from older versions or other computers.
export function aNormalize(d, env) {
  const n = d.states[0].steps.length;
  const shared = d.states.every(st => st.steps.length === n && st.steps.every((s, i) => s.t === d.states[0].steps[i].t));
  d.shared = shared;
  if (!shared) {
    for (const st of d.states) for (const s of st.steps) { if (!s.sid) s.sid = env.uid(); delete s.perState; }
    return d;
  }
  const first = d.states[0].steps;
  const trusted = d.states.every(st => st.steps.every((s, i) => !!s.sid && s.sid === first[i].sid));
  for (let i = 0; i < n; i++) {
    const sid = first[i].sid || env.uid();
    const differs = d.states.some(st => valuesOf(st.steps[i]) !== valuesOf(first[i]));
    for (const st of d.states) {
      const s = st.steps[i];
      const own = trusted ? !!s.perState : differs;
      s.sid = sid;
      if (own) s.perState = true; else delete s.perState;
    }
  }
  return d;
}

// Copies the shown state's shared steps into every other state.
export function aSyncAll(d, env) {
  if (!d.shared || d.states.length < 2) return;
  const shown = d.states[d.cs];
  shown.steps.forEach((s, i) => {
    if (s.perState) return;
    for (const st of d.states) {
      if (st === shown) continue;
      const own = st.steps[i];
      st.steps[i] = { ...copy(s), id: own ? own.id : env.uid() };
    }
  });
}

export function aTargets(d) { return d.shared ? d.states : [d.states[d.cs]]; }

// A position measured from another corner of the same window.
export function aReanchor(pos, anchor) {
  const p = { ...pos };
  if (p.ww > 0 && p.wh > 0) {
    const right = a => a === 'or' || a === 'ur';
    const bottom = a => a === 'ul' || a === 'ur';
    const left = right(p.anchor) ? p.ww - p.x : p.x;
    const top = bottom(p.anchor) ? p.wh - p.y : p.y;
    p.x = right(anchor) ? p.ww - left : left;
    p.y = bottom(anchor) ? p.wh - top : top;
  }
  p.anchor = anchor;
  return p;
}

// ---- structure ---------------------------------------------------------------
// Each answers an error text, a notice, or nothing.

export function addStep(d, t, env) {
  aSyncAll(d, env);
  const targets = aTargets(d);
  if (targets.some(st => st.steps.length >= MAX_STEPS)) return { error: TOO_MANY_STEPS };
  const sid = env.uid();
  for (const st of targets) st.steps.push(newStep(t, env, sid));
  return {};
}

export function deleteStep(d, i, env) {
  aSyncAll(d, env);
  for (const st of aTargets(d)) if (i >= 0 && i < st.steps.length) st.steps.splice(i, 1);
}

// The kind changes in every target state; values go back to the kind's defaults.
export function changeKind(d, i, t, env) {
  aSyncAll(d, env);
  for (const st of aTargets(d)) {
    const old = st.steps[i];
    if (!old) continue;
    st.steps[i] = { ...newStep(t, env, old.sid), id: old.id };
  }
}

export function setOff(d, i, off) {
  const s = d.states[d.cs].steps[i];
  if (!s) return;
  if (off) s.off = true; else delete s.off;
}

export function setPerState(d, i, on) {
  const differ = d.states.some(st => st.steps[i] && valuesOf(st.steps[i]) !== valuesOf(d.states[d.cs].steps[i]));
  for (const st of d.states) {
    if (!st.steps[i]) continue;
    if (on) st.steps[i].perState = true; else delete st.steps[i].perState;
  }
  return !on && differ ? { notice: 'Die Werte dieses Zustands gelten jetzt in allen Zuständen.' } : {};
}

export function addState(d, env) {
  aSyncAll(d, env);
  if (d.states.length >= MAX_STATES) return { error: TOO_MANY_STATES };
  const steps = d.shared ? d.states[d.cs].steps.map(s => ({ ...copy(s), id: env.uid() })) : [];
  d.states.push(newState(env, steps));
  d.cs = d.states.length - 1;
  return {};
}

export function deleteState(d, env) {
  if (d.states.length < 2) return;
  aSyncAll(d, env);
  d.states.splice(d.cs, 1);
  d.cs = Math.max(0, d.cs - 1);
}

export function showState(d, i, env) {
  aSyncAll(d, env);
  if (i >= 0 && i < d.states.length) d.cs = i;
  d.renaming = false;
}

// ---- texts -------------------------------------------------------------------

export function autoSteps(flow) {
  const states = isObj(flow) && Array.isArray(flow.states) ? flow.states.filter(isObj) : [];
  const on = states.reduce((n, st) => n + (Array.isArray(st.steps) ? st.steps.filter(s => isObj(s) && !s.off).length : 0), 0);
  return (states.length > 1 ? states.length + ' Zustände reihum · ' : '') + on + (on === 1 ? ' Schritt' : ' Schritte');
}

export function autoWhere(flow) {
  const t = isObj(flow) ? flow.target : null;
  return targetSet(t) ? ruleText(t) : 'überall';
}

export function posText(p) {
  const right = p.anchor === 'or' || p.anchor === 'ur';
  const bottom = p.anchor === 'ul' || p.anchor === 'ur';
  return p.x + ' px ' + (right ? 'von rechts' : 'von links') + ', ' + p.y + ' px ' + (bottom ? 'von unten' : 'von oben') +
    (p.ww > 0 && p.wh > 0 ? ' (Fenster ' + p.ww + '×' + p.wh + ' px)' : '');
}

export function sendLabel(keys) {
  const s = String(keys == null ? '' : keys).trim();
  if (!s) return '(keine Taste)';
  return keysLabel(s.replace(/\{([^{}]+)\}/g, '$1'));
}
