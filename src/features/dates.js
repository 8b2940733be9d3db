// The pages "Datum-Shortcut" and "Umbenennen": their tables and row controls.
// Both open the date dialog.
import { isObj, markDeleted } from '../rules/base.js';
import { keysLabel } from '../rules/hotkeys.js';
import { groupRows } from '../rules/order.js';
import { fmtDate, renExample, fnOf, REN_FN, DATE_NOTE } from '../rules/dates.js';
import { esc, ic, hdr } from '../frame/markup.js';
import { pcDot, pcCls } from '../frame/pc.js';
import { state } from '../frame/state.js';
import { saveData } from '../frame/store.js';
import { render } from '../frame/render.js';
import { now } from '../frame/time.js';
import { dragAttrs } from './order.js';
import { switchCell, delCell, showSwitchState } from './shortcut-rows.js';
import { dOpen, dClose, dialogKeys, dialogListeners, modeToggle } from './date-dialog.js';

export { dOpen, dSave, dRemove, dClose, dState } from './date-dialog.js';

const DATES_HINT = esc('Tippe einen Shortcut, zum Beispiel') + ' <b>ddd</b> ' +
  esc('und VELQUOR ersetzt ihn durch das heutige Datum im festgelegten Format. Das Format stellst du pro Shortcut ein. ' +
  'Auf Wunsch fragt vorher ein kleines Fenster nach einem anderen Datum.');
const RENAME_HINT = 'Markiere im Windows-Explorer eine Datei oder einen Ordner und drücke den Shortcut. VELQUOR setzt das Datum vor den Namen, ' +
  'ersetzt den Namen durch das Datum oder speichert eine Version als Kopie. Das Format stellst du pro Shortcut ein. ' +
  'Die Shortcuts wirken nur im Explorer; auf Wunsch fügen sie außerhalb davon das Datum ein.';

function addButton(kind, tip) {
  return `<button type="button" id="d-add" class="btn primary" data-kind="${kind}" data-tip="${esc(tip)}" data-sc="Strg + N">${ic('plus')}Hinzufügen</button>`;
}
const hint = markup => markup + `<p class="d-note">${esc(DATE_NOTE)}</p>`;

function dateRow(s) {
  const on = s.enabled !== false;
  const cls = ['d-row', pcCls(s), on ? '' : 'off'].filter(Boolean).join(' ');
  return `<tr class="${cls}" data-drow="${esc(s.id)}" ${dragAttrs('date', s.id)}>` +
    `<td><div class="d-trig">${pcDot(s)}<span class="mono">${esc(s.trigger)}</span></div>` +
    `${s.ask === true ? '<div class="sub">fragt nach dem Datum</div>' : ''}</td>` +
    `<td class="mono">${esc(s.format)}</td><td class="d-prevcell">${esc(fmtDate(s.format, new Date()))}</td>` +
    `<td>${modeToggle(s.mode, `data-dmode="${esc(s.id)}"`)}</td>` +
    `<td>${switchCell(s, 'data-don')}</td><td class="hk-del">${delCell(s, 'data-ddel')}</td></tr>`;
}

export function dTable() {
  const rows = groupRows(state.data, 'date');
  if (!rows.length) return '<p class="hk-empty">Noch keine Datum-Shortcuts. Mit „Hinzufügen“ legst du das erste an.</p>';
  return '<table class="hk-table d-table"><thead><tr><th>Shortcut</th><th>Format</th><th>Ergebnis heute</th><th>Auslösen</th><th>Aktiv</th><th></th></tr></thead>' +
    `<tbody>${rows.map(dateRow).join('')}</tbody></table>`;
}

function renOptions(h) {
  return [h.enter === true && 'mit Enter', h.ask === true && 'fragt nach dem Datum', h.outside === true && 'außerhalb: Datum einfügen'].filter(Boolean);
}

