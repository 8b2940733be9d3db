// The window shortcut dialog: a window switch, or keep-on-top and file
// extensions. One working copy from opening to closing.
import { isObj, liveById, savedNotice, markDeleted, GONE_ALREADY } from '../rules/base.js';
import { keysLabel } from '../rules/hotkeys.js';
import { hkTaken, hkName } from '../rules/shortcuts.js';
import { TITLE_MODES, knownMode } from '../rules/windows.js';
import {
  WHEN_ACTIVE, FUNCS, TAB_KEYS, W_SIMPLE, W_NAME_MAX, wDraftOf, wCheck, wTopCheck, wStore, wHint, keys2Help, cleanPick, pickIntoTarget,
} from '../rules/windows-shortcuts.js';
import { esc, ic, $id } from '../frame/markup.js';
import { pcSelect, pcSync } from '../frame/pc.js';
import { captureKeys, cancelCapture, capturing } from '../frame/capture.js';
import { isCtrl } from '../frame/keys.js';
import { state } from '../frame/state.js';
import { saveData, toastSaved } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { now, uuid } from '../frame/time.js';
import { showOverlay } from '../frame/overlay.js';
import { wPick, clearPick } from './pick.js';
import { exclEditor, registerScope } from './rule-editor.js';

let wDraft = null;

export function wState() { return wDraft; }

const KEYS_TIP = 'Klicken und dann die gewünschten Tasten drücken';
const SAME_KEYS = 'Haupt- und Zusatz-Shortcut sind gleich';

function options(list, chosen) {
  return list.map(([v, label]) => `<option value="${esc(v)}"${v === chosen ? ' selected' : ''}>${esc(label)}</option>`).join('');
}
function sw(path, checked, label, tip = '') {
  return `<label class="sw-cell"${tip ? ` data-tip="${esc(tip)}"` : ''}><span class="switch"><input type="checkbox" data-w="${path}"${checked ? ' checked' : ''}><span></span></span>` +
    `<span>${label}</span></label>`;
}
const fld = (title, inner, forId = '') =>
  `<div class="fld">${forId ? `<label class="fld-l" for="${forId}">${title}</label>` : `<span class="fld-l">${title}</span>`}${inner}</div>`;
const help = (text, id = '') => `<div class="fld-help"${id ? ` id="${id}"` : ''}>${esc(text)}</div>`;
const keyBox = (id, keys) =>
  `<button type="button" id="${id}" class="keybox${keys ? '' : ' unset'}" data-tip="${esc(KEYS_TIP)}">${esc(keysLabel(keys))}</button>`;
function nameField(d, placeholder) {
  return fld('Name <span class="muted">(optional)</span>',
    `<input id="w-name" type="text" data-w="name" maxlength="${W_NAME_MAX}" placeholder="${esc(placeholder)}" value="${esc(d.name)}">`, 'w-name');
}

function tail(d, existing) {
  return fld('Ausnahmen für diesen Shortcut',
    help('Ist eines dieser Fenster gerade aktiv, tut der Shortcut nichts und die Taste kommt normal an.') + exclEditor(d.exclude, 'd')) +
    fld('Gilt für', pcSelect('id="w-pc"', d.pcId), 'w-pc') +
    fld('Geheim', sw('localOnly', d.localOnly, 'Bleibt nur auf diesem PC, wird nie an den Server gesendet.')) +
    `<div class="dlg-foot"><button type="button" id="w-remove" class="btn danger"${existing ? '' : ' hidden'}>Entfernen</button>` +
    '<span class="grow"></span><button type="button" id="w-cancel" class="btn" data-sc="Esc">Abbrechen</button>' +
    '<button type="button" id="w-save" class="btn primary" data-sc="Strg + S">Speichern</button></div>';
}

function simpleBody(d, existing) {
  const t = W_SIMPLE[d.action];
  let out = nameField(d, t.name) + fld('Shortcut', `<div>${keyBox('w-keys', d.keys)}</div>` + help(t.help));
  if (d.action === 'wtop') {
    out += fld('Rahmen um das angeheftete Fenster',
      `<div class="fld-row">${sw('frame', d.frame, 'Rahmen anzeigen')}` +
      `<input type="color" class="w-color" data-w="frameColor" value="${esc(d.frameColor)}" aria-label="Farbe des Rahmens" data-tip="Farbe des Rahmens"></div>` +
      help('Neben den Fensterknöpfen oben rechts sitzt immer ein kleiner Kreis in der Farbe von VELQUOR. Ein Klick darauf hebt die Anheftung auf.'));
  }
  return out + tail(d, existing);
}

