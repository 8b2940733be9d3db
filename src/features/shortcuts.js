// The pages "Shortcuts" of the snippet module and "Google-Funktionen": their
// tables, capturing keys in a row, and the shortcut dialog behind them.
import { keysLabel } from '../rules/hotkeys.js';
import { MODULE_ACTIONS, actIcon, choiceLabel, googleTitle, resultText, hkTaken, hkName } from '../rules/shortcuts.js';
import { groupRows } from '../rules/order.js';
import { dragAttrs } from './order.js';
import { esc, ic, hdr } from '../frame/markup.js';
import { pcDot, pcCls } from '../frame/pc.js';
import { captureKeys } from '../frame/capture.js';
import { state } from '../frame/state.js';
import { saveData } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { now } from '../frame/time.js';
import { switchCell, delCell, hotkeyById, rowListeners } from './shortcut-rows.js';
import { hkOpen, hkClose, addHotkey, editHotkeyFor, dialogKeys, dialogListeners } from './shortcut-dialog.js';

export { switchCell, hkOpen, editHotkeyFor };

const KEYS_HINT = 'Diese Shortcuts sind Hilfen für die Textbausteine. Aktionen mit „nur im Editor“ wirken nur, solange das VELQUOR-Fenster mit dem Editor offen ist. Alle anderen gelten auch in anderen Programmen.';
const GOOGLE_HINT = 'Schicke markierten Text an Google und andere Dienste: Markiere Text in einem beliebigen Programm und drücke den Shortcut. Die Seite öffnet sich im Browser, den du unter Einstellungen gewählt hast. Claude, ChatGPT, Perplexity, YouTube, Wikipedia und DeepL sind schon in der Liste; vergib ihnen einen Shortcut, dann sind sie bereit. Mit „Hinzufügen“ und „Eigene Suche“ legst du eine Suche mit eigener Adresse an. Ohne Markierung wird der Inhalt der Zwischenablage verwendet. Mit „Bearbeiten“ legst du pro Shortcut alles fest: Funktion, Sprachen, Shortcut und ob sich das Ergebnis in einem eigenen Fenster begrenzter Größe öffnet, das Esc wieder schließt.';

function addButton(tip) {
  return `<button type="button" id="hk-add" class="btn primary" data-tip="${esc(tip)}" data-sc="Strg + N">${ic('plus')}Hinzufügen</button>`;
}

function keyBox(h, attr, tipTail) {
  const label = keysLabel(h.keys);
  return `<button type="button" class="keybox${h.keys ? '' : ' unset'}" ${attr}="${esc(h.id)}" data-tip="${esc(label + tipTail)}">${esc(label)}</button>`;
}

function rowStart(group, h) {
  const cls = pcCls(h);
  return `<tr class="hk-row${cls ? ' ' + cls : ''}" data-rowedit="${esc(h.id)}" ${dragAttrs(group, h.id)}>`;
}

export function hkTable(module) {
  const rows = groupRows(state.data, module);
  if (!rows.length) return '<p class="hk-empty">Noch keine Shortcuts. Mit „Hinzufügen“ legst du das erste an.</p>';
  const acts = MODULE_ACTIONS.text;
  const body = rows.map(h => {
    const list = acts.includes(h.action) ? acts : acts.concat([h.action]);
    const choice = list.map(a => `<option value="${esc(a)}"${a === h.action ? ' selected' : ''}>${esc(choiceLabel(a))}</option>`).join('');
    return rowStart(module, h) +
      `<td><div class="hk-act">${pcDot(h)}<span class="hk-aico">${ic(actIcon(h.action))}</span>` +
      `<select data-act="${esc(h.id)}" aria-label="Aktion">${choice}</select></div></td>` +
      `<td>${keyBox(h, 'data-rec', ' – zum Ändern klicken')}</td><td>${switchCell(h)}</td><td class="hk-del">${delCell(h)}</td></tr>`;
  }).join('');
  return `<table class="hk-table"><thead><tr><th>Aktion</th><th>Shortcut</th><th>Aktiv</th><th></th></tr></thead><tbody>${body}</tbody></table>`;
}

export function ghkTable() {
  const rows = groupRows(state.data, 'google');
  if (!rows.length) return '<p class="hk-empty">Noch keine Google-Shortcuts. Mit „Hinzufügen“ legst du das erste an.</p>';
  const body = rows.map(h => {
    const [main, sub] = googleTitle(h);
    return rowStart('google', h) +
      `<td><div class="hk-act">${pcDot(h)}<span class="hk-aico">${ic(actIcon(h.action))}</span>` +
      `<div class="hk-name"><div class="cut">${esc(main)}</div>${sub ? `<div class="sub cut">${esc(sub)}</div>` : ''}</div></div></td>` +
      `<td>${keyBox(h, 'data-hkedit', ' – zum Bearbeiten klicken')}</td><td class="hk-res">${esc(resultText(h))}</td>` +
      `<td>${switchCell(h)}</td><td class="hk-del">${delCell(h)}</td></tr>`;
  }).join('');
  return `<table class="hk-table"><thead><tr><th>Funktion</th><th>Shortcut</th><th>Ergebnis</th><th>Aktiv</th><th></th></tr></thead><tbody>${body}</tbody></table>`;
}

export function viewKeys() {
  return hdr('Textbausteine · Shortcuts', addButton('Shortcut hinzufügen'), 'text-keys', esc(KEYS_HINT)) +
    `<div class="scroll">${hkTable('text')}<p class="hk-note">Klicke auf einen Shortcut und drücke die neuen Tasten. <kbd>Esc</kbd> bricht ab.</p></div>`;
}

export function viewGoogle() {
  return hdr('Google-Funktionen', addButton('Google-Shortcut hinzufügen'), 'google', esc(GOOGLE_HINT)) +
    `<div class="scroll">${ghkTable()}<p class="hk-note">Klicke auf eine Zeile, um sie zu bearbeiten.</p></div>`;
}

// Captures new keys for a row of the text table; the page is redrawn either way.
function captureRow(el) {
  const id = el.getAttribute('data-rec');
  captureKeys(el, keys => {
    const h = hotkeyById(id);
    if (h && keys) {
      const taken = hkTaken(state.data, keys, h.id, h.pcId, h);
      if (taken) {
        toast('Bereits vergeben: ' + hkName(taken));
      } else {
        h.keys = keys;
        h.updatedAt = now();
        saveData();
      }
    }
    render();
  });
}

function listeners(on) {
  rowListeners(on);
  dialogListeners(on);
  on('click', '#hk-add', () => addHotkey());
  on('click', '[data-rec]', el => captureRow(el));
  on('click', '[data-hkedit]', el => {
    const h = hotkeyById(el.getAttribute('data-hkedit'));
    if (h) hkOpen(h.action, h);
  });
  on('change', '[data-act]', el => {
    const h = hotkeyById(el.getAttribute('data-act'));
    if (!h) return;
    h.action = el.value;
    h.updatedAt = now();
    saveData();
    const icon = el.closest('tr') && el.closest('tr').querySelector('.hk-aico');
    if (icon) icon.innerHTML = ic(actIcon(h.action));
  });
}

const openInDialog = h => hkOpen(h.action, h);

export const shortcuts = {
  name: 'shortcuts',
  views: { keys: viewKeys, google: viewGoogle },
  listeners,
  hooks: {
    newEntry: { keys: addHotkey, google: addHotkey },
    openHotkey: { text: openInDialog, google: openInDialog },
    overlayKeys: { hkov: dialogKeys },
    closeBeside: { hkov: () => hkClose() },
  },
};
