// Shortcut records: the actions of the modules, the result window of a
// Google shortcut, what takes a key combination or a trigger, and the checks
// and values of saving the shortcut dialog. Time and ids come from the caller.
import { isObj, isLive, liveKeys, cpSlice, editTarget } from './base.js';
import { pcClash, setLocalOnly, setPc } from './model.js';
import { Transfer } from '../transfer.js';

export const MODULE_ACTIONS = {
  text: ['add', 'center', 'search', 'cursor', 'datum', 'clipboard'],
  google: ['gsearch', 'gmaps', 'gtranslate', 'claude', 'chatgpt', 'perplexity', 'youtube', 'wikipedia', 'deepl', 'websearch'],
};

export const actions = {
  add: 'Neuen Textbaustein anlegen', center: 'Textbausteine öffnen', search: 'Smart-Search öffnen',
  cursor: 'Cursor-Marker setzen', datum: 'Datum einfügen', clipboard: 'Zwischenablage einfügen',
  gsearch: 'Google-Suche', gmaps: 'Google Maps', gtranslate: 'Übersetzen', claude: 'Claude', chatgpt: 'ChatGPT',
  perplexity: 'Perplexity', youtube: 'YouTube-Suche', wikipedia: 'Wikipedia', deepl: 'DeepL', websearch: 'Eigene Suche',
  wswitch: 'Fenster-Wechsel', wtop: 'Fenster im Vordergrund', wext: 'Dateiendungen', macro: 'Automation', rename: 'Umbenennen',
};

export const ACTION_ICON = {
  add: 'addtext', center: 'text', search: 'search', cursor: 'cursor', datum: 'cal', clipboard: 'clip',
  gsearch: 'search', gmaps: 'pin', gtranslate: 'translate', claude: 'search', chatgpt: 'search', perplexity: 'search',
  youtube: 'search', wikipedia: 'search', deepl: 'translate', websearch: 'search',
  wswitch: 'win', wtop: 'win', wext: 'win', macro: 'auto', rename: 'edit',
};

export const ACTION_HELP = {
  gsearch: 'Sucht den markierten Text bei Google.',
  gmaps: 'Öffnet die markierte Adresse in Google Maps.',
  gtranslate: 'Übersetzt den markierten Text mit Google Übersetzer.',
  claude: 'Stellt den markierten Text als Frage an Claude (claude.ai).',
  chatgpt: 'Stellt den markierten Text als Frage an ChatGPT (chatgpt.com).',
  perplexity: 'Sucht den markierten Text bei Perplexity.',
  youtube: 'Sucht den markierten Text bei YouTube.',
  wikipedia: 'Schlägt den markierten Text in der deutschen Wikipedia nach.',
  deepl: 'Übersetzt den markierten Text mit DeepL ins Deutsche.',
  websearch: 'Öffnet den markierten Text in einer eigenen Suche (Adresse mit {text}).',
};

// Actions that work only in the page's snippet editor.
export const LOCAL = ['cursor', 'datum', 'clipboard'];

export const LANGS = [
  ['auto', 'Sprache erkennen'], ['de', 'Deutsch'], ['en', 'Englisch'], ['fr', 'Französisch'], ['es', 'Spanisch'],
  ['it', 'Italienisch'], ['pt', 'Portugiesisch'], ['nl', 'Niederländisch'], ['pl', 'Polnisch'], ['tr', 'Türkisch'],
  ['ru', 'Russisch'], ['uk', 'Ukrainisch'], ['sv', 'Schwedisch'], ['da', 'Dänisch'], ['cs', 'Tschechisch'],
  ['hu', 'Ungarisch'], ['ro', 'Rumänisch'], ['el', 'Griechisch'], ['ar', 'Arabisch'], ['hi', 'Hindi'],
  ['ja', 'Japanisch'], ['ko', 'Koreanisch'], ['zh-CN', 'Chinesisch (vereinfacht)'],
];

export const GMINS = [[2, '2 Minuten'], [5, '5 Minuten'], [10, '10 Minuten'], [30, '30 Minuten'], [60, '1 Stunde'], [0, 'unbegrenzt']];