function switchBody(d, existing) {
  const t = d.target, l = d.launch;
  const titleOff = knownMode(t.titleMode) === 'any';
  const unconfirmed = d.unconfirmed
    ? '<p class="w-alert warn"><b>Dieser Start wurde auf diesem PC noch nicht bestätigt</b>' +
      esc(' (er kam über den Abgleich, einen Import oder eine Wiederherstellung). Prüfe Pfad und Argumente. Mit „Speichern“ erlaubst du den Start hier.') + '</p>'
    : '';
  return nameField(d, 'z. B. Browser') +
    fld('Shortcut', `<div>${keyBox('w-keys', d.keys)}</div><div class="fld-row"><label for="w-prefer" class="w-inl">Dieser Shortcut löst aus:</label>` +
      `<select id="w-prefer" data-w="prefer">${options(FUNCS, d.prefer)}</select></div>`) +
    fld('Zusatz-Shortcut <span class="muted">(optional)</span>', `<div class="fld-row">${keyBox('w-keys2', d.keys2)}` +
      `<button type="button" id="w-keys2-clear" class="btn ghost" data-tip="Zusatz-Shortcut entfernen"${d.keys2 ? '' : ' hidden'}>Entfernen</button></div>` +
      help(keys2Help(d), 'w-keys2-help') +
      `<div class="fld-row"><label for="w-tabkey" class="w-inl">Tabs wechseln mit:</label><select id="w-tabkey" data-w="tabKey">${options(TAB_KEYS, d.tabKey)}</select></div>`) +
    fld('Ziel-Fenster',
      `<div class="fld-row"><button type="button" id="w-pick" class="btn" data-tip="Blendet VELQUOR aus: klicke das gewünschte Fenster an">${ic('target')}Fenster auswählen …</button></div>` +
      help('Füllt die Felder darunter aus. Alle gesetzten Merkmale müssen zugleich passen.') +
      `<div class="w-grid">${sw('target.useExe', t.useExe, 'Programm')}` +
      `<input type="text" data-w="target.exe" spellcheck="false" aria-label="Programm" placeholder="z. B. chrome.exe" value="${esc(t.exe)}"${t.useExe ? '' : ' disabled'}>` +
      `${sw('target.useCls', t.useCls, 'Fensterklasse')}` +
      `<input type="text" data-w="target.cls" spellcheck="false" aria-label="Fensterklasse" placeholder="z. B. CabinetWClass" value="${esc(t.cls)}"${t.useCls ? '' : ' disabled'}>` +
      `<span class="w-gl">Titel</span><div class="fld-row"><select data-w="target.titleMode" aria-label="Titel vergleichen">${options(TITLE_MODES, knownMode(t.titleMode))}</select>` +
      `<input type="text" data-w="target.title" spellcheck="false" aria-label="Titel" placeholder="Titel oder Teil davon" value="${esc(t.title)}"${titleOff ? ' disabled' : ''}></div></div>` +
      `<div id="w-hint" class="fld-help w-hint">${esc(wHint(d))}</div>`) +
    fld('Wenn das Programm nicht läuft', sw('launch.on', l.on, 'Starten, falls nicht vorhanden') + unconfirmed +
      `<div class="w-grid"><label class="w-gl" for="w-path">Pfad</label><input id="w-path" type="text" data-w="launch.path" spellcheck="false" placeholder="${esc('C:\\Programme\\…\\programm.exe (leer = Programmname)')}" value="${esc(l.path)}"${l.on ? '' : ' disabled'}>` +
      `<label class="w-gl" for="w-args">Argumente</label><input id="w-args" type="text" data-w="launch.args" spellcheck="false" placeholder="optional" value="${esc(l.args)}"${l.on ? '' : ' disabled'}></div>`) +
    fld('Beim Fenster-Wechsel: wenn das Fenster schon im Vordergrund ist',
      `<select id="w-when" data-w="whenActive">${options(WHEN_ACTIVE.map(w => [w[0], w[1]]), d.whenActive)}</select>` +
      help('Vorher aktives Fenster merkt sich VELQUOR für „zurückspringen“. Mehrere passende Fenster werden in fester Reihenfolge durchgeschaltet.'), 'w-when') +
    tail(d, existing);
}

const bodyOf = (d, existing) => (d.type === 'top' ? simpleBody(d, existing) : switchBody(d, existing));

export function wOpen(h) {
  wDraft = wDraftOf(isObj(h) ? h : null, state.data.settings);
  const d = wDraft;
  $id('w-h').textContent = d.type === 'top' ? W_SIMPLE[d.action].title : (d.id ? 'Fenster-Wechsel bearbeiten' : 'Neuer Fenster-Wechsel');
  $id('w-body').innerHTML = bodyOf(d, !!d.id);
  // The box outlives its dialogs; a new one starts at its top.
  $id('w-body').closest('.dlg').scrollTop = 0;
  showOverlay('wov');
  $id(d.type === 'top' ? 'w-name' : 'w-pick').focus();
}

