// The shortcut dialog: one working copy from opening to closing.
import { isObj, liveKeys, liveById, cpLen, cpSlice, savedNotice, markDeleted, GONE_ALREADY } from '../rules/base.js';
import { keysLabel } from '../rules/hotkeys.js';
import {
  MODULE_ACTIONS, LANGS, GMINS, NAME_MAX, URL_MAX, actIcon, choiceLabel, langName, minsLabel, scopeLine,
  gcfg, hkTaken, hkName, hkCheck, hkStore,
} from '../rules/shortcuts.js';
import { Transfer } from '../transfer.js';
import { esc, ic, $id } from '../frame/markup.js';
import { pcSelect, pcSync } from '../frame/pc.js';
import { captureKeys, cancelCapture, capturing } from '../frame/capture.js';
import { isCtrl } from '../frame/keys.js';
import { hook } from '../frame/register.js';
import { state } from '../frame/state.js';
import { saveData, toastSaved } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { now, uuid } from '../frame/time.js';
import { showOverlay } from '../frame/overlay.js';

export let hkDraft = null;

const KEYS_TIP = 'Klicken und dann die gewünschten Tasten drücken';
const ESC_HELP = 'Esc gilt nur für das von VELQUOR geöffnete Fenster oder den von VELQUOR geöffneten Tab, solange es aktiv ist und noch die Google-Seite zeigt. Sonst arbeitet Esc ganz normal.';

function options(list, chosen) {
  const opts = list.map(([v, label]) => `<option value="${esc(v)}"${String(v) === String(chosen) ? ' selected' : ''}>${esc(label)}</option>`);
  if (!list.some(([v]) => String(v) === String(chosen))) opts.push(`<option value="${esc(chosen)}" selected>${esc(chosen)}</option>`);
  return opts.join('');
}

function sw(id, checked, label, extra = '') {
  return `<label class="sw-cell"><span class="switch"><input type="checkbox" id="${id}"${checked ? ' checked' : ''}><span></span></span>` +
    `<span${extra}>${label}</span></label>`;
}