// Labels of the rename functions, for clash messages.
export const REN_FN = {
  prefix: 'Datum vor den Namen setzen', replace: 'Namen durch das Datum ersetzen', version: 'Version speichern (Kopie mit Datum)',
};

const RECORDER = [['startKeys', 'Aufnahme: Start'], ['pauseKeys', 'Aufnahme: Pause'], ['stopKeys', 'Aufnahme: Stopp']];

export const NAME_MAX = 40;
export const URL_MAX = 500;

export function actLabel(a) { return Object.hasOwn(actions, a) ? actions[a] : String(a == null ? '' : a); }
export function actIcon(a) { return Object.hasOwn(ACTION_ICON, a) ? ACTION_ICON[a] : 'key'; }
// The label in an action choice.
export function choiceLabel(a) { return actLabel(a) + (LOCAL.includes(a) ? ' (nur im Editor)' : ''); }
export function langName(code) { const l = LANGS.find(x => x[0] === code); return l ? l[1] : String(code); }
export function minsLabel(m) { const g = GMINS.find(x => x[0] === m); return g ? g[1] : m + ' Min.'; }

export function scopeLine(action) {
  if (LOCAL.includes(action)) return 'Gilt nur, solange der Editor der Textbausteine in diesem Fenster offen ist.';
  if (Object.hasOwn(ACTION_HELP, action)) return ACTION_HELP[action] + ' Gilt in allen Programmen; ohne Markierung wird die Zwischenablage verwendet.';
  return 'Gilt in allen Programmen.';
}

// The result window of a Google shortcut, with the defaults for what is not stored.
export function gcfg(h) {
  const r = isObj(h) ? h : {};
  const flag = (k, d) => (typeof r[k] === 'boolean' ? r[k] : d);
  const whole = (k, d) => (Number.isInteger(r[k]) ? r[k] : d);
  const translate = r.action === 'gtranslate';
  return {
    window: flag('window', translate), sized: flag('sized', true), w: whole('w', 1000), h: whole('h', 800),
    esc: flag('esc', translate), mins: whole('mins', 10),
  };
}

// The "Ergebnis" column of the Google table.
export function resultText(h) {
  const c = gcfg(h);
  let s = c.window ? 'Eigenes Fenster, ' + (c.sized ? `${c.w} × ${c.h} Pixel` : 'Vollbild') : 'Neuer Tab im Browser';
  if (c.esc) s += ' · Esc schließt ' + (c.window ? 'das Fenster' : 'den Tab') + (c.mins ? ` (${minsLabel(c.mins)})` : '');
  return s;
}

// The name of a Google shortcut in its table: main line and the line under it.
export function googleTitle(h) {
  const p = isObj(h.params) ? h.params : {};
  if (h.action === 'gtranslate') return [actLabel('gtranslate'), langName(p.from || 'de') + ' → ' + langName(p.to || 'en')];
  if (h.action === 'websearch') return [actLabel('websearch'), String(p.name || '')];
  return [actLabel(h.action), ''];
}

// Entries that take key combinations: the live shortcuts, then the recorder keys.
function keyHolders(doc) {
  const rec = isObj(doc.settings) && isObj(doc.settings.recorder) ? doc.settings.recorder : {};
  const recs = RECORDER.filter(([k]) => typeof rec[k] === 'string' && rec[k])
    .map(([k, name]) => ({ id: 'rec:' + k, name, keys: rec[k] }));
  return liveKeys(doc).concat(recs);
}

// The first entry that takes `keys` for a shortcut with `ownId` on PC `pcId`, or null.
export function hkTaken(doc, keys, ownId, pcId, ownRecord, ignoreId) {
  const want = String(keys || '').toLowerCase();
  if (!want) return null;
  const same = k => typeof k === 'string' && k.toLowerCase() === want;
  return keyHolders(doc).find(h => h.id !== ownId && !(ignoreId && h.id === ignoreId) &&
    pcClash(pcId, h.pcId) && !(ownRecord && Transfer.separateAutos(ownRecord, h)) &&
    (same(h.keys) || same(h.keys2))) || null;
}