export function rTable() {
  const rows = groupRows(state.data, 'ren');
  if (!rows.length) return '<p class="hk-empty">Noch keine Umbenennen-Shortcuts. Mit „Hinzufügen“ legst du das erste an.</p>';
  const body = rows.map(h => {
    const fn = fnOf(h);
    const label = keysLabel(h.keys);
    const sub = [String(h.format || ''), ...renOptions(h)].join(' · ');
    const cls = pcCls(h);
    return `<tr class="hk-row${cls ? ' ' + cls : ''}" data-rowedit="${esc(h.id)}" ${dragAttrs('ren', h.id)}>` +
      `<td><div class="hk-act">${pcDot(h)}<span class="hk-aico">${ic(fn === 'version' ? 'clip' : 'edit')}</span>` +
      `<div class="hk-name"><div>${esc(REN_FN[fn])}</div><div class="sub">${esc(sub)}</div></div></div></td>` +
      `<td><button type="button" class="keybox${h.keys ? '' : ' unset'}" data-dedit="${esc(h.id)}" data-tip="${esc(label + ' – zum Bearbeiten klicken')}">${esc(label)}</button></td>` +
      `<td class="hk-res mono">${esc(renExample(fn, h.format, new Date()))}</td>` +
      `<td>${switchCell(h)}</td><td class="hk-del">${delCell(h)}</td></tr>`;
  }).join('');
  return '<table class="hk-table r-table"><thead><tr><th>Funktion</th><th>Shortcut</th><th>Beispiel</th><th>Aktiv</th><th></th></tr></thead>' +
    `<tbody>${body}</tbody></table>`;
}

export function viewDates() {
  return hdr('Datum-Shortcut', addButton('str', 'Neuen Datum-Shortcut anlegen'), 'dates', hint(DATES_HINT)) +
    `<div class="scroll">${dTable()}<p class="hk-note">Klicke auf eine Zeile, um sie zu bearbeiten.</p></div>`;
}

export function viewRename() {
  return hdr('Umbenennen', addButton('ren', 'Neuen Umbenennen-Shortcut anlegen'), 'rename', hint(esc(RENAME_HINT))) +
    `<div class="scroll">${rTable()}<p class="hk-note">Klicke auf eine Zeile, um sie zu bearbeiten.</p></div>`;
}

const dateById = id => (state.data.dateStrings || []).find(s => isObj(s) && s.id === id && !s.deletedAt) || null;
const renById = id => (state.data.hotkeys || []).find(h => isObj(h) && h.id === id && !h.deletedAt) || null;

// Clicks on these open nothing: they have their own job.
const OWN_CONTROLS = 'button, input, select, label, textarea, a, .switch';

function listeners(on) {
  dialogListeners(on);
  on('click', '#d-add', el => dOpen(el.getAttribute('data-kind') === 'ren' ? 'ren' : 'str', null));
  on('click', '[data-drow]', (el, e) => {
    if (e.target.closest(OWN_CONTROLS)) return;
    const s = dateById(el.getAttribute('data-drow'));
    if (s) dOpen('str', s);
  });
  on('click', '[data-dmode]', el => {
    const s = dateById(el.getAttribute('data-dmode'));
    if (!s) return;
    s.mode = s.mode === 'confirm' ? 'instant' : 'confirm';
    s.updatedAt = now();
    saveData();
    el.outerHTML = modeToggle(s.mode, `data-dmode="${esc(s.id)}"`);
  });
  on('change', '[data-don]', el => {
    const s = dateById(el.getAttribute('data-don'));
    if (!s) return;
    s.enabled = el.checked;
    s.updatedAt = now();
    saveData();
    const row = el.closest('tr');
    if (row) row.classList.toggle('off', !el.checked);
    showSwitchState(el);
  });
  on('click', '[data-ddel]', el => {
    const s = dateById(el.getAttribute('data-ddel'));
    if (!s) return;
    markDeleted(s, now());
    saveData();
    render();
  });
  on('click', '[data-dedit]', el => {
    const h = renById(el.getAttribute('data-dedit'));
    if (h) dOpen('ren', h);
  });
}

export const dates = {
  name: 'dates',
  views: { dates: viewDates, rename: viewRename },
  listeners,
  hooks: {
    newEntry: { dates: () => dOpen('str', null), rename: () => dOpen('ren', null) },
    openHotkey: { date: h => dOpen('ren', h) },
    overlayKeys: { dov: dialogKeys },
    closeBeside: { dov: () => dClose() },
  },
};
