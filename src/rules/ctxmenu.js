// Context menus: the catalog of what a menu can hold, references to it and
// their labels, and the menus' records. A date format's preview is passed in
// as a function (format → text), so that no clock is read here.
import { isObj, isLive, cpSlice } from './base.js';
import { hkName, langName, LOCAL } from './shortcuts.js';
import { Transfer } from '../transfer.js';

export const CTX_TRIGGERS = [
  ['^RButton', 'Strg + Rechtsklick'],
  ['+RButton', 'Umschalt + Rechtsklick'],
  ['!RButton', 'Alt + Rechtsklick'],
  ['^+RButton', 'Strg + Umschalt + Rechtsklick'],
  ['MButton', 'Mittlere Maustaste'],
  ['^MButton', 'Strg + mittlere Maustaste'],
];
export const CTX_DEFAULT_TRIGGER = '^RButton';
export const CTX_GROUPS = ['Datum', 'Umbenennen', 'Textbausteine', 'Google & Web', 'Fenster', 'Automationen'];
export const CTX_KIND = { hotkey: 'Funktion', date: 'Datum', snippet: 'Baustein' };
// Default menus lose against any menus an account already holds.
export const CTX_SEED_STAMP = '1970-01-01T00:00:00.000Z';
export const CTX_NAME_MAX = 40;
export const CTX_LABEL_MAX = 60;

const MODULE_GROUP = { google: 'Google & Web', win: 'Fenster', auto: 'Automationen' };
const str = v => (typeof v === 'string' ? v : '');

function hotkeyLabel(h, preview) {
  let label = hkName(h);
  if (h.action === 'rename' && str(h.format)) label += ' (' + preview(h.format) + ')';
  if (h.action === 'gtranslate') {
    const p = isObj(h.params) ? h.params : {};
    label += ' (' + langName(p.from || 'auto') + ' → ' + langName(p.to || 'de') + ')';
  }
  return label;
}

export function snippetLabel(s) {
  if (s.encrypted) return str(s.trigger);
  return str(s.trigger) + ' – ' + cpSlice(str(s.text).replace(/\s+/g, ' '), 30);
}

// Everything that can go into a menu, built fresh each time.
export function ctxCatalog(d, preview) {
  const out = [];
  const entry = (src, r, group, label) => ({ src, id: r.id, seedKey: str(r.seedKey), group, label });
  for (const h of (d.hotkeys || []).filter(isLive)) {
    if (LOCAL.includes(h.action)) continue;
    const group = h.action === 'rename' ? 'Umbenennen' : MODULE_GROUP[h.module] || 'Textbausteine';
    out.push(entry('hotkey', h, group, hotkeyLabel(h, preview)));
  }
  for (const x of (d.dateStrings || []).filter(isLive)) {
    out.push(entry('date', x, 'Datum', 'Datum: ' + preview(str(x.format)) + ' (' + str(x.trigger) + ')'));
  }
  for (const s of (d.snippets || []).filter(r => isLive(r) && !r.draft)) out.push(entry('snippet', s, 'Textbausteine', snippetLabel(s)));
  return out;
}

// The source of a reference: by id, else by the seed key of a default entry.
export function ctxEntryOf(catalog, item) {
  const same = catalog.filter(e => e.src === item.src);
  return same.find(e => e.id === item.ref) || (item.seedKey ? same.find(e => e.seedKey === item.seedKey) : null) || null;
}

export function ctxItem(entry, newId) {
  return { id: newId(), kind: 'ref', src: entry.src, ref: entry.id, seedKey: entry.seedKey || '', label: '', enabled: true };
}
export function ctxTextItem(newId) { return { id: newId(), kind: 'text', label: 'Text', text: '', enabled: true }; }
export function ctxSepItem(newId) { return { id: newId(), kind: 'sep', enabled: true }; }
export function ctxNewMenu(newId) { return { id: newId(), name: 'Neues Menü', enabled: true, rules: [], items: [] }; }

export function ctxMenus(settings) {
  if (!Array.isArray(settings.ctxMenus)) settings.ctxMenus = [];
  return settings.ctxMenus;
}
export function ctxFind(settings, id) {
  return Array.isArray(settings.ctxMenus) ? settings.ctxMenus.find(m => isObj(m) && m.id === id) || null : null;
}
export function ctxTrigger(settings) {
  const t = settings.ctxTrigger;
  return CTX_TRIGGERS.some(([v]) => v === t) ? t : CTX_DEFAULT_TRIGGER;
}

const derived = it => isObj(it) && it.kind === 'ref' && !it.custom;
// The menus as the user made them: labels that follow their source left out.
function ownPart(menus) {
  if (!Array.isArray(menus)) return Transfer.stable(menus);
  return Transfer.stable(menus.map(m => (isObj(m) && Array.isArray(m.items)
    ? { ...m, items: m.items.map(it => (derived(it) ? { ...it, label: '' } : it)) } : m)));
}

// Brings the labels that follow their source up to date. Labels embed date
// previews that change by the minute; that is no change of the user's, so a
// stored change stamp that saw the same menus apart from those labels is
// moved along with them and keeps its time.
export function ctxRefreshLabels(d, preview) {
  const s = d.settings;
  const menus = s.ctxMenus;
  if (!Array.isArray(menus) || !menus.length) return;
  const st = isObj(s._st) && isObj(s._st.ctxMenus) && typeof s._st.ctxMenus.v === 'string' ? s._st.ctxMenus : null;
  let stampSaw = false;
  if (st) {
    try { stampSaw = ownPart(JSON.parse(st.v)) === ownPart(menus); } catch { stampSaw = false; }
  }
  const catalog = ctxCatalog(d, preview);
  for (const m of menus) {
    if (!isObj(m) || !Array.isArray(m.items)) continue;
    for (const it of m.items) {
      if (!derived(it)) continue;
      const src = ctxEntryOf(catalog, it);
      if (src) it.label = src.label;
    }
  }
  if (stampSaw) st.v = JSON.stringify(menus);
}

// The add list: catalog positions by group (snippets have their own list).
export function ctxAddGroups(catalog) {
  return CTX_GROUPS.map(g => ({
    group: g, entries: catalog.map((e, i) => ({ ...e, pos: i })).filter(e => e.group === g && e.src !== 'snippet'),
  })).filter(g => g.entries.length);
}
export function ctxSnippetChoices(catalog) {
  const coll = new Intl.Collator('de');
  return catalog.map((e, i) => ({ ...e, pos: i })).filter(e => e.src === 'snippet').sort((a, b) => coll.compare(a.label, b.label));
}