export function hkName(h) {
  if (!h) return '';
  if (typeof h.name === 'string' && h.name) return h.name;
  if (h.action === 'rename') return 'Umbenennen: ' + (Object.hasOwn(REN_FN, h.fn) ? REN_FN[h.fn] : REN_FN.prefix);
  if (h.action === 'websearch') return 'Eigene Suche: ' + String(isObj(h.params) && h.params.name || '');
  return actLabel(h.action);
}

// Whether a snippet or date string other than `ownId` takes `trigger` on PC `pcId`.
export function triggerTaken(doc, trigger, ownId, pcId) {
  const want = String(trigger || '').toLowerCase();
  if (!want) return false;
  const all = (doc.snippets || []).filter(isLive).concat((doc.dateStrings || []).filter(isLive));
  return all.some(r => r.id !== ownId && pcClash(pcId, r.pcId) && typeof r.trigger === 'string' && r.trigger.toLowerCase() === want);
}

const WEB_URL = /^https:\/\/[^\s"]+$/i;
// The engine file takes an address only up to 500 UTF-8 bytes and without
// control characters; a longer one would be accepted here and then do nothing.
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;
const utf8Bytes = s => new TextEncoder().encode(s).length;
const wholeOf = t => { const n = Number.parseInt(String(t == null ? '' : t).trim(), 10); return Number.isFinite(n) ? n : null; };

// The checks of saving the dialog. `draft` is the working copy, `wText` and
// `hText` the size inputs. Answers {error} or {values} to store.
export function hkCheck(doc, draft, wText, hText, nowIso) {
  if (!draft.keys) return { error: 'Bitte einen Shortcut festlegen' };
  const taken = hkTaken(doc, draft.keys, draft.id, draft.pcId);
  if (taken) return { error: 'Bereits vergeben: ' + hkName(taken) };
  const p = draft.params || {};
  if (draft.action === 'gtranslate' && p.from === p.to) return { error: 'Quell- und Zielsprache sind gleich' };
  let name = '', url = '';
  if (draft.action === 'websearch') {
    name = cpSlice(String(p.name || '').trim(), NAME_MAX);
    url = cpSlice(String(p.url || '').trim(), URL_MAX);
    if (!name) return { error: 'Bitte einen Namen für die Suche eingeben' };
    if (!WEB_URL.test(url) || !url.includes('{text}') || CONTROL.test(url) || utf8Bytes(url) > URL_MAX) {
      return { error: 'Die Adresse muss mit https:// beginnen, {text} enthalten und darf keine Leerzeichen haben' };
    }
    // The engine takes the scheme only in lower case.
    url = 'https://' + url.slice(8);
  }
  const w = wholeOf(wText), h = wholeOf(hText);
  const google = draft.module === 'google';
  if (google && draft.window && draft.sized && !(w !== null && h !== null && w >= 400 && w <= 4000 && h >= 400 && h <= 4000)) {
    return { error: 'Breite und Höhe müssen zwischen 400 und 4000 Pixel liegen' };
  }
  const values = { action: draft.action, keys: draft.keys, updatedAt: nowIso };
  if (draft.action === 'gtranslate') values.params = { from: p.from, to: p.to };
  if (draft.action === 'websearch') values.params = { name, url };
  if (google) {
    Object.assign(values, {
      window: draft.window, sized: draft.sized, w: w === null ? draft.w : w, h: h === null ? draft.h : h,
      esc: draft.esc, mins: draft.mins,
    });
  }
  return { values };
}

// Stores checked values: into the edited shortcut while it is live, else as
// a new one. Answers the record.
export function hkStore(doc, draft, values, newId) {
  const rec = editTarget(doc.hotkeys, draft.id, () => ({ id: newId(), module: draft.module, enabled: true, deletedAt: null }));
  Object.assign(rec, values);
  if (!values.params) delete rec.params;
  setLocalOnly(rec, 'hotkey', !!draft.localOnly, doc);
  setPc(rec, draft.pcId);
  return rec;
}
