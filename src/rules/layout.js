// Pure rules of the frame: the sidebar's modules, notice times, the theme and
// the tooltip's place.
import { isObj } from './base.js';

export const MODULE_DEFS = [
  { mid: 'google', label: 'Google-Funktionen', icon: 'globe', pages: [{ id: 'google', label: 'Google-Funktionen', icon: 'globe' }] },
  { mid: 'win', label: 'Fenster', icon: 'win', pages: [{ id: 'win', label: 'Fenster', icon: 'win' }] },
  { mid: 'auto', label: 'Automation (Beta)', icon: 'auto', pages: [{ id: 'auto', label: 'Automation (Beta)', icon: 'auto' }] },
  { mid: 'ctx', label: 'Kontextmenü', icon: 'menu', pages: [{ id: 'ctx', label: 'Kontextmenü', icon: 'menu' }] },
  { mid: 'date', label: 'Datum & Zeit', icon: 'cal', group: true,
    pages: [{ id: 'dates', label: 'Datum-Shortcut', icon: 'cal' }, { id: 'rename', label: 'Umbenennen', icon: 'edit' }] },
  { mid: 'text', label: 'Textbausteine', icon: 'text', group: true,
    pages: [{ id: 'text', label: 'Bausteine', icon: 'text' }, { id: 'keys', label: 'Shortcuts', icon: 'key' }] },
];
export const BOTTOM_PAGES = [{ id: 'acc', label: 'Konto', icon: 'user' }, { id: 'set', label: 'Einstellungen', icon: 'gear' }];
export const PAGE_IDS = ['text', 'keys', 'google', 'win', 'dates', 'rename', 'auto', 'ctx', 'acc', 'set'];

export function orderedModules(settings) {
  const stored = isObj(settings) && Array.isArray(settings.moduleOrder) ? settings.moduleOrder : [];
  const seen = new Set();
  const out = [];
  for (const id of stored) {
    const m = MODULE_DEFS.find(x => x.mid === id);
    if (m && !seen.has(m.mid)) { seen.add(m.mid); out.push(m); }
  }
  for (const m of MODULE_DEFS) if (!seen.has(m.mid)) out.push(m);
  return out;
}
export function firstPage(settings) { return orderedModules(settings)[0].pages[0].id; }

export function pageLabel(id) {
  for (const m of MODULE_DEFS) for (const p of m.pages) if (p.id === id) return p.label;
  const b = BOTTOM_PAGES.find(p => p.id === id);
  return b ? b.label : id;
}

export function toastMs(text, undo) {
  if (undo) return 6000;
  return Math.min(9000, Math.max(1800, 1500 + 55 * String(text).length));
}

export function normTheme(pref) { return pref === 'dark' || pref === 'light' ? pref : 'system'; }
// systemLight: true, false, or null when the system cannot be asked.
export function effectiveTheme(pref, systemLight) {
  const p = normTheme(pref);
  if (p !== 'system') return p;
  return systemLight === true ? 'light' : 'dark';
}

// Tooltip position: centred under the element, 8 px from it and from the
// window's sides; above the element when it would leave the window below.
export function tipPosition(r, w, h, vw, vh) {
  const gap = 8;
  let left = r.left + r.width / 2 - w / 2;
  left = Math.max(gap, Math.min(left, vw - gap - w));
  let top = r.bottom + gap;
  if (top + h > vh - gap) top = Math.max(gap, r.top - gap - h);
  return { left, top };
}
