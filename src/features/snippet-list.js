// The snippet list: category chips, sort heads and the rows. Long lists
// draw only the rows around the visible part, so that a keystroke in the
// search costs the same at 100 and at 10,000 snippets.
import { liveCats } from '../rules/base.js';
import {
  SORT_KEYS, catIndex, catOf, catName, hasUncategorised, lineText, modeOf, baseRows, searchRows, sortTip,
} from '../rules/snippets.js';
import { dragAttrs } from './order.js';
import { esc, ic, $id } from '../frame/markup.js';
import { DRAG_TIP } from '../frame/nav.js';
import { pcDot, pcCls } from '../frame/pc.js';
import { state } from '../frame/state.js';
import { snip, draft } from './snippet-state.js';

// Every row has this height (the style sheet says the same).
export const ROW_H = 52;
// Rows drawn beyond the visible ones on each side.
const MARGIN = 8;

const SWITCH_TIP = 'Ein: der Shortcut ist wirksam.\nAus: es bleibt gespeichert, löst aber nichts aus.';

// The rows of the last drawing and the part of them that is drawn.
const view = { base: [], rows: [], first: 0, last: 0, top: 0, height: 0, cats: new Map() };

export function modeBtn(mode, attrs) {
  const instant = mode !== 'confirm';
  const tip = instant ? 'Ersetzt sofort beim Tippen. Klicken für Bestätigung.' : 'Ersetzt erst nach Leertaste, Enter oder Tab. Klicken für Sofort.';
  return `<button type="button" class="mode-tg" ${attrs} aria-pressed="${instant}" data-tip="${esc(tip)}">` +
    `<span class="seg${instant ? ' on' : ''}">Sofort</span><span class="seg${instant ? '' : ' on'}">Bestätigung</span></button>`;
}

// ---- chips -------------------------------------------------------------------

export function chipsMarkup() {
  const cats = catIndex(state.data);
  const chip = (value, label, extra = '') => {
    const on = state.filter === value;
    return `<button type="button" class="chip${on ? ' on' : ''}" data-cat="${esc(value)}" aria-pressed="${on}"${extra}><span class="cut">${esc(label)}</span></button>`;
  };
  let out = chip('Alle', 'Alle');
  for (const c of liveCats(state.data)) {
    out += chip(c.id, c.name, ` draggable="true" data-catdrag="${esc(c.id)}" data-catdrop="${esc(c.id)}" data-orient="x" data-tip="${esc(DRAG_TIP)}"`);
  }
  if (hasUncategorised(state.data, cats)) out += chip('none', 'Ohne Kategorie');
  out += `<button type="button" id="cats-open" class="chip chip-cats">${ic('tag')}Kategorien</button>`;
  return out;
}

export function refreshChips() {
  const el = $id('sn-chips');
  if (el) el.innerHTML = chipsMarkup();
}

// ---- heads and rows ------------------------------------------------------------

export function headMarkup() {
  const cur = snip.snipSort;
  const [trigger, text, cat] = SORT_KEYS.map(([k, label]) => {
    const on = cur && cur.k === k;
    const mark = on ? (cur.dir === 1 ? ' ▲' : ' ▼') : '';
    return `<button type="button" class="sn-sort${on ? ' on' : ''}" data-snipsort="${k}" data-tip="${esc(sortTip(cur, k, label))}">${esc(label)}${mark}</button>`;
  });
  // Trigger and text share the first column, one over the other.
  return `<span class="sn-hmain">${trigger}<span class="sn-hsep">·</span>${text}</span>${cat}<span class="sn-hl">Auslösen</span><span class="sn-hl">Aktiv</span>`;
}

