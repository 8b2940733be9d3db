// The engine's answers to the automation editor: recorded steps, the
// debugger's result and picked positions, read from their texts and applied
// to the working copy. `env`: {uid(), dpi}.
import { isObj } from './base.js';
import { aSyncAll, aTargets, posText, MAX_STEPS } from './automation.js';

function unescapeField(s) {
  let out = '';
  for (let i = 0; i < s.length; i++) {
    if (s[i] !== '\\') { out += s[i]; continue; }
    i++;
    if (i >= s.length) break;
    out += s[i] === 'n' ? '\n' : s[i] === 't' ? '\t' : s[i];
  }
  return out;
}

// Lines of a result text, each as its unescaped fields; empty lines skipped.
export function resultLines(text) {
  return String(text == null ? '' : text).split(/\r?\n/).filter(l => l !== '')
    .map(l => l.split('\t').map(unescapeField));
}

// A whole number as the engine writes it, else null: an empty or garbled
// column must never become NaN in the working copy.
const wholeField = v => (typeof v === 'string' && /^-?\d+$/.test(v) ? Number(v) : null);

// The dpi the engine reported, rounded; the screen's own for 0 or no number.
const dpiOr = (col, dpi) => { const r = Math.round(Number(col)); return Number.isFinite(r) && r !== 0 ? r : dpi; };

const ANCHOR_CODES = ['ol', 'or', 'ul', 'ur'];

// Four columns from `at`: anchor, x, y, dpi. "-" is no position (null);
// false when the columns do not read as a position.
export function recPos(cols, at, dpi) {
  const anchor = cols[at];
  if (anchor === '-') return null;
  const x = wholeField(cols[at + 1]);
  const y = wholeField(cols[at + 2]);
  if (!ANCHOR_CODES.includes(anchor) || x === null || y === null) return false;
  return { anchor, x, y, dpi: dpiOr(cols[at + 3], dpi) };
}

// The own wait after a step: a number of 0 or more, else none.
export function recAfter(col) {
  if (typeof col !== 'string' || col.trim() === '') return null;
  const n = Number(col);
  return Number.isFinite(n) && n >= 0 ? n : null;
}

// Each kind's members, or null when a column it needs did not read.
const readable = (members, ...ok) => (ok.every(Boolean) ? members : null);

const KINDS = {
  click: (p, dpi) => { const pos = recPos(p, 4, dpi); return [readable({ btn: p[2], dbl: p[3] === '1', pos }, pos !== false), p[8]]; },
  keys: p => [{ keys: p[2] ?? '' }, p[3]],
  text: p => [{ text: p[2] ?? '' }, p[3]],
  wait: p => { const ms = wholeField(p[2]); return [readable({ ms }, ms !== null), p[3]]; },
  wheel: (p, dpi) => {
    const n = wholeField(p[3]);
    const pos = recPos(p, 4, dpi);
    return [readable({ dir: p[2], n, pos }, n !== null, pos !== false), p[8]];
  },
  drag: (p, dpi) => {
    const from = recPos(p, 3, dpi);
    const to = recPos(p, 7, dpi);
    return [readable({ btn: p[2], from, to }, from !== false, to !== false), p[11]];
  },
  launch: p => [{ path: p[2] ?? '', args: p[3] ?? '', exe: p[4] ?? '', title: p[5] || '', titleMode: p[6] || 'any' }, p[7]],
};

// A step from the fields of a "@recstep" line; null for another kind, false
// when a number or position it needs does not read as the engine writes it.
export function recStepFromCols(p, env) {
  if (!Object.hasOwn(KINDS, p[1])) return null;
  const [members, after] = KINDS[p[1]](p, env.dpi);
  if (!members) return false;
  return { id: env.uid(), t: p[1], ...members, afterMs: recAfter(after) };
}

// The steps of the "@recstep" lines and how many of them did not read.
function recSteps(lines, env) {
  const read = lines.filter(f => f[0] === '@recstep').map(f => recStepFromCols(f, env));
  return { steps: read.filter(Boolean), unreadable: read.filter(s => s === false).length };
}

// The untouched placeholder step of a new flow.
function isFresh(d) {
  if (d.id !== null || d.states.length !== 1 || d.states[0].steps.length !== 1) return false;
  const s = d.states[0].steps[0];
  const p = s.pos;
  return s.t === 'click' && s.btn === 'l' && !s.dbl && !s.off && isObj(p) && p.anchor === 'ol' && p.x === 0 && p.y === 0 &&
    s.afterMs === 500;
}

export const REC_UNREADABLE = 'Aufgezeichnete Schritte, die sich nicht lesen ließen, wurden ausgelassen: ';
export const DBG_UNREADABLE = 'Debuggen beendet, aber die Antwort der Engine ließ sich nicht lesen. Korrekturen wurden nicht übernommen.';

