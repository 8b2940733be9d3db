// Window rules: which windows a snippet, category, menu or shortcut concerns,
// how a rule reads, and the engine's answer to a window pick.
import { isObj } from './base.js';

export const TITLE_MODES = [
  ['any', 'egal'], ['equals', 'ist genau'], ['contains', 'enthält'],
  ['starts', 'beginnt mit'], ['ends', 'endet mit'], ['regex', 'passt auf Regex'],
];
const MODE_NAMES = new Map(TITLE_MODES);

export function modeName(mode) { return MODE_NAMES.get(mode) || 'egal'; }
export function knownMode(mode) { return MODE_NAMES.has(mode) ? mode : 'any'; }

const str = v => (typeof v === 'string' ? v : '');
const blank = v => !str(v).trim();

export function newRule() { return { exe: '', cls: '', title: '', titleMode: 'any' }; }
export function newTarget() { return { ...newRule(), useExe: true, useCls: false }; }

// A stored rule with every field present, for the editors' working copies.
export function completeRule(r) {
  const src = isObj(r) ? r : {};
  return { ...src, exe: str(src.exe), cls: str(src.cls), title: str(src.title), titleMode: src.titleMode || 'any' };
}

export function ruleSet(r) {
  if (!isObj(r)) return false;
  if (!blank(r.exe) || !blank(r.cls)) return true;
  return (r.titleMode || 'any') !== 'any' && !blank(r.title);
}

export function ruleText(r) {
  if (!isObj(r)) return '';
  const parts = [];
  if (!blank(r.exe)) parts.push(str(r.exe).trim());
  if (!blank(r.cls)) parts.push('Klasse ' + str(r.cls).trim());
  const mode = r.titleMode || 'any';
  if (mode !== 'any' && !blank(r.title)) parts.push('Titel ' + modeName(mode) + ' „' + str(r.title) + '“');
  return parts.join(' · ');
}

export function targetText(t) {
  const tg = isObj(t) ? t : {};
  const text = ruleText({
    exe: tg.useExe !== false ? tg.exe : '',
    cls: tg.useCls === true ? tg.cls : '',
    title: tg.title, titleMode: tg.titleMode,
  });
  return text || 'Kein Ziel festgelegt';
}

// Equal as stored: no trimming and no letter-case folding.
export function sameRule(a, b) {
  const x = isObj(a) ? a : {};
  const y = isObj(b) ? b : {};
  return str(x.exe) === str(y.exe) && str(x.cls) === str(y.cls) && str(x.title) === str(y.title) &&
    (x.titleMode || 'any') === (y.titleMode || 'any');
}

// What a row of a rule-list editor shows, with every field, to find the
// rule again once a merge has moved or removed it.
export function ruleSeen(r) {
  const { exe, cls, title, titleMode } = completeRule(r);
  return { exe, cls, title, titleMode };
}

// The place of the rule a row showed: its own place while that still holds
// it, else the nearest same rule; -1 when the list no longer holds it.
export function ruleIndex(list, at, seen) {
  if (!Array.isArray(list) || !isObj(seen)) return -1;
  if (isObj(list[at]) && sameRule(list[at], seen)) return at;
  let best = -1;
  list.forEach((r, i) => {
    if (isObj(r) && sameRule(r, seen) && (best < 0 || Math.abs(i - at) < Math.abs(best - at))) best = i;
  });
  return best;
}

// The rules worth storing: those that count, program and class trimmed; the
// window shortcuts trim the title too, the snippets keep it as typed.
export function countingRules(list, trimTitle = false) {
  return (Array.isArray(list) ? list : []).filter(ruleSet).map(r => ({
    exe: str(r.exe).trim(), cls: str(r.cls).trim(),
    title: trimTitle ? str(r.title).trim() : str(r.title), titleMode: r.titleMode || 'any',
  }));
}

// Store apps all run under one host program and differ by title only.
export function isStoreApp(exe) { return str(exe).toLowerCase() === 'applicationframehost.exe'; }

function unescapeField(s) {
  let out = '';
  for (let i = 0; i < s.length; i++) {
    const c = s[i];
    if (c !== '\\') { out += c; continue; }
    i++;
    if (i >= s.length) break;
    const n = s[i];
    out += n === 'n' ? '\n' : n === 't' ? '\t' : n;
  }
  return out;
}

// The engine's answer: program, path, class and title, tab-separated, each escaped.
export function parsePick(text) {
  // The result file ends with a line break that belongs to no field.
  const f = str(text).replace(/\r?\n$/, '').split('\t').map(unescapeField);
  return { exe: f[0] || '', path: f[1] || '', cls: f[2] || '', title: f[3] || '' };
}

// The rule a picked window becomes. Where snippets and menus act a window is
// kept by its program (a store app by its title); exclusions keep program and title.
export function pickedRule(pick, textScope) {
  if (!textScope) return { exe: pick.exe, cls: '', title: pick.title, titleMode: 'any' };
  if (isStoreApp(pick.exe)) return { exe: pick.exe, cls: '', title: pick.title, titleMode: 'contains' };
  return { exe: pick.exe, cls: '', title: '', titleMode: 'any' };
}

export function pickedMessage(pick) { return pick.exe ? 'Ausgewählt: ' + pick.exe : 'Fenster ausgewählt'; }

// Appends a counting rule to the known windows unless one is the same.
// Answers whether it was appended (the caller then saves).
export function rememberRule(settings, rule) {
  if (!ruleSet(rule)) return false;
  const entry = { exe: str(rule.exe), cls: str(rule.cls), title: str(rule.title), titleMode: rule.titleMode || 'any' };
  if (!Array.isArray(settings.winKnown)) settings.winKnown = [];
  if (settings.winKnown.some(k => sameRule(k, entry))) return false;
  settings.winKnown.push(entry);
  return true;
}

// Known windows not yet in the list, with their place in the known list.
export function suggestions(known, list) {
  const have = Array.isArray(list) ? list : [];
  return (Array.isArray(known) ? known : [])
    .map((rule, index) => ({ rule, index }))
    .filter(s => isObj(s.rule) && ruleSet(s.rule) && !have.some(r => sameRule(r, s.rule)));
}

// Scope keys of the rule-list editor: `g`, `d`, `e`, `c:` + id, `k:` + id.
export function scopeKind(scope) {
  const s = str(scope);
  if (s === 'g' || s === 'd' || s === 'e') return s;
  if (s.startsWith('c:') && s.length > 2) return 'c';
  if (s.startsWith('k:') && s.length > 2) return 'k';
  return '';
}
export function isTextScope(scope) { return ['e', 'c', 'k'].includes(scopeKind(scope)); }
// Row keys are scope "." index; a scope's id may itself hold dots.
export function splitRowKey(key) {
  const s = str(key);
  const at = s.lastIndexOf('.');
  if (at < 0) return null;
  const index = Number(s.slice(at + 1));
  if (!Number.isInteger(index) || index < 0 || s.slice(at + 1) === '') return null;
  return { scope: s.slice(0, at), index };
}
