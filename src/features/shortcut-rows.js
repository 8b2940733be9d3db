// Row controls that every shortcut table shares: the switch, the delete
// button and the click on a row that opens the row's shortcut.
import { isObj, markDeleted } from '../rules/base.js';
import { Transfer } from '../transfer.js';
import { esc, ic } from '../frame/markup.js';
import { hookFor } from '../frame/register.js';
import { state } from '../frame/state.js';
import { saveData } from '../frame/store.js';
import { render } from '../frame/render.js';
import { now } from '../frame/time.js';

const SWITCH_TIP = 'Ein: der Shortcut ist wirksam.\nAus: es bleibt gespeichert, löst aber nichts aus.';

export function hotkeyById(id) {
  return (state.data.hotkeys || []).find(h => isObj(h) && h.id === id && !h.deletedAt) || null;
}

// `attr` names the record for the listener of its table.
export function switchCell(h, attr = 'data-on') {
  const on = h.enabled !== false;
  return `<label class="sw-cell" data-tip="${esc(SWITCH_TIP)}"><span class="switch">` +
    `<input type="checkbox" ${attr}="${esc(h.id)}" aria-label="Aktiv"${on ? ' checked' : ''}><span></span></span>` +
    `<span class="sw-l">${on ? 'Ein' : 'Aus'}</span></label>`;
}

// The word beside a switched switch, without redrawing its row.
export function showSwitchState(input) {
  const label = input.closest('.sw-cell') && input.closest('.sw-cell').querySelector('.sw-l');
  if (label) label.textContent = input.checked ? 'Ein' : 'Aus';
}

export function delCell(h, attr = 'data-hkdel') {
  return `<button type="button" class="btn icon ghost danger" ${attr}="${esc(h.id)}" aria-label="Löschen">${ic('trash')}</button>`;
}

// Clicks on these open nothing: they have their own job.
const OWN_CONTROLS = 'button, input, select, label, textarea, a, .switch';

export function rowListeners(on) {
  on('change', '[data-on]', el => {
    const h = hotkeyById(el.getAttribute('data-on'));
    if (!h) return;
    h.enabled = el.checked;
    h.updatedAt = now();
    saveData();
    showSwitchState(el);
  });
  on('click', '[data-hkdel]', el => {
    const h = hotkeyById(el.getAttribute('data-hkdel'));
    if (!h) return;
    markDeleted(h, now());
    saveData();
    render();
  });
  on('click', '[data-rowedit]', (el, e) => {
    if (e.target.closest(OWN_CONTROLS)) return;
    const h = hotkeyById(el.getAttribute('data-rowedit'));
    const open = h && hookFor('openHotkey', Transfer.hkModule(h));
    if (open) open(h);
  });
}
