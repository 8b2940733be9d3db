// The document-wide listeners and the frame's own controls.
import { isObj, isColor, errText, cpSlice } from '../rules/base.js';
import { UNKNOWN_PC } from '../rules/model.js';
import { handlers, on, hookFor } from './register.js';
import { state } from './state.js';
import { io } from './io.js';
import { saveData, toastSaved, refuseUnloaded } from './store.js';
import { render, go } from './render.js';
import { toast, runUndo } from './toast.js';
import { tipHide } from './tips.js';
import { setTheme } from './theme.js';
import { pageKey } from './keys.js';
import { infoClosed } from './markup.js';

const EVENT_TYPES = ['click', 'input', 'change', 'keydown', 'contextmenu', 'dragstart', 'dragover',
  'dragenter', 'dragleave', 'drop', 'dragend', 'pointerdown', 'pointermove', 'pointerup', 'dblclick', 'scroll'];
// Scrolling does not bubble: its listener catches it on the way down.
const CAPTURED = ['scroll'];

export function installListeners() {
  for (const type of EVENT_TYPES) {
    document.addEventListener(type, e => {
      for (const h of handlers[type] || []) {
        const el = e.target && e.target.closest ? e.target.closest(h.selector) : null;
        if (el) h.fn(el, e);
      }
    }, CAPTURED.includes(type));
  }
  // The pages' keys come after every feature's own key handlers.
  document.addEventListener('keydown', pageKey);
}

export function infoToggle(key) {
  const s = state.data.settings;
  const closed = infoClosed(key);
  s.infoClosed = { ...(isObj(s.infoClosed) ? s.infoClosed : {}), [key]: closed ? 0 : 1 };
  saveData();
  render();
}

async function toggleShortcuts() {
  const want = !state.scOff;
  try {
    await io.call('suspend_shortcuts', { suspend: want });
    state.scOff = want;
    render();
  } catch (e) {
    toast('Das hat nicht geklappt: ' + errText(e));
  }
}

async function autostartChange(el) {
  const want = el.checked;
  // The choice could not be stored: the entry stays as the stored document has it.
  if (refuseUnloaded()) { el.checked = !want; return; }
  if (io.bridge) {
    try {
      await io.call('set_autostart', { enabled: want });
    } catch (e) {
      el.checked = !want;
      toast('Autostart konnte nicht geändert werden: ' + errText(e));
      return;
    }
  }
  state.data.settings.autostart = want;
  saveData();
  render();
  if (!want) toastSaved('Autostart ist aus: VELQUOR und seine Shortcuts funktionieren nur, solange das Programm läuft. Empfohlen: mit Windows starten.');
}

function editPcs(el, field) {
  const settings = state.data.settings;
  const id = el.getAttribute(field === 'color' ? 'data-pcc' : 'data-pcn');
  const pcs = isObj(settings.pcs) ? settings.pcs : {};
  const entry = isObj(pcs[id]) ? { ...pcs[id] } : { ...UNKNOWN_PC };
  if (field === 'color') {
    if (!isColor(el.value)) return;
    entry.color = el.value;
  } else {
    const name = el.value.trim();
    if (name) entry.name = cpSlice(name, 40);
  }
  settings.pcs = { ...pcs, [id]: entry };
  saveData();
}

// A click beside an overlay's dialog closes it only when the press began and
// ended beside it: a text selection that ends over the backdrop closes
// nothing (its click lands on the backdrop, the nearest common ancestor).
const beside = { down: null, up: null };
function backdropListeners() {
  on('pointerdown', '.overlay', (el, e) => { beside.down = e.target === el ? el : null; });
  on('pointerup', '.overlay', (el, e) => { beside.up = e.target === el ? el : null; });
  on('click', '.overlay', (el, e) => {
    const whole = beside.down === el && beside.up === el;
    beside.down = beside.up = null;
    if (e.target !== el || !whole) return;
    const close = hookFor('closeBeside', el.id);
    if (close) close();
  });
}

export function frameListeners() {
  backdropListeners();
  on('click', '[data-go]', el => go(el.getAttribute('data-go')));
  on('click', '#undo', () => runUndo());
  on('click', '[data-info]', el => infoToggle(el.getAttribute('data-info')));
  on('click', '#sc-toggle', () => toggleShortcuts());
  on('change', '#autostart', el => autostartChange(el));
  on('change', '#tips', el => {
    state.data.settings.tooltips = el.checked;
    if (!el.checked) tipHide();
    saveData();
  });
  on('change', '#theme', el => {
    setTheme(el.value);
    state.data.settings.theme = state.themePref;
    saveData();
  });
  on('input', '[data-pcc]', el => editPcs(el, 'color'));
  on('input', '[data-pcn]', el => editPcs(el, 'name'));
}
