// Key combinations in the engine's notation: from a key press, to a German
// label. Pure: the key event is any object with code, key and the modifier
// flags; the layout map (physical code → character) is passed in.

export const NAMED = {
  Space: 'Space', Enter: 'Enter', Tab: 'Tab', Backspace: 'Backspace', Delete: 'Delete', Insert: 'Insert',
  Home: 'Home', End: 'End', PageUp: 'PgUp', PageDown: 'PgDn', ArrowUp: 'Up', ArrowDown: 'Down',
  ArrowLeft: 'Left', ArrowRight: 'Right', Pause: 'Pause',
};
export const KEYNAMES = {
  Space: 'Leertaste', Backspace: 'Rücktaste', Delete: 'Entf', Insert: 'Einfg', Home: 'Pos1', End: 'Ende',
  PgUp: 'Bild ↑', PgDn: 'Bild ↓', Up: '↑', Down: '↓', Left: '←', Right: '→',
};
export const MODS = [['^', 'Strg'], ['!', 'Alt'], ['+', 'Umschalt'], ['#', 'Win']];

// Keys that carry a character, with what they give on a US keyboard: the
// last resort when neither the layout map nor the press itself names them.
const PUNCT = {
  Backquote: '', Minus: '-', Equal: '', BracketLeft: '', BracketRight: '', Backslash: '', IntlBackslash: '',
  Semicolon: ';', Quote: '', Comma: ',', Period: '.', Slash: '/',
};

// What the Win key arrives as. WebKitGTK on Linux sends "Super" (or "Hyper")
// and leaves metaKey false, on the Win key and on every key pressed with it.
export const WIN_KEYS = ['Meta', 'OS', 'Super', 'Hyper'];
const WIN_CODES = ['MetaLeft', 'MetaRight', 'OSLeft', 'OSRight'];
// The usual X layouts give the Alt key "Meta" while Shift is down: the
// physical key, not the name, tells Alt from Win.
const ALT_CODES = ['AltLeft', 'AltRight'];

// What a modifier's press holds that later presses may not show: 'win',
// 'altGr', or '' (Alt, Ctrl and Shift are in every event's own flags).
// AltGr is AltGr wherever the layout puts it.
function heldRole(e) {
  const code = String(e.code || '');
  if (e.key === 'AltGraph') return 'altGr';
  if (WIN_CODES.includes(code)) return 'win';
  if (ALT_CODES.includes(code)) return '';
  return WIN_KEYS.includes(e.key) ? 'win' : '';
}

// The physical key; engines without a code for it (keys the X server made
// up, as xdotool does) name it by what it gives.
function keyId(e) {
  const code = String(e.code || '');
  return code && code !== 'Unidentified' ? code : 'key:' + e.key;
}

// Whether the event's own flags show the modifier. An engine that flags it
// on the modifier's own press flags it on every press it is held for.
function flagged(e, role) {
  if (role === 'win') return e.metaKey === true;
  return typeof e.getModifierState === 'function' && e.getModifierState('AltGraph') === true;
}

// Modifiers that an engine may report only through their own presses, by
// the key that holds them ({key: {role, flagged}}), as they stand after `e`
// went down (`down`) or up. The same key lets go, whatever it is called then; a modifier whose
// release was missed goes with the first event whose flags deny it.
export function heldAfter(held, e, down) {
  if (!e) return held;
  const next = {};
  for (const [id, h] of Object.entries(held || {})) if (!h.flagged || flagged(e, h.role)) next[id] = h;
  const id = keyId(e);
  delete next[id];
  const role = down ? heldRole(e) : '';
  if (role) next[id] = { role, flagged: flagged(e, role) };
  return next;
}

function holds(held, role) { return Object.values(held || {}).some(h => h && h.role === role); }
export function winHeld(held) { return holds(held, 'win'); }

function altGr(e, held) { return holds(held, 'altGr') || flagged(e, 'altGr'); }

function oneChar(s) { return typeof s === 'string' && Array.from(s).length === 1 ? s : ''; }

// The character a press gives when it is the key's own: the layout's first
// level, which neither Shift nor AltGr has changed. Controls and blanks are none.
function ownChar(e, held) {
  if (e.shiftKey || altGr(e, held)) return '';
  const ch = oneChar(e.key);
  return ch && !/^[\p{C}\p{Z}]$/u.test(ch) ? ch : '';
}

// The key name of a press, or '' when the key is not supported. Without a
// layout map (WebKitGTK has none) the press names its key by the character
// it gives without Shift and AltGr, so that ß, ü, ö and ä stay themselves;
// the US table only names keys whose own character the press does not show.
export function ahkKey(e, layout, held = {}) {
  const code = String(e && e.code || '');
  if (/^F\d{1,2}$/.test(code)) return code;
  if (/^Numpad\d$/.test(code)) return code;
  if (NAMED[code]) return NAMED[code];
  const letter = /^Key([A-Z])$/.exec(code);
  const digit = /^Digit(\d)$/.exec(code);
  if (!letter && !digit && !(code in PUNCT)) return '';
  let ch = layout && typeof layout.get === 'function' ? oneChar(layout.get(code)) : '';
  if (!ch) {
    if (letter) ch = /^\p{L}$/u.test(oneChar(e.key)) ? e.key : letter[1];
    else ch = ownChar(e, held) || (digit ? digit[1] : PUNCT[code]);
  }
  if (!ch || Array.from(ch).length !== 1 || '^!+#'.includes(ch)) return '';
  return ch.toLowerCase();
}

export function modsOf(e, held = {}) {
  const win = e.metaKey || winHeld(held);
  return (e.ctrlKey ? '^' : '') + (e.altKey ? '!' : '') + (e.shiftKey ? '+' : '') + (win ? '#' : '');
}

// Modifiers and key of a press, or '' for an unsupported key.
export function comboOf(e, layout, held = {}) {
  const k = ahkKey(e, layout, held);
  return k ? modsOf(e, held) + k : '';
}

export function isModifierKey(e) { return ['Control', 'Alt', 'Shift', 'AltGraph', ...WIN_KEYS].includes(e.key); }

// What a press during a capture means: {wait}, {cancel}, {error}, or {keys}.
export function captureStep(e, layout, allowed = [], held = {}) {
  if (e.key === 'Escape') return { cancel: true };
  if (isModifierKey(e)) return { wait: true };
  const k = ahkKey(e, layout, held);
  if (!k) return { error: 'Diese Taste wird nicht unterstützt' };
  const mods = modsOf(e, held);
  if (!mods && !/^F\d{1,2}$/.test(k) && !allowed.includes(k)) return { error: 'Bitte Strg, Alt, Umschalt oder Win dazunehmen' };
  return { keys: mods + k };
}

export function keysLabel(keys) {
  const s = String(keys || '');
  if (!s) return 'Nicht belegt';
  let i = 0;
  while (i < s.length - 1 && '^!+#'.includes(s[i])) i++;
  const mods = s.slice(0, i);
  const key = s.slice(i);
  const parts = MODS.filter(([c]) => mods.includes(c)).map(([, n]) => n);
  const up = key.toUpperCase();
  parts.push(KEYNAMES[key] || (Array.from(key).length === 1 && Array.from(up).length === 1 ? up : key));
  return parts.join(' + ');
}