function body(d, existing) {
  const acts = MODULE_ACTIONS[d.module] || MODULE_ACTIONS.text;
  const actList = (acts.includes(d.action) ? acts : acts.concat([d.action])).map(a => [a, choiceLabel(a)]);
  const p = d.params;
  const mins = GMINS.some(([m]) => m === d.mins) ? GMINS : GMINS.concat([[d.mins, minsLabel(d.mins)]]);
  return `<div class="fld"><label class="fld-l" for="hk-action">Aktion</label>` +
    `<div class="fld-row"><span id="hk-ico" class="hk-ico"></span><select id="hk-action">${options(actList, d.action)}</select></div>` +
    `<div id="hk-scope" class="fld-help"></div></div>` +
    `<div id="hk-web"><div class="fld"><label class="fld-l" for="hk-web-name">Name der Suche</label>` +
    `<input id="hk-web-name" type="text" placeholder="z. B. GitHub" value="${esc(p.name)}"></div>` +
    `<div class="fld"><label class="fld-l" for="hk-web-url">Adresse der Suche</label>` +
    `<input id="hk-web-url" class="mono" type="text" spellcheck="false" placeholder="https://github.com/search?q={text}" value="${esc(p.url)}">` +
    `<div class="fld-help">{text} steht für den markierten Text. Die Adresse muss mit https:// beginnen und darf keine Leerzeichen enthalten.</div></div></div>` +
    `<div id="hk-lang" class="fld"><span class="fld-l">Sprachen</span><div class="fld-row">` +
    `<select id="hk-from" aria-label="Quellsprache">${options(LANGS, p.from)}</select><span aria-hidden="true">→</span>` +
    `<select id="hk-to" aria-label="Zielsprache">${options(LANGS.filter(l => l[0] !== 'auto'), p.to)}</select></div></div>` +
    `<div class="fld"><span class="fld-l">Shortcut</span><div><button type="button" id="hk-keys" class="keybox" data-tip="${esc(KEYS_TIP)}">${esc(keysLabel(d.keys))}</button></div>` +
    `<div class="fld-help">Klicke auf das Feld und drücke den gewünschten Shortcut. Esc bricht nur die Aufnahme ab.</div></div>` +
    `<div class="fld"><label class="fld-l" for="hk-pc">Gilt für</label>${pcSelect('id="hk-pc"', d.pcId)}</div>` +
    `<div class="fld"><span class="fld-l">Geheim</span>${sw('hk-local', d.localOnly, 'Bleibt nur auf diesem PC, wird nie an den Server gesendet.')}</div>` +
    `<div id="hk-win" class="fld"><span class="fld-l">Ergebnis</span>` +
    sw('hk-window', d.window, 'In eigenem Fenster öffnen') +
    sw('hk-sized', d.window && d.sized, 'Fenstergröße festlegen <span class="muted">(sonst Vollbild)</span>') +
    `<div class="fld-row hk-size"><input id="hk-w" type="number" min="400" max="4000" step="10" value="${esc(d.w)}" aria-label="Breite"><span>×</span>` +
    `<input id="hk-ht" type="number" min="400" max="4000" step="10" value="${esc(d.h)}" aria-label="Höhe"><span class="muted">Pixel (Breite × Höhe)</span></div>` +
    sw('hk-esc', d.esc, '', ' id="hk-esc-l"') +
    `<div class="fld-row"><label for="hk-mins">Nur innerhalb von</label><select id="hk-mins">${options(mins, d.mins)}</select></div>` +
    `<div class="fld-help">${esc(ESC_HELP)}</div></div>` +
    `<div class="dlg-foot"><button type="button" id="hk-remove" class="btn danger"${existing ? '' : ' hidden'} data-tip="Diesen Shortcut entfernen">Entfernen</button>` +
    `<span class="grow"></span><button type="button" id="hk-cancel" class="btn" data-sc="Esc">Abbrechen</button>` +
    `<button type="button" id="hk-save" class="btn primary" data-sc="Strg + S">Speichern</button></div>`;
}

// Shows the parts of the dialog that the working copy calls for.
function hkSync() {
  const d = hkDraft;
  if (!d) return;
  $id('hk-ico').innerHTML = ic(actIcon(d.action));
  $id('hk-scope').textContent = scopeLine(d.action);
  $id('hk-web').hidden = d.action !== 'websearch';
  $id('hk-lang').hidden = d.action !== 'gtranslate';
  $id('hk-win').hidden = d.module !== 'google' || d.action === 'websearch';
  $id('hk-window').checked = d.window;
  const sized = $id('hk-sized');
  sized.checked = d.window && d.sized;
  sized.disabled = !d.window;
  $id('hk-w').disabled = $id('hk-ht').disabled = !(d.window && d.sized);
  $id('hk-esc').checked = d.esc;
  $id('hk-mins').disabled = !d.esc;
  $id('hk-esc-l').textContent = d.window ? 'Esc schließt dieses Fenster' : 'Esc schließt den neuen Tab';
}

export function hkOpen(action = 'add', h = null, module = state.cur === 'google' ? 'google' : 'text') {
  if (h) module = Transfer.hkModule(h);
  const p = h && isObj(h.params) ? h.params : {};
  const c = gcfg(h || { action });
  hkDraft = {
    id: h ? h.id : null, module, action: h ? h.action : action, keys: h ? String(h.keys || '') : '',
    localOnly: !!(h && h.localOnly), pcId: h && h.pcId ? h.pcId : '',
    params: { from: p.from || 'de', to: p.to || 'en', name: String(p.name || ''), url: String(p.url || '') },
    window: c.window, sized: c.sized, w: c.w, h: c.h, esc: c.esc, mins: c.mins,
  };
  const kind = module === 'google' ? 'Google-Shortcut' : 'Shortcut';
  $id('hk-h').textContent = h ? kind + ' bearbeiten' : 'Neuer ' + kind;
  $id('hk-body').innerHTML = body(hkDraft, !!h);
  hkSync();
  showOverlay('hkov');
  $id('hk-action').focus();
}

