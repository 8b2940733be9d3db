// Date strings and rename shortcuts: the format the engine's date formatting
// understands, reproduced for previews, and the checks and values of saving.
// The date to format and the time of a change come from the caller.
import { isObj, liveKeys, liveDates, editTarget } from './base.js';
import { setLocalOnly, setPc } from './model.js';
import { hkTaken, hkName, triggerTaken, REN_FN as FN_LABELS } from './shortcuts.js';

export const DATE_TOKENS = [
  ['yyyy', 'Jahr', '2026'], ['yy', 'Jahr, zwei Stellen', '26'], ['MM', 'Monat', '10'], ['MMM', 'Monat, kurz', 'Okt'],
  ['MMMM', 'Monat, ausgeschrieben', 'Oktober'], ['dd', 'Tag', '17'], ['ddd', 'Wochentag, kurz', 'Sa'],
  ['dddd', 'Wochentag, ausgeschrieben', 'Samstag'], ['HH', 'Stunde (24)', '14'], ['mm', 'Minute', '05'], ['ss', 'Sekunde', '09'],
];

export const REN_FN = FN_LABELS;
export const REN_FNS = ['prefix', 'replace', 'version'];
export const REN_HELP = {
  prefix: 'Öffnet das Umbenennen (F2), springt an den Anfang und tippt das Datum.',
  replace: 'Öffnet das Umbenennen (F2), löscht den Namen (die Endung bleibt) und tippt das Datum.',
  version: 'Kopiert die markierte Datei oder den Ordner und benennt die Kopie „Datum + Name“. Das Original bleibt.',
};

export const FORMAT_PRESETS = [
  'yyMMdd_', 'yyMMdd-', 'yyyy_MM_dd-', 'yyyyMMdd-', 'yyyy-MM-dd', 'dd.MM.yyyy', 'dd.MM.yy',
  'yyyy_MM_dd_HH_mm-', 'yyMMdd_HHmm-', 'HH:mm', 'dddd, dd.MM.yyyy',
];

export const DATE_NOTE = 'Beim ersten Start sind alle Einträge ausgeschaltet. Läuft noch dein altes AutoHotkey-Skript mit denselben Shortcuts, schalte es erst aus, sonst wird doppelt eingefügt.';

// German month and weekday names from the platform's locale data, in their
// stand-alone forms; a trailing full stop is no part of the name.
export function localeNames(intl = Intl) {
  const list = (opts, dates) => {
    const f = new intl.DateTimeFormat('de-DE', opts);
    return dates.map(d => f.format(d).replace(/\.$/, ''));
  };
  const months = Array.from({ length: 12 }, (_, m) => new Date(2026, m, 15, 12));
  // 4 January 2026 is a Sunday, so index i is the weekday number i.
  const days = Array.from({ length: 7 }, (_, i) => new Date(2026, 0, 4 + i, 12));
  return {
    monthShort: list({ month: 'short' }, months), monthLong: list({ month: 'long' }, months),
    dayShort: list({ weekday: 'short' }, days), dayLong: list({ weekday: 'long' }, days),
  };
}
export const NAMES = localeNames();

const TOKEN_LETTERS = 'yMdHhmst';
const two = n => String(n).padStart(2, '0');

function tokenText(letter, run, date, names) {
  const n = Math.min(run, 4);
  const y = date.getFullYear(), mo = date.getMonth(), hr = date.getHours();
  switch (letter) {
    case 'y': return n === 1 ? String(y % 100) : n === 2 ? two(y % 100) : String(y).padStart(4, '0');
    case 'M': return n === 1 ? String(mo + 1) : n === 2 ? two(mo + 1) : n === 3 ? names.monthShort[mo] : names.monthLong[mo];
    case 'd': {
      const day = date.getDate(), wd = date.getDay();
      return n === 1 ? String(day) : n === 2 ? two(day) : n === 3 ? names.dayShort[wd] : names.dayLong[wd];
    }
    case 'H': return n === 1 ? String(hr) : two(hr);
    case 'h': { const h12 = hr % 12 || 12; return n === 1 ? String(h12) : two(h12); }
    case 'm': return n === 1 ? String(date.getMinutes()) : two(date.getMinutes());
    case 's': return n === 1 ? String(date.getSeconds()) : two(date.getSeconds());
    default: { const pm = hr >= 12; return n === 1 ? (pm ? 'P' : 'A') : (pm ? 'PM' : 'AM'); }
  }
}

