// The automation editor's working copy `aDraft`: opening, drawing, editing
// its fields, closing.
import { isObj, cpLen, cpSlice } from '../rules/base.js';
import { draftOf, draftSnapshot, aNormalize, aSyncAll, aReanchor, changeKind, newPos, autoDpi, sendLabel } from '../rules/automation.js';
import { autoApproved } from '../rules/automation-build.js';
import { $id } from '../frame/markup.js';
import { pcSync } from '../frame/pc.js';
import { cancelCapture } from '../frame/capture.js';
import { state } from '../frame/state.js';
import { uuid } from '../frame/time.js';
import { showOverlay } from '../frame/overlay.js';
import { aBody } from './automation-view.js';

// The open editor: its working copy and the snapshot it opened with;
// `pickEnd` ends the editor's pending pick when it closes; `held`: the
// recordings and picks that arrived while the engine debugged the draft, in
// their order, each as a function that takes it and answers its notices;
// `testing`: the timer of the pending test request, which outlives the editor;
// `debugAsked`: a debug request awaits the backend's answer.
export const ed = { aDraft: null, snap: '', pickEnd: null, held: [], testing: null, debugAsked: false };

export function env() { return { uid: uuid, dpi: autoDpi(globalThis.devicePixelRatio) }; }

// Which control had the focus, so that a redraw gives it back.
const KEEP = ['id', 'data-af', 'data-a', 'data-akind', 'data-agrip', 'data-apmode', 'data-aanchor', 'data-aoff', 'data-aper'];
function focusKey() {
  const el = document.activeElement;
  const body = $id('a-body');
  if (!el || !body || !body.contains(el)) return null;
  const attr = KEEP.find(a => el.hasAttribute(a));
  if (!attr) return null;
  let sel = null;
  try { sel = [el.selectionStart, el.selectionEnd]; } catch { /* not a text field */ }
  return { attr, value: el.getAttribute(attr), sel };
}
function restoreFocus(k) {
  if (!k) return;
  const el = Array.from($id('a-body').querySelectorAll(`[${k.attr}]`)).find(e => e.getAttribute(k.attr) === k.value);
  if (!el || el.disabled) return;
  el.focus();
  if (k.sel && k.sel[0] !== null) { try { el.setSelectionRange(k.sel[0], k.sel[1]); } catch { /* not a text field */ } }
}

export function aRender() {
  const d = ed.aDraft;
  const body = $id('a-body');
  if (!d || !body) return;
  aSyncAll(d, env());
  const scrolls = ['.dlg-auto', '.a-left', '.a-right'].map(s => { const e = document.querySelector('#aov ' + s); return e ? e.scrollTop : 0; });
  const focus = focusKey();
  body.innerHTML = aBody(d, !!ed.testing);
  ['.dlg-auto', '.a-left', '.a-right'].forEach((s, i) => { const e = document.querySelector('#aov ' + s); if (e) e.scrollTop = scrolls[i]; });
  restoreFocus(focus);
}

// Opens the editor on an existing flow, or on a new one when `flow` is null.
export function aOpen(flow = null) {
  const e = env();
  const approved = !flow || autoApproved(state.data.settings, flow);
  const d = aNormalize(draftOf(flow, state.data.settings, e, approved), e);
  aSyncAll(d, e);
  ed.aDraft = d;
  ed.snap = draftSnapshot(d);
  $id('a-h').textContent = flow ? 'Ablauf bearbeiten' : 'Neuer Ablauf';
  $id('a-body').innerHTML = aBody(d, !!ed.testing);
  showOverlay('aov');
  $id('a-name').focus();
  return d;
}

export function aClose() {
  cancelCapture();
  if (ed.pickEnd) ed.pickEnd();
  ed.pickEnd = null;
  ed.aDraft = null;
  ed.snap = '';
  $id('aov').hidden = true;
  $id('a-body').innerHTML = '';
}

export function aChanged() { return !!ed.aDraft && draftSnapshot(ed.aDraft) !== ed.snap; }

