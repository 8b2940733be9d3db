// The data document: its empty form, what counts as usable, and this
// computer's PC entry. Time and ids come from the caller.
import { isObj, isColor, cpSlice } from './base.js';

export const PC_COLORS = ['#4DA3FF', '#FF9F43', '#B07CFF', '#FF6B8B', '#F2D13B', '#46D6A8'];
export const UNKNOWN_PC = { name: 'Unbekannter PC', color: '#8A8F98' };
export const NOT_A_DOCUMENT = 'Die Datei enthält kein gültiges Datendokument.';
// The backend stores only the version 1: a document without it could be
// edited but never saved again.
export const UNKNOWN_SCHEMA = 'Unbekannte Schema-Version.';

export function emptyData(theme, nowIso) {
  return {
    schemaVersion: 1,
    updatedAt: nowIso,
    categories: [],
    snippets: [],
    dateStrings: [],
    hotkeys: [],
    settings: { theme, language: 'de', autostart: true, tooltips: true, editorWidth: 440 },
  };
}

// What the page needs to work on a stored document without losing anything.
export function usableDoc(v) {
  return isObj(v) && Array.isArray(v.categories) && Array.isArray(v.snippets) &&
    Array.isArray(v.hotkeys) && isObj(v.settings) &&
    (v.dateStrings == null || Array.isArray(v.dateStrings));
}

// Gives this computer its id and its entry in the PC list.
export function ensurePc(d, computerName, newId) {
  const s = d.settings;
  if (typeof s.pcId !== 'string' || !s.pcId) s.pcId = newId();
  if (!isObj(s.pcs)) s.pcs = {};
  if (!isObj(s.pcs[s.pcId])) {
    const used = new Set(Object.values(s.pcs).map(p => (isObj(p) && typeof p.color === 'string' ? p.color.toUpperCase() : '')));
    const name = cpSlice(computerName || 'Dieser PC', 40);
    s.pcs[s.pcId] = { name, color: PC_COLORS.find(c => !used.has(c)) || PC_COLORS[0] };
  }
  return s.pcs[s.pcId];
}

export function pcInfo(id, d) {
  const p = d && d.settings && isObj(d.settings.pcs) ? d.settings.pcs[id] : null;
  if (!isObj(p)) return { ...UNKNOWN_PC };
  // Colours arrive from other computers; only a plain hex colour reaches a style.
  return { name: typeof p.name === 'string' ? p.name : UNKNOWN_PC.name, color: isColor(p.color) ? p.color : UNKNOWN_PC.color };
}
export function myPcId(d) { return (d && d.settings && d.settings.pcId) || ''; }
export function isForeign(rec, d) { return !!(rec && rec.pcId) && rec.pcId !== myPcId(d); }
export function pcClash(a, b) { return !a || !b || a === b; }
export function setPc(rec, id) { if (id) rec.pcId = id; else delete rec.pcId; }

// Marking a record local-only while signed in asks the next synchronisation
// to delete the copy the account already holds, as of the switch (the caller
// has stamped the record): an edit made elsewhere after it must still win.
export function setLocalOnly(rec, kind, on, d) {
  if (on && !rec.localOnly && isObj(d.sync) && d.sync.userEmail) {
    if (!Array.isArray(d.sync.purge)) d.sync.purge = [];
    d.sync.purge.push(typeof rec.updatedAt === 'string' && rec.updatedAt ? { kind, id: rec.id, at: rec.updatedAt } : { kind, id: rec.id });
  }
  if (on) rec.localOnly = true; else delete rec.localOnly;
}

// Options of the choice "Gilt für": all PCs, this PC, the others, then an unknown current value.
export function pcOptions(current, d) {
  const me = myPcId(d);
  const pcs = isObj(d.settings.pcs) ? d.settings.pcs : {};
  const out = [{ value: '', label: 'Alle PCs', color: '' }];
  const ids = Object.keys(pcs);
  if (ids.includes(me)) out.push({ value: me, label: pcInfo(me, d).name + ' (dieser PC)', color: pcInfo(me, d).color });
  for (const id of ids) if (id !== me) out.push({ value: id, label: pcInfo(id, d).name, color: pcInfo(id, d).color });
  if (current && !ids.includes(current)) out.push({ value: current, label: UNKNOWN_PC.name, color: UNKNOWN_PC.color });
  return out;
}

// A new snippet that was never saved does not survive leaving it. Answers
// whether any was dropped.
export function dropDrafts(d) {
  const before = d.snippets.length;
  d.snippets = d.snippets.filter(s => !(isObj(s) && s.draft));
  return d.snippets.length !== before;
}