// Takes a recording. `draftFor()` answers the open working copy, opening a
// new flow when none is open. Answers the notices to show, in order.
export function recApply(draftFor, text, env) {
  const lines = resultLines(text);
  if (!lines.length) return ['Aufnahme nicht möglich. Läuft die Engine?'];
  const status = lines[0][1];
  const { steps, unreadable } = recSteps(lines, env);
  const skipped = unreadable ? [REC_UNREADABLE + unreadable + '.'] : [];
  if (!steps.length) return skipped.length ? skipped : ['Es wurde nichts aufgezeichnet.'];
  const notices = [];
  if (status === 'limit') notices.push('Bei 60 Schritten automatisch beendet. Bei Bedarf in zwei Abläufe aufteilen.');
  notices.push(...skipped);
  const d = draftFor();
  aSyncAll(d, env);
  const fresh = isFresh(d);
  const room = MAX_STEPS - (fresh ? 0 : d.states[d.cs].steps.length);
  const used = steps.slice(0, Math.max(room, 0));
  if (used.length < steps.length) {
    notices.push('Nur ' + used.length + ' von ' + steps.length + ' aufgezeichneten Schritten angehängt (60 je Zustand).');
  }
  for (const s of used) s.sid = env.uid();
  for (const st of aTargets(d)) {
    const copies = used.map(s => ({ ...JSON.parse(JSON.stringify(s)), id: env.uid() }));
    st.steps = fresh ? copies : st.steps.concat(copies);
  }
  return notices;
}

// Takes the debugger's result into the working copy `d` (null when closed).
// Answers the notice to show.
export function dbgApplyResult(d, text, env) {
  const lines = resultLines(text);
  if (!d || !d.dbg) return 'Debuggen beendet, aber der Editor zeigt diesen Ablauf nicht mehr.';
  // Without its "@dbg" line the answer names no flow: it cannot be read.
  if (!lines.length || lines[0][0] !== '@dbg') {
    d.dbg = false;
    return DBG_UNREADABLE;
  }
  if (lines[0][1] !== (d.id || 'debug')) {
    d.dbg = false;
    return 'Debuggen beendet, aber der Editor zeigt inzwischen einen anderen Ablauf. Korrekturen wurden nicht übernommen.';
  }
  const { steps: got, unreadable } = recSteps(lines, env);
  d.dbg = false;
  // The answer is matched to the steps by rank: one line that does not read
  // would shift every correction after it, so none is taken.
  if (unreadable) return DBG_UNREADABLE;
  const st = d.states[d.cs];
  const on = st.steps.map((s, i) => (s.off ? -1 : i)).filter(i => i >= 0);
  if (got.length && got.length === on.length) {
    on.forEach((i, k) => {
      const old = st.steps[i];
      const s = { ...got[k], id: old.id, sid: old.sid };
      if (old.perState) s.perState = true;
      st.steps[i] = s;
    });
  } else if (got.length) {
    st.steps = got.map(s => ({ ...s, sid: env.uid() }));
    d.shared = false;
    for (const other of d.states) for (const s of other.steps) delete s.perState;
  }
  return 'Debuggen beendet. Nicht vergessen zu speichern!';
}

// The position a pick context points at, or undefined when the step is gone.
export function aPosAt(d, ctx) {
  const st = d && d.states[ctx.state];
  const s = st && st.steps[ctx.i];
  return s ? s[ctx.path] : undefined;
}

export const PICK_UNREADABLE = 'Die ausgewählte Stelle ließ sich nicht lesen; der Schritt bleibt, wie er war.';

// Takes a picked point for the context's step. Answers the notice, or ''
// when the step no longer exists. An answer without the window's size and
// the point's distances leaves the step as it was.
export function aPickedPos(d, ctx, text, dpi) {
  const st = d && d.states[ctx.state];
  const s = st && st.steps[ctx.i];
  if (!s) return '';
  const f = resultLines(text)[0] || [];
  const [W, H, X, Y] = [4, 5, 6, 7].map(k => wholeField(f[k]));
  if ([W, H, X, Y].includes(null)) return PICK_UNREADABLE;
  const right = ctx.anchor === 'or' || ctx.anchor === 'ur';
  const bottom = ctx.anchor === 'ul' || ctx.anchor === 'ur';
  const pos = { anchor: ctx.anchor, x: right ? W - X : X, y: bottom ? H - Y : Y, dpi: dpiOr(f[8], dpi) };
  if (W > 0 && H > 0) Object.assign(pos, { ww: W, wh: H });
  s[ctx.path] = pos;
  d.cs = ctx.state;
  const exe = f[1] || '';
  return 'Stelle festgelegt: ' + posText(pos) + (exe ? ' · ' + exe : '');
}
