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

// Keys that carry a character, with what they give when the layout map does not say.
const PUNCT = {
  Backquote: '', Minus: '-', Equal: '', BracketLeft: '', BracketRight: '', Backslash: '', IntlBackslash: '',
  Semicolon: ';', Quote: '', Comma: ',', Period: '.', Slash: '/',
};

function oneChar(s) { return typeof s === 'string' && Array.from(s).length === 1 ? s : ''; }

// The key name of a press, or '' when the key is not supported.
export function ahkKey(e, layout) {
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
    else if (digit) ch = digit[1];
    else ch = PUNCT[code];
  }
  if (!ch || Array.from(ch).length !== 1 || '^!+#'.includes(ch)) return '';
  return ch.toLowerCase();
}

export function modsOf(e) {
  return (e.ctrlKey ? '^' : '') + (e.altKey ? '!' : '') + (e.shiftKey ? '+' : '') + (e.metaKey ? '#' : '');
}

// Modifiers and key of a press, or '' for an unsupported key.
export function comboOf(e, layout) {
  const k = ahkKey(e, layout);
  return k ? modsOf(e) + k : '';
}

export function isModifierKey(e) { return ['Control', 'Alt', 'Shift', 'Meta', 'AltGraph', 'OS'].includes(e.key); }

// What a press during a capture means: {wait}, {cancel}, {error}, or {keys}.
export function captureStep(e, layout, allowed = []) {
  if (e.key === 'Escape') return { cancel: true };
  if (isModifierKey(e)) return { wait: true };
  const k = ahkKey(e, layout);
  if (!k) return { error: 'Diese Taste wird nicht unterstützt' };
  const mods = modsOf(e);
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