export function addHotkey() { hkOpen(state.cur === 'google' ? 'gsearch' : 'add'); }

export function editHotkeyFor(action) {
  const h = liveKeys(state.data).find(x => x.action === action);
  if (h) hkOpen(h.action, h); else hkOpen(action, null, 'text');
}

export function hkClose() {
  cancelCapture();
  hkDraft = null;
  $id('hkov').hidden = true;
  $id('hk-body').innerHTML = '';
}

function afterChange(text) {
  hkClose();
  if (state.cur === 'keys' || state.cur === 'google') render();
  else hook('placeholderButtons');
  toastSaved(text);
}

export function hkSave() {
  const d = hkDraft;
  if (!d) return;
  const r = hkCheck(state.data, d, $id('hk-w').value, $id('hk-ht').value, now());
  if (r.error) { toast(r.error); return; }
  const rec = hkStore(state.data, d, r.values, uuid);
  saveData();
  afterChange(savedNotice('Shortcut gespeichert', d.id, rec));
}

export function hkRemove() {
  if (!hkDraft || !hkDraft.id) return;
  const h = liveById(state.data.hotkeys, hkDraft.id);
  if (!h) { afterChange(GONE_ALREADY); return; }
  markDeleted(h, now());
  saveData();
  afterChange('Shortcut entfernt');
}

function capture(btn) {
  captureKeys(btn, keys => {
    const d = hkDraft;
    if (!d) return;
    if (keys) {
      const taken = hkTaken(state.data, keys, d.id, d.pcId);
      if (taken) toast('Bereits vergeben: ' + hkName(taken)); else d.keys = keys;
    }
    btn.textContent = keysLabel(d.keys);
  });
}

// Keeps a typed value within the backend's length, counted in code points.
function limited(el, max) {
  if (cpLen(el.value) > max) el.value = cpSlice(el.value, max);
  return el.value;
}

function setFlag(key) {
  return el => { if (hkDraft) { hkDraft[key] = el.checked; hkSync(); } };
}

export function dialogKeys(e) {
  if (e.defaultPrevented || capturing()) return;
  if (e.key === 'Escape') { e.preventDefault(); hkClose(); }
  else if (isCtrl(e) && (e.key || '').toLowerCase() === 's') { e.preventDefault(); hkSave(); }
}

export function dialogListeners(on) {
  on('change', '#hk-action', el => {
    const d = hkDraft;
    if (!d) return;
    d.action = el.value;
    if (!d.id) d.window = d.esc = d.action === 'gtranslate';
    hkSync();
  });
  on('change', '#hk-from', el => { if (hkDraft) hkDraft.params.from = el.value; });
  on('change', '#hk-to', el => { if (hkDraft) hkDraft.params.to = el.value; });
  on('change', '#hk-pc', el => { if (hkDraft) { hkDraft.pcId = el.value; pcSync(el); } });
  on('change', '#hk-local', setFlag('localOnly'));
  on('change', '#hk-window', setFlag('window'));
  on('change', '#hk-sized', setFlag('sized'));
  on('change', '#hk-esc', setFlag('esc'));
  on('change', '#hk-mins', el => { if (hkDraft) hkDraft.mins = Number.parseInt(el.value, 10) || 0; });
  on('input', '#hk-web-name', el => { if (hkDraft) hkDraft.params.name = limited(el, NAME_MAX); });
  on('input', '#hk-web-url', el => { if (hkDraft) hkDraft.params.url = limited(el, URL_MAX); });
  on('click', '#hk-keys', el => capture(el));
  on('click', '#hk-save', () => hkSave());
  on('click', '#hk-cancel', () => hkClose());
  on('click', '#hk-remove', () => hkRemove());
  // A click on the dimmed area beside the dialog closes it.
}