// Draws the body again; the focused field (by its path) and the scroll stay.
export function wRender() {
  if (!wDraft) return;
  const bodyEl = $id('w-body');
  const box = bodyEl.closest('.dlg');
  const tops = [bodyEl.scrollTop, box ? box.scrollTop : 0];
  const a = document.activeElement;
  const key = a && bodyEl.contains(a) ? (a.getAttribute('data-w') ? ['data-w', a.getAttribute('data-w')] : a.id ? ['id', a.id] : null) : null;
  bodyEl.innerHTML = bodyOf(wDraft, !!wDraft.id);
  bodyEl.scrollTop = tops[0];
  if (box) box.scrollTop = tops[1];
  if (key) {
    const el = [...bodyEl.querySelectorAll(`[${key[0]}]`)].find(x => x.getAttribute(key[0]) === key[1]);
    if (el) el.focus();
  }
}

export function wClose() {
  cancelCapture();
  clearPick('target');
  clearPick('d');
  wDraft = null;
  $id('wov').hidden = true;
  $id('w-body').innerHTML = '';
}

function done(text) {
  wClose();
  render();
  toastSaved(text);
}

// Checks, stores and saves the working copy; a refusal leaves it open.
function saveChecked(d, check, text) {
  const r = check(state.data, d, now());
  if (r.error) { toast(r.error); return; }
  const rec = wStore(state.data, d, r.values, uuid);
  saveData();
  done(savedNotice(text, d.id, rec));
}

// Saving a keep-on-top or file-extension shortcut.
export function wSaveTop(d = wDraft) {
  if (d) saveChecked(d, wTopCheck, 'Shortcut gespeichert');
}

export function wSave() {
  const d = wDraft;
  if (!d) return;
  if (d.type === 'top') wSaveTop(d);
  else saveChecked(d, wCheck, 'Fenster-Wechsel gespeichert');
}

export function wRemove() {
  const d = wDraft;
  if (!d || !d.id) return;
  const h = liveById(state.data.hotkeys, d.id);
  if (!h) { done(GONE_ALREADY); return; }
  markDeleted(h, now());
  saveData();
  done('Shortcut entfernt');
}

// The picked window becomes the target; a dialog closed meanwhile takes nothing.
function takeTarget(pick) {
  if (!wDraft || wDraft.type !== 'switch') return false;
  pickIntoTarget(wDraft, cleanPick(pick));
  wRender();
  return true;
}

function captureInto(btn, field) {
  captureKeys(btn, keys => {
    const d = wDraft;
    if (!d) return;
    const other = field === 'keys' ? d.keys2 : d.keys;
    if (keys) {
      const taken = hkTaken(state.data, keys, d.id, d.pcId);
      if (taken) toast('Bereits vergeben: ' + hkName(taken));
      else if (other && other.toLowerCase() === keys.toLowerCase()) toast(SAME_KEYS);
      else d[field] = keys;
    }
    if (field === 'keys2') { wRender(); return; }
    btn.textContent = keysLabel(d.keys);
    btn.classList.toggle('unset', !d.keys);
  });
}

function setPath(path, value) {
  const parts = path.split('.');
  let obj = wDraft;
  for (const p of parts.slice(0, -1)) {
    if (!isObj(obj[p])) return;
    obj = obj[p];
  }
  const last = parts[parts.length - 1];
  if (Object.hasOwn(obj, last)) obj[last] = value;
}

// Program and title affect the hint under the target; nothing is redrawn.
function wSync() {
  const hint = $id('w-hint');
  if (hint && wDraft && wDraft.type === 'switch') hint.textContent = wHint(wDraft);
}

export function dialogKeys(e) {
  if (e.defaultPrevented || capturing()) return;
  if (e.key === 'Escape') { e.preventDefault(); wClose(); }
  else if (isCtrl(e) && (e.key || '').toLowerCase() === 's') { e.preventDefault(); wSave(); }
}

export function dialogListeners(on) {
  registerScope('d', { list: () => (wDraft ? wDraft.exclude : null), redraw: () => wRender() });
  on('input', '#w-body input[type=text][data-w], #w-body input[type=color][data-w]', el => {
    if (!wDraft) return;
    setPath(el.getAttribute('data-w'), el.value);
    wSync();
  });
  // Switches and choices change what is shown; a text field's change never redraws.
  on('change', '#w-body input[type=checkbox][data-w]', el => {
    if (!wDraft) return;
    setPath(el.getAttribute('data-w'), el.checked);
    wRender();
  });
  on('change', '#w-body select[data-w]', el => {
    if (!wDraft) return;
    setPath(el.getAttribute('data-w'), el.value);
    wRender();
  });
  on('change', '#w-pc', el => { if (wDraft) { wDraft.pcId = el.value; pcSync(el); } });
  on('click', '#w-keys', el => captureInto(el, 'keys'));
  on('click', '#w-keys2', el => captureInto(el, 'keys2'));
  on('click', '#w-keys2-clear', () => { if (wDraft) { wDraft.keys2 = ''; wRender(); } });
  on('click', '#w-pick', () => wPick({ kind: 'target', take: p => takeTarget(p) }));
  on('click', '#w-save', () => wSave());
  on('click', '#w-cancel', () => wClose());
  on('click', '#w-remove', () => wRemove());
}
