// The dialog of date strings and rename shortcuts: one working copy from
// opening to closing, a format field with its list and token buttons, and
// a live preview.
import { liveById, savedNotice, markDeleted, GONE_ALREADY } from '../rules/base.js';
import { keysLabel } from '../rules/hotkeys.js';
import { hkTaken, hkName } from '../rules/shortcuts.js';
import {
  DATE_TOKENS, REN_FN, REN_FNS, REN_HELP, FORMAT_PRESETS, fmtDate, renExample, usedFormats, usesText, dDraftOf, dCheck, dStore,
} from '../rules/dates.js';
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

let dDraft = null;

export function dState() { return dDraft; }

const KEYS_TIP = 'Klicken und dann die gewünschten Tasten drücken';

// Two segments; the pressed state means `instant`.
export function modeToggle(mode, attrs) {
  const instant = mode !== 'confirm';
  const tip = instant ? 'Ersetzt sofort beim Tippen. Klicken für Bestätigung.' : 'Ersetzt erst nach Leertaste, Enter oder Tab. Klicken für Sofort.';
  return `<button type="button" class="mode-tg" ${attrs} aria-pressed="${instant}" data-tip="${esc(tip)}">` +
    `<span${instant ? ' class="on"' : ''}>Sofort</span><span${instant ? '' : ' class="on"'}>Bestätigung</span></button>`;
}
const modeSeg = mode => modeToggle(mode, 'id="d-mode"');

function sw(field, checked, label, note) {
  return `<label class="sw-cell"><span class="switch"><input type="checkbox" data-d="${field}"${checked ? ' checked' : ''}><span></span></span>` +
    `<span>${esc(label)}${note ? ` <span class="muted">${esc(note)}</span>` : ''}</span></label>`;
}

const preview = format => (format ? fmtDate(format, new Date()) : '–');
const fnHelp = d => REN_HELP[d.fn] + ' Beispiel: ' + renExample(d.fn, d.format, new Date());

// The list of formats in use and suggested ones; the current one is marked.
export function fmtListHtml() {
  const cur = dDraft ? dDraft.format : '';
  const entry = (format, sub) => `<button type="button" class="d-fmtopt${format === cur ? ' cur' : ''}" data-dfmt="${esc(format)}"` +
    ` role="option" aria-selected="${format === cur}"><span class="mono">${esc(format)}</span>` +
    `<span class="d-fmtprev">${esc(preview(format))}</span>${sub ? `<span class="d-fmtuse">${esc(sub)}</span>` : ''}</button>`;
  const used = usedFormats(state.data, keysLabel);
  const suggested = FORMAT_PRESETS.filter(f => !used.some(u => u.format === f));
  let out = '';
  if (used.length) out += '<div class="d-fmtgrp">Deine Formate</div>' + used.map(u => entry(u.format, usesText(u.uses))).join('');
  if (suggested.length) out += '<div class="d-fmtgrp">Vorschläge</div>' + suggested.map(f => entry(f, '')).join('');
  return out;
}

// Opens (true), closes (false) or flips (no argument) the format list.
export function fmtListToggle(open) {
  const list = $id('d-fmtlist');
  if (!list) return;
  const want = open === undefined ? list.hidden : !!open;
  if (want) list.innerHTML = fmtListHtml();
  list.hidden = !want;
  const btn = $id('d-fmtdrop');
  if (btn) btn.setAttribute('aria-expanded', String(want));
}

