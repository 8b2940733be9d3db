// Automation flows read as the backend reads them, and their approval
// signature. The two must agree byte for byte: a flow the page approves is
// one the engine file accepts, and a change the backend sees changes the
// signature.

const isObj = v => v !== null && typeof v === 'object' && !Array.isArray(v);
const member = (o, k) => (isObj(o) && Object.hasOwn(o, k) ? o[k] : null);
const KEPT_MODES = ['ends', 'regex', 'equals', 'starts', 'contains'];
const ANCHOR = ['ol', 'or', 'ul', 'ur'];
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;
const WHITE = /\p{White_Space}/u;
// The backend's JSON reader refuses unpaired surrogates: such a document never arrives there.
const LONE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

const chars = s => Array.from(s).length;

// A JSON whole number within [min, max]; missing or null gives `missing`.
function int(o, k, min, max, missingOk) {
  const v = member(o, k);
  if (v === null || v === undefined) return missingOk ? 500 : undefined;
  return typeof v === 'number' && Number.isInteger(v) && v >= min && v <= max ? v : undefined;
}

// A text within `max` characters and without control characters; a missing or
// non-text value reads as empty. Undefined: not acceptable.
function textOf(o, k, max) {
  const v = member(o, k);
  if (typeof v !== 'string') return '';
  if (LONE.test(v) || chars(v) > max || CONTROL.test(v)) return undefined;
  return v;
}

function keptMode(v) { return typeof v === 'string' && KEPT_MODES.includes(v) ? v : 'any'; }

// null: absent; undefined: invalid.
function pos(step, k) {
  const v = member(step, k);
  if (v === null || v === undefined) return null;
  const anchor = member(v, 'anchor');
  if (typeof anchor !== 'string' || !ANCHOR.includes(anchor)) return undefined;
  const x = int(v, 'x', -5000, 20000, false);
  const y = int(v, 'y', -5000, 20000, false);
  if (x === undefined || y === undefined) return undefined;
  let dpi = 96;
  if (member(v, 'dpi') !== null && member(v, 'dpi') !== undefined) {
    dpi = int(v, 'dpi', 48, 960, false);
    if (dpi === undefined) return undefined;
  }
  return { anchor, x, y, dpi };
}

function button(step) {
  const v = member(step, 'btn');
  if (typeof v !== 'string') return 'l';
  return ['l', 'r', 'm'].includes(v) ? v : undefined;
}

const isTrue = (o, k) => member(o, k) === true;

function action(step, kind) {
  switch (kind) {
    case 'click': {
      const btn = button(step), p = pos(step, 'pos');
      return btn === undefined || p === undefined ? null : ['click', btn, isTrue(step, 'dbl') ? 1 : 0, p];
    }
    case 'keys': {
      const keys = textOf(step, 'keys', 200);
      return keys ? ['keys', keys] : null;
    }
    case 'wait': {
      const ms = int(step, 'ms', 0, 10000, false);
      return ms === undefined ? null : ['wait', ms];
    }
    case 'text': {
      const t = member(step, 'text');
      if (typeof t !== 'string' || !t || LONE.test(t) || chars(t) > 2000 || t.includes('\u0000')) return null;
      return ['text', t];
    }
    case 'wheel': {
      const dir = member(step, 'dir'), n = int(step, 'n', 1, 50, false), p = pos(step, 'pos');
      if ((dir !== 'up' && dir !== 'down') || n === undefined || p === undefined) return null;
      return ['wheel', dir, n, p];
    }
    case 'drag': {
      const btn = button(step), from = pos(step, 'from'), to = pos(step, 'to');
      return btn === undefined || !from || !to ? null : ['drag', btn, from, to];
    }
    case 'launch': {
      const f = [textOf(step, 'path', 500), textOf(step, 'args', 500), textOf(step, 'exe', 100), textOf(step, 'title', 300)];
      if (f.includes(undefined) || (!f[0] && !f[2])) return null;
      return ['launch', ...f, keptMode(member(step, 'titleMode'))];
    }
    default: return null;
  }
}

// One step as the backend reads it: {act, afterMs} or null when invalid.
export function readStep(step) {
  const kind = member(step, 't');
  if (typeof kind !== 'string') return null;
  const act = action(step, kind);
  if (!act) return null;
  const after = int(step, 'afterMs', 0, 10000, false);
  return { act, afterMs: after === undefined ? null : after };
}

// The flow as the backend reads it, or null when it would leave it out.
export function readFlow(entry) {
  const id = member(entry, 'id');
  if (typeof id !== 'string' || !/^[A-Za-z0-9_-]{1,64}$/.test(id)) return null;
  const keys = textOf(entry, 'keys', 60);
  if (!keys || WHITE.test(keys)) return null;
  const t = member(entry, 'target');
  const any = t === null || t === undefined || isTrue(t, 'any');
  const exe = textOf(t, 'exe', 100), cls = textOf(t, 'cls', 200), title = textOf(t, 'title', 300);
  if (exe === undefined || cls === undefined || title === undefined) return null;
  let rule = [0, '', '', 'any', ''];
  if (!any) {
    const mode = keptMode(member(t, 'titleMode'));
    if (!exe && !cls && !(mode !== 'any' && title)) return null;
    rule = [1, exe, cls, mode, title];
  }
  const pause = int(entry, 'pause', 0, 2000, true);
  if (pause === undefined) return null;
  const list = member(entry, 'states');
  if (!Array.isArray(list) || list.length < 1 || list.length > 8) return null;
  const states = [];
  for (const st of list) {
    const steps = member(st, 'steps');
    if (!Array.isArray(steps) || steps.length < 1 || steps.length > 60) return null;
    const read = [];
    for (const s of steps) {
      if (isTrue(s, 'off')) continue;
      const one = readStep(s);
      if (!one) return null;
      read.push(one);
    }
    if (!read.length || duration(read, pause) > 60000) return null;
    if (textOf(st, 'name', 40) === undefined) return null;
    states.push(read);
  }
  if (textOf(entry, 'name', 60) === undefined) return null;
  const mb = member(entry, 'mouseBack');
  return { keys, rule, mouseBack: typeof mb === 'boolean' ? mb : true, pause, states };
}

function duration(steps, pause) {
  let total = 0;
  steps.forEach((s, i) => {
    if (s.act[0] === 'wait') total += s.act[1];
    if (i + 1 < steps.length) total += s.afterMs === null ? pause : s.afterMs;
  });
  return total;
}

// Positions as [anchor, x, y, dpi]; JSON.stringify writes texts exactly as the
// backend does once unpaired surrogates are refused.
const posSig = p => (p ? [p.anchor, p.x, p.y, p.dpi] : null);
function actSig(a) {
  switch (a[0]) {
    case 'click': return ['click', a[1], a[2], posSig(a[3])];
    case 'wheel': return ['wheel', a[1], a[2], posSig(a[3])];
    case 'drag': return ['drag', a[1], posSig(a[2]), posSig(a[3])];
    default: return a;
  }
}

// The approval signature of a flow entry; '' when the backend would not read it.
export function autoSig(entry) {
  const f = readFlow(entry);
  if (!f) return '';
  const states = f.states.map(st => st.map(s => [actSig(s.act), s.afterMs]));
  return JSON.stringify([f.keys, f.rule, f.mouseBack ? 1 : 0, f.pause, states]);
}