// The format applied to `date` in local time, as the engine formats it.
export function fmtDate(format, date, names = NAMES) {
  const f = String(format == null ? '' : format);
  let out = '';
  let i = 0;
  while (i < f.length) {
    const c = f[i];
    if (c === "'") {
      if (f[i + 1] === "'") { out += "'"; i += 2; continue; }
      const close = f.indexOf("'", i + 1);
      if (close < 0) { out += f.slice(i + 1); break; }
      out += f.slice(i + 1, close);
      i = close + 1;
    } else if (!TOKEN_LETTERS.includes(c)) {
      out += c;
      i++;
    } else {
      let j = i;
      while (f[j] === c) j++;
      out += tokenText(c, j - i, date, names);
      i = j;
    }
  }
  return out;
}

export function fnOf(h) { return REN_FNS.includes(h && h.fn) ? h.fn : 'prefix'; }

export function renExample(fn, format, date, names = NAMES) {
  return fmtDate(format, date, names) + (fn === 'replace' ? '.docx' : 'Bericht.docx');
}

// Formats in use, in order of first appearance, each with its uses: the
// trigger of a date string, the keys' label (else the function) of a rename.
export function usedFormats(doc, keysLabel) {
  const byFormat = new Map();
  const add = (format, use) => {
    if (typeof format !== 'string' || !format) return;
    if (!byFormat.has(format)) byFormat.set(format, []);
    byFormat.get(format).push(use);
  };
  for (const s of liveDates(doc)) add(s.format, String(s.trigger || ''));
  for (const h of liveKeys(doc).filter(x => x.module === 'date')) add(h.format, h.keys ? keysLabel(h.keys) : REN_FN[fnOf(h)]);
  return [...byFormat].map(([format, uses]) => ({ format, uses }));
}

// Up to three distinct uses; " …" says there are more.
export function usesText(uses) {
  const distinct = [...new Set(uses.filter(u => u))];
  return distinct.slice(0, 3).join(', ') + (distinct.length > 3 ? ' …' : '');
}

// The dialog's working copy for a date string (`str`) or a rename shortcut (`ren`).
export function dDraftOf(kind, rec) {
  const r = isObj(rec) ? rec : {};
  const base = { kind, id: rec ? r.id : null, ask: r.ask === true, localOnly: !!r.localOnly, pcId: r.pcId || '' };
  if (kind === 'str') {
    return { ...base, trigger: String(r.trigger || ''), format: typeof r.format === 'string' ? r.format : 'yyMMdd_',
      mode: r.mode === 'confirm' ? 'confirm' : 'instant' };
  }
  return { ...base, keys: String(r.keys || ''), fn: fnOf(r), format: typeof r.format === 'string' ? r.format : 'yyMMdd-',
    enter: rec ? r.enter === true : true, outside: r.outside === true };
}

// The checks of saving, in their order. Answers {error} or {values}.
export function dCheck(doc, draft, nowIso) {
  const format = String(draft.format || '');
  if (!format.trim()) return { error: 'Bitte ein Datumsformat eingeben' };
  if (draft.kind === 'str') {
    const trigger = String(draft.trigger || '').replace(/\s+/g, '');
    if (!trigger) return { error: 'Bitte einen Shortcut eingeben' };
    if (triggerTaken(doc, trigger, draft.id, draft.pcId)) return { error: 'Diesen Shortcut gibt es schon' };
    return { values: { trigger, format, mode: draft.mode, ask: !!draft.ask, updatedAt: nowIso } };
  }
  if (!draft.keys) return { error: 'Bitte einen Shortcut festlegen' };
  const taken = hkTaken(doc, draft.keys, draft.id, draft.pcId);
  if (taken) return { error: 'Bereits vergeben: ' + hkName(taken) };
  return {
    values: {
      action: 'rename', fn: draft.fn, keys: draft.keys, format, enter: !!draft.enter, ask: !!draft.ask,
      outside: !!draft.outside, updatedAt: nowIso,
    },
  };
}

// Stores checked values into the edited entry, or as a new one. Answers the record.
export function dStore(doc, draft, values, newId) {
  const str = draft.kind === 'str';
  if (str && !Array.isArray(doc.dateStrings)) doc.dateStrings = [];
  const list = str ? doc.dateStrings : doc.hotkeys;
  const rec = editTarget(list, draft.id, () => (str ? { id: newId(), enabled: true, deletedAt: null }
    : { id: newId(), module: 'date', enabled: true, deletedAt: null }));
  Object.assign(rec, values);
  setLocalOnly(rec, str ? 'date' : 'hotkey', !!draft.localOnly, doc);
  setPc(rec, draft.pcId);
  return rec;
}