function body(d, existing) {
  const ren = d.kind === 'ren';
  let out = '';
  if (ren) {
    out += `<div class="fld"><label class="fld-l" for="d-fn">Funktion</label><select id="d-fn">` +
      REN_FNS.map(f => `<option value="${f}"${f === d.fn ? ' selected' : ''}>${esc(REN_FN[f])}</option>`).join('') +
      `</select><div id="d-fnhelp" class="fld-help">${esc(fnHelp(d))}</div></div>` +
      `<div class="fld"><span class="fld-l">Shortcut</span><div><button type="button" id="d-keys" class="keybox${d.keys ? '' : ' unset'}" data-tip="${esc(KEYS_TIP)}">${esc(keysLabel(d.keys))}</button></div>` +
      '<div class="fld-help">Gilt im Windows-Explorer.</div></div>';
  } else {
    out += `<div class="fld"><label class="fld-l" for="d-trig">Shortcut</label>` +
      `<input id="d-trig" type="text" class="mono" data-d="trigger" spellcheck="false" autocomplete="off" placeholder="z. B. ddd" value="${esc(d.trigger)}">` +
      '<div class="fld-help">Diesen Shortcut tippst du, um das Datum einzufügen.</div></div>';
  }
  out += `<div class="fld"><label class="fld-l" for="d-fmt">Datumsformat</label><div class="d-fmtbox">` +
    `<div class="fld-row d-fmtrow"><input id="d-fmt" type="text" class="mono" data-d="format" spellcheck="false" autocomplete="off" value="${esc(d.format)}">` +
    `<button type="button" id="d-fmtdrop" class="btn icon" aria-expanded="false" aria-label="Formate" data-tip="Gespeicherte Formate und Vorschläge">${ic('chev')}</button></div>` +
    '<div id="d-fmtlist" class="d-fmtlist" role="listbox" hidden></div></div>' +
    '<div class="d-toks">' + DATE_TOKENS.map(([tok, name, ex]) =>
      `<button type="button" class="d-tok mono" data-dtok="${tok}" data-tip="${esc(name + ', zum Beispiel ' + ex)}">${tok}</button>`).join('') + '</div>' +
    `<div class="d-prevrow"><span class="fld-l">Vorschau</span><span id="d-prev" class="d-prev">${esc(preview(d.format))}</span></div>` +
    '<div class="fld-help">Zeichen wie _ - . und Leerzeichen werden übernommen. Text, der kein Platzhalter sein soll, steht in \'Hochkommas\'.</div></div>';
  if (!ren) {
    out += `<div class="fld"><span class="fld-l">Auslösen</span><div>${modeSeg(d.mode)}</div>` +
      '<div class="fld-help">Sofort: ersetzt gleich beim Tippen. Bestätigung: erst nach Leertaste, Enter oder Tab.</div></div>';
  }
  out += '<div class="fld"><span class="fld-l">Optionen</span>' + sw('ask', d.ask, 'Vorher nach dem Datum fragen', '(Fenster mit Jahr, Monat, Tag)');
  if (ren) {
    out += sw('enter', d.enter, 'Mit Enter bestätigen', '(sonst bleibt der Name zum Weiterbearbeiten offen)') +
      sw('outside', d.outside, 'Außerhalb des Explorers das Datum einfügen', '');
  }
  out += sw('localOnly', d.localOnly, 'Geheim', '(bleibt nur auf diesem PC, wird nie an den Server gesendet)') + '</div>' +
    `<div class="fld"><label class="fld-l" for="d-pc">Gilt für</label>${pcSelect('id="d-pc"', d.pcId)}</div>` +
    `<div class="dlg-foot"><button type="button" id="d-remove" class="btn danger"${existing ? '' : ' hidden'}>Entfernen</button>` +
    '<span class="grow"></span><button type="button" id="d-cancel" class="btn" data-sc="Esc">Abbrechen</button>' +
    '<button type="button" id="d-save" class="btn primary" data-sc="Strg + S">Speichern</button></div>';
  return out;
}

export function dOpen(kind, rec) {
  dDraft = dDraftOf(kind === 'ren' ? 'ren' : 'str', rec);
  const str = dDraft.kind === 'str';
  $id('d-h').textContent = str ? (rec ? 'Datum-Shortcut bearbeiten' : 'Neuer Datum-Shortcut') : (rec ? 'Umbenennen bearbeiten' : 'Neuer Umbenennen-Shortcut');
  $id('d-body').innerHTML = body(dDraft, !!rec);
  // The box outlives its dialogs; a new one starts at its top.
  $id('d-body').closest('.dlg').scrollTop = 0;
  showOverlay('dov');
  $id(str ? 'd-trig' : 'd-fn').focus();
}