function rowMarkup(s, draftId) {
  const isDraft = s.id === draftId;
  const cls = ['sn-row'];
  if (s.id === state.sel) cls.push('cur');
  if (isDraft) cls.push('draft');
  else if (s.enabled === false) cls.push('off');
  const foreign = pcCls(s);
  if (foreign) cls.push(foreign);
  const drag = !isDraft && !snip.snipSort ? ' ' + dragAttrs('snip', s.id) : '';
  const on = s.enabled !== false && !isDraft;
  return `<div class="${cls.join(' ')}" data-sel="${esc(s.id)}"${drag}>` +
    `<div class="sn-main"><div class="sn-trig">${pcDot(s)}<span class="cut">${esc(s.trigger)}</span></div>` +
    `<div class="sn-text">${esc(lineText(s))}</div></div>` +
    `<div class="sn-cat cut">${esc(catName(catOf(s, view.cats)))}</div>` +
    `<div>${modeBtn(modeOf(s), `data-mode="${esc(s.id)}"`)}</div>` +
    `<div><label class="switch" data-tip="${esc(SWITCH_TIP)}"><input type="checkbox" data-son="${esc(s.id)}" aria-label="Aktiv"` +
    `${on ? ' checked' : ''}${isDraft ? ' disabled' : ''}><span></span></label></div></div>`;
}

// The drawn part: the rows around the visible ones, the others as padding.
function windowMarkup() {
  const n = view.rows.length;
  const height = view.height || globalThis.innerHeight || 800;
  view.first = Math.max(0, Math.floor(view.top / ROW_H) - MARGIN);
  view.last = Math.min(n, Math.ceil((view.top + height) / ROW_H) + MARGIN);
  const draftId = draft();
  let rows = '';
  for (let i = view.first; i < view.last; i++) rows += rowMarkup(view.rows[i], draftId);
  return `<div id="sn-rows" style="padding-top:${view.first * ROW_H}px;padding-bottom:${(n - view.last) * ROW_H}px">${rows}</div>`;
}

// The list's content for the current filter, search and sort. A new search
// text alone (`searchOnly`) filters the rows of the last drawing again.
export function rowsMarkup(searchOnly = false) {
  if (!searchOnly) {
    view.cats = catIndex(state.data);
    view.base = baseRows(state.data, state.filter, snip.snipSort);
  }
  view.rows = searchRows(view.base, state.query);
  const pane = $id('sn-list');
  if (pane) { view.top = pane.scrollTop; view.height = pane.clientHeight; }
  if (!view.rows.length) return '<p class="sn-empty">Keine Treffer.</p>';
  return windowMarkup();
}

// Redraws the rows only.
export function refreshList() {
  const pane = $id('sn-list');
  if (pane) keepFocus(() => { pane.innerHTML = rowsMarkup(); });
}

// The search text changed: the list starts from its beginning.
export function searchList() {
  const pane = $id('sn-list');
  if (!pane) return;
  pane.scrollTop = 0;
  pane.innerHTML = rowsMarkup(true);
}

export function refreshHeads() {
  const el = $id('sn-head');
  if (el) el.innerHTML = headMarkup();
}

// Scrolling draws the rows that come into view.
export function listScrolled(pane) {
  view.top = pane.scrollTop;
  view.height = pane.clientHeight;
  const firstSeen = Math.floor(view.top / ROW_H);
  const lastSeen = Math.ceil((view.top + view.height) / ROW_H);
  const n = view.rows.length;
  if (!n || (firstSeen >= view.first + 5 || view.first === 0) && (lastSeen <= view.last - 5 || view.last === n)) return;
  const rows = $id('sn-rows');
  if (rows) keepFocus(() => { rows.outerHTML = windowMarkup(); });
}

// A redraw of the rows replaces the focused control; the same control of the
// same row gets the focus back, so that keys go on working in a long list.
const FOCUSABLE = 'button, input, select, textarea, [tabindex]';
function keepFocus(draw) {
  const had = document.activeElement;
  const row = had && had.closest && had.closest('#sn-rows [data-sel]');
  const at = row ? [...row.querySelectorAll(FOCUSABLE)].indexOf(had) : -1;
  draw();
  if (!row || had.isConnected) return;
  const again = rowOf(row.getAttribute('data-sel'));
  const el = again && again.querySelectorAll(FOCUSABLE)[at];
  if (el) el.focus({ preventScroll: true });
}

// The row of a snippet, when it is drawn.
export function rowOf(id) {
  for (const el of document.querySelectorAll('#sn-rows [data-sel]')) if (el.getAttribute('data-sel') === id) return el;
  return null;
}
export function redrawRow(s) {
  const el = rowOf(s.id);
  if (el) keepFocus(() => { el.outerHTML = rowMarkup(s, draft()); });
}