// ---- editing fields -----------------------------------------------------------

const wholeOr0 = v => (v === '' ? 0 : Number(v));
const NUMBER_PATHS = ['pause', 'ms', 'n', 'x', 'y'];
const LIMITS = { name: 60, 'target.exe': 100, 'target.cls': 200, 'target.title': 300 };

function setPath(obj, path, value) {
  const keys = path.split('.');
  let o = obj;
  for (const k of keys.slice(0, -1)) { if (!isObj(o[k])) return false; o = o[k]; }
  o[keys[keys.length - 1]] = value;
  return true;
}

// A field of the flow, by its path in the draft. Answers whether the form
// must be drawn again.
export function aFlowField(el) {
  const d = ed.aDraft;
  if (!d || d.dbg) return false;
  d.warned = false;
  const path = el.getAttribute('data-a');
  if (el.type === 'checkbox') { setPath(d, path, el.checked); return false; }
  if (path === 'any') { d.any = el.value === '1'; return true; }
  if (path === 'pcId') { d.pcId = el.value; pcSync(el); return false; }
  if (path === 'pause') { d.pause = wholeOr0(el.value); return false; }
  let v = el.value;
  if (LIMITS[path] && cpLen(v) > LIMITS[path]) v = el.value = cpSlice(v, LIMITS[path]);
  setPath(d, path, v);
  return path === 'target.titleMode';
}

// A field of a step of the shown state: "i.path". Answers whether to redraw.
export function aField(el) {
  const d = ed.aDraft;
  if (!d || d.dbg) return false;
  d.warned = false;
  const [i, ...rest] = el.getAttribute('data-af').split('.');
  const s = d.states[d.cs].steps[Number(i)];
  if (!s) return false;
  const path = rest.join('.');
  const last = rest[rest.length - 1];
  const made = rest.length === 2 && missingEnd(s, rest[0]);
  let v;
  if (el.type === 'checkbox') v = el.checked;
  else if (last === 'afterMs') v = el.value === '' ? null : Math.max(0, Math.round(Number(el.value)));
  else if (NUMBER_PATHS.includes(last)) v = wholeOr0(el.value);
  else v = el.value;
  setPath(s, path, v);
  if (last === 'keys') {
    const label = document.querySelector(`[data-asendl="${i}"]`);
    if (label) label.textContent = sendLabel(v);
  }
  return path === 'titleMode' || made;
}

// A drag needs both ends: a missing one becomes a new position at its first
// edit. Answers whether it made one.
function missingEnd(s, path) {
  if (s.t !== 'drag' || !['from', 'to'].includes(path) || isObj(s[path])) return false;
  s[path] = newPos(env().dpi);
  return true;
}

// Positions switched to "at the mouse" come back when switched back.
const stash = new WeakMap();

// The position mode: null = at the mouse, else the step's position (a new one when none).
export function aPosMode(el) {
  const d = ed.aDraft;
  if (!d || d.dbg) return;
  d.warned = false;
  const [i, path] = el.getAttribute('data-apmode').split('.');
  const s = d.states[d.cs].steps[Number(i)];
  if (!s) return;
  const kept = stash.get(s) || {};
  if (el.value === 'mouse') {
    if (isObj(s[path])) stash.set(s, { ...kept, [path]: s[path] });
    s[path] = null;
  } else if (!isObj(s[path])) {
    s[path] = isObj(kept[path]) ? kept[path] : newPos(env().dpi);
  }
}

export function aAnchor(el) {
  const d = ed.aDraft;
  if (!d || d.dbg) return;
  d.warned = false;
  const [i, path] = el.getAttribute('data-aanchor').split('.');
  const s = d.states[d.cs].steps[Number(i)];
  if (s) missingEnd(s, path);
  if (s && isObj(s[path])) s[path] = aReanchor(s[path], el.value);
}

export function aKind(el) {
  const d = ed.aDraft;
  if (!d || d.dbg) return;
  d.warned = false;
  changeKind(d, Number(el.getAttribute('data-akind')), el.value, env());
}