export function dClose() {
  cancelCapture();
  dDraft = null;
  $id('dov').hidden = true;
  $id('d-body').innerHTML = '';
}

function done(text) {
  dClose();
  render();
  toastSaved(text);
}

export function dSave() {
  const d = dDraft;
  if (!d) return;
  const r = dCheck(state.data, d, now());
  if (r.error) { toast(r.error); return; }
  const rec = dStore(state.data, d, r.values, uuid);
  saveData();
  done(savedNotice('Gespeichert', d.id, rec));
}

export function dRemove() {
  const d = dDraft;
  if (!d || !d.id) return;
  const rec = liveById(d.kind === 'str' ? state.data.dateStrings : state.data.hotkeys, d.id);
  if (!rec) { done(GONE_ALREADY); return; }
  markDeleted(rec, now());
  saveData();
  done('Entfernt');
}

// What depends on the format and the function, updated in place.
function dSync() {
  const d = dDraft;
  if (!d) return;
  const prev = $id('d-prev');
  if (prev) prev.textContent = preview(d.format);
  const help = $id('d-fnhelp');
  if (help) help.textContent = fnHelp(d);
}

function insertToken(tok) {
  const f = $id('d-fmt');
  if (!f || !dDraft) return;
  const a = f.selectionStart ?? f.value.length, b = f.selectionEnd ?? a;
  f.value = f.value.slice(0, a) + tok + f.value.slice(b);
  f.focus();
  f.setSelectionRange(a + tok.length, a + tok.length);
  dDraft.format = f.value;
  dSync();
}

function captureInto(btn) {
  captureKeys(btn, keys => {
    const d = dDraft;
    if (!d) return;
    if (keys) {
      const taken = hkTaken(state.data, keys, d.id, d.pcId);
      if (taken) toast('Bereits vergeben: ' + hkName(taken)); else d.keys = keys;
    }
    btn.textContent = keysLabel(d.keys);
    btn.classList.toggle('unset', !d.keys);
  });
}

export function dialogKeys(e) {
  if (e.defaultPrevented || capturing()) return;
  if (e.key === 'Escape') {
    e.preventDefault();
    const list = $id('d-fmtlist');
    if (list && !list.hidden) { fmtListToggle(false); $id('d-fmt').focus(); } else dClose();
  } else if (isCtrl(e) && (e.key || '').toLowerCase() === 's') {
    e.preventDefault();
    dSave();
  }
}

export function dialogListeners(on) {
  on('input', '#d-body input[type=text][data-d]', el => {
    if (!dDraft) return;
    dDraft[el.getAttribute('data-d')] = el.value;
    dSync();
  });
  on('change', '#d-body input[type=checkbox][data-d]', el => { if (dDraft) dDraft[el.getAttribute('data-d')] = el.checked; });
  on('change', '#d-fn', el => { if (dDraft) { dDraft.fn = el.value; dSync(); } });
  on('change', '#d-pc', el => { if (dDraft) { dDraft.pcId = el.value; pcSync(el); } });
  on('click', '#d-mode', el => {
    if (!dDraft) return;
    dDraft.mode = dDraft.mode === 'confirm' ? 'instant' : 'confirm';
    el.outerHTML = modeSeg(dDraft.mode);
  });
  on('click', '#d-keys', el => captureInto(el));
  on('click', '[data-dtok]', el => insertToken(el.getAttribute('data-dtok')));
  on('click', '#d-fmtdrop', () => fmtListToggle());
  on('click', '[data-dfmt]', el => {
    if (!dDraft) return;
    const f = $id('d-fmt');
    dDraft.format = f.value = el.getAttribute('data-dfmt');
    fmtListToggle(false);
    dSync();
    f.focus();
  });
  on('click', '#d-save', () => dSave());
  on('click', '#d-cancel', () => dClose());
  on('click', '#d-remove', () => dRemove());
  on('click', '#dov', (el, e) => {
    if (e.target === el) return;
    const list = $id('d-fmtlist');
    if (list && !list.hidden && !e.target.closest('.d-fmtbox')) fmtListToggle(false);
  });
}
