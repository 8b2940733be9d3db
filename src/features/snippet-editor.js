// The snippet editor: its form over working copies, saving, cancelling,
// deleting with undo, new snippets, and the placeholders in the text.
import { liveCats, liveKeys, errText, editTarget, savedNotice, markDeleted, GONE_ALREADY } from '../rules/base.js';
import { keysLabel } from '../rules/hotkeys.js';
import {
  PH, PH_ACTIONS, catIndex, formOf, winOf, formDirty, applyForm, newSnippetRecord, triggerCheck,
  togglePh, dedupeCursor, phTip, modeOf,
} from '../rules/snippets.js';
import { triggerTaken } from '../rules/shortcuts.js';
import { keptAlong } from '../transfer/sync-index.js';
import { esc, ic, $id, textArea } from '../frame/markup.js';
import { pcSelect } from '../frame/pc.js';
import { io } from '../frame/io.js';
import { hook, hasHook } from '../frame/register.js';
import { state } from '../frame/state.js';
import { saveData, toastSaved } from '../frame/store.js';
import { render, go } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { now, uuid } from '../frame/time.js';
import { holding } from '../frame/hold.js';
import { snip, liveSnippet, snippetById, draft, discardDraft, dropCopies, editorOpen, formHolds, goneForm } from './snippet-state.js';
import { modeBtn } from './snippet-list.js';
import { winBlock, counts } from './snippet-windows.js';

export const NO_CRYPTO = 'Verschlüsselung ist in dieser Version noch nicht verfügbar';
const ENC_HELP = 'Für Passwörter. Der Text wird verschlüsselt gespeichert, gesichert und synchronisiert und nur beim Einfügen entschlüsselt. Ohne Master-Passwort und Wiederherstellungsschlüssel ist er nicht lesbar.';

function sw(id, on, label, help) {
  return `<label class="sw-cell"><span class="switch"><input type="checkbox" id="${id}"${on ? ' checked' : ''}><span></span></span>` +
    `<span>${esc(label)}</span></label>${help ? `<div class="fld-help">${esc(help)}</div>` : ''}`;
}

// The live shortcut that sets a placeholder, if any.
function phShortcut(action) { return liveKeys(state.data).find(h => h.action === action && h.keys) || null; }

function phAttrs(action) {
  const h = phShortcut(action);
  const hint = h ? keysLabel(h.keys) + (h.enabled === false ? ' (aus)' : '') : '';
  return { tip: phTip(action, !!h), hint };
}

function phButtons() {
  return PH_ACTIONS.map(a => {
    const { tip, hint } = phAttrs(a);
    return `<button type="button" class="ph-btn" data-ph="${esc(PH[a].text)}" data-ph-action="${a}" data-tip="${esc(tip)}"` +
      `${hint ? ` data-sc="${esc(hint)}"` : ''}>${esc(PH[a].text)}</button>`;
  }).join('');
}

// After the shortcut dialog: tooltips and hints in place, the text untouched.
export function placeholderButtons() {
  for (const el of document.querySelectorAll('[data-ph-action]')) {
    const { tip, hint } = phAttrs(el.getAttribute('data-ph-action'));
    el.setAttribute('data-tip', tip);
    if (hint) el.setAttribute('data-sc', hint); else el.removeAttribute('data-sc');
  }
}

// A category deleted while the editor holds it leaves the working copy
// without one, as the list shows the snippet: never a gone id to store.
// One joined into another of its name stands for the kept one, as the
// snippets filed under it do.
function dropGoneCat(f) {
  const cats = catIndex(state.data);
  if (!f.cat || cats.has(f.cat)) return;
  const kept = keptAlong(new Map((state.data.categories || []).map(c => [c && c.id, c])), f.cat);
  f.cat = kept && cats.has(kept.id) ? kept.id : '';
}

// Makes the working copies when the editor draws another snippet than it holds.
function copiesFor(s) {
  const fresh = !snip.ed || snip.ed.id !== s.id;
  if (fresh) snip.ed = formOf(s, catIndex(state.data));
  dropGoneCat(snip.ed);
  if (!snip.eWin || snip.eWin.id !== s.id) snip.eWin = winOf(s);
  const r = snip.edReveal;
  if (snip.ed.locked && r && r.id === s.id) { snip.ed.locked = false; snip.ed.text = r.text; }
  if (fresh) snip.edBase = formText();
  return snip.ed;
}

const formText = () => JSON.stringify([snip.ed, snip.eWin]);

// A merge deleted the snippet in the editor. Input the user made, or is
// making, keeps its form open with a notice; saving makes it a new snippet.
// An untouched form closes with its record.
export const goneEditing = trigger => `Der Baustein „${trigger}“ wurde inzwischen anderswo gelöscht. „Speichern“ legt ihn mit deinen Änderungen neu an.`;
export function editorAfterMerge() {
  if (!state.sel || liveSnippet(state.sel)) return;
  const a = document.activeElement;
  const typing = !!(a && a.closest && a.closest('.ed'));
  if (goneForm() && (typing || formText() !== snip.edBase)) {
    // Said once: later passes change nothing about it.
    if (!snip.goneTold) toast(goneEditing(snip.ed.trigger));
    snip.goneTold = true;
    return;
  }
  closeEditor();
}

function rowsFor(text) { return Math.min(16, Math.max(3, String(text).split('\n').length + 1)); }

export function editorMarkup() {
  const s = liveSnippet(state.sel) || (goneForm() ? { id: state.sel } : null);
  if (!s) return '<p class="ed-none">Wähle links einen Baustein oder lege einen neuen an.</p>';
  const f = copiesFor(s);
  const text = f.locked
    ? `<textarea id="e-text" rows="3" disabled placeholder="••••••• verschlüsselt"></textarea>` +
      `<div><button type="button" id="e-reveal" class="btn" data-tip="Entschlüsselt den Text zum Lesen und Ändern">${ic('lock')}Anzeigen / ändern</button></div>`
    : textArea(`id="e-text" rows="${rowsFor(f.text)}" spellcheck="false"`, f.text);
  const enc = io.bridge
    ? `<div class="fld"><span class="fld-l">Verschlüsselt</span>${sw('e-enc', f.enc, 'Text verschlüsseln', ENC_HELP)}` +
      `<div id="e-askrow"${f.enc ? '' : ' hidden'}>${sw('e-ask', f.ask, 'Immer nach dem Master-Passwort fragen', 'Auch wenn dieser PC sonst entsperrt bleibt.')}</div></div>` +
      `<div class="fld"><span class="fld-l">Geheim</span>${sw('e-local', f.local, 'Nur auf diesem PC', 'Bleibt nur auf diesem PC. Wird nie an den Server gesendet und dort entfernt, falls schon vorhanden.')}</div>`
    : '';
  return `<div class="ed" data-edid="${esc(s.id)}">` +
    `<div class="fld"><label class="fld-l" for="e-trig">Shortcut</label>` +
    `<input id="e-trig" type="text" class="mono" value="${esc(f.trigger)}" spellcheck="false" autocomplete="off">` +
    `<div class="fld-help">Diesen Shortcut tippst du, um den Text einzufügen.</div></div>` +
    `<div class="fld"><label class="fld-l" for="e-text">Text</label>${text}` +
    `<div class="ph-row">${phButtons()}</div>` +
    `<div class="fld-help">Rechtsklick auf einen Platzhalter legt einen Shortcut dafür fest.</div></div>` +
    `<div class="fld"><span class="fld-l">Auslösen</span><div>${modeBtn(f.mode, 'id="e-mode"')}</div>` +
    `<div class="fld-help">Sofort: ersetzt gleich beim Tippen. Bestätigung: erst nach Leertaste, Enter oder Tab.</div></div>` +
    `<div class="fld"><label class="fld-l" for="e-cat">Kategorie</label><select id="e-cat">${catOptions(f.cat)}</select></div>` +
    `<div class="fld" id="e-win">${winBlock(f.cat)}</div>` +
    `<div class="fld"><label class="fld-l" for="e-pc">Gilt für</label>${pcSelect('id="e-pc"', f.pc)}` +
    `<div class="fld-help">„Alle PCs“ oder nur ein bestimmter PC. Der Eintrag wird trotzdem mit deinem Konto gesichert.</div></div>` +
    enc +
    `<div class="ed-foot"><button type="button" id="del" class="btn danger" data-tip="Baustein löschen">${ic('trash')}Löschen</button>` +
    `<span class="grow"></span><button type="button" id="cancel" class="btn" data-tip="Änderungen verwerfen" data-sc="Esc">Abbrechen</button>` +
    `<button type="button" id="save" class="btn primary" data-sc="Strg + S">Speichern</button></div></div>`;
}

function catOptions(chosen) {
  return `<option value="">Ohne Kategorie</option>` +
    liveCats(state.data).map(c => `<option value="${esc(c.id)}"${c.id === chosen ? ' selected' : ''}>${esc(c.name)}</option>`).join('');
}

// The categories changed under the open editor: its choice follows without
// a redraw, so that unsaved input stays.
export function editorCats() {
  const f = snip.ed;
  const sel = $id('e-cat');
  if (!f || !sel) return;
  dropGoneCat(f);
  sel.innerHTML = catOptions(f.cat);
  redrawWin();
}

export function redrawWin() {
  const el = $id('e-win');
  if (el && snip.ed) el.innerHTML = winBlock(snip.ed.cat);
}

// ---- new, save, cancel, delete, undo ------------------------------------------------

function selectTrigger() {
  const t = $id('e-trig');
  if (t) { t.focus(); t.select(); }
}

export function newSnippet(text = '') {
  if (state.cur !== 'text') go('text');
  discardDraft();
  dropCopies();
  const rec = newSnippetRecord(state.data, { text, filter: state.filter, id: uuid(), nowIso: now() });
  state.data.snippets.push(rec);
  state.sel = rec.id;
  state.filter = 'Alle';
  render();
  selectTrigger();
}

export function isDirty() {
  if (goneForm()) return true;
  const s = liveSnippet(state.sel);
  if (!s || !snip.ed || snip.ed.id !== s.id) return false;
  const r = snip.edReveal && snip.edReveal.id === s.id ? snip.edReveal.text : null;
  return formDirty(s, snip.ed, snip.eWin, catIndex(state.data), r);
}

function closeEditor() {
  dropCopies();
  state.sel = null;
}

// Seals the text when encryption is wanted for a text that is not locked:
// {sealed} (null: keep the stored one), or {stop} after its notice or a cancel.
async function sealFor(s, f) {
  if (!f.enc || f.locked) return { sealed: null };
  if (!hasHook('ensureCrypto')) { toast(NO_CRYPTO); return { stop: true }; }
  const who = { ...s, askAlways: f.ask };
  // The first setup saves the document; a draft's text (the engine's marked
  // text) must not reach the disk in the clear. The form holds it.
  if (s.draft) s.text = '';
  try {
    if (!(await hook('ensureCrypto', who))) return { stop: true };
    // A failed seal must lock again too, or "always" would leave the key open.
    try {
      return { sealed: await io.call('crypto_encrypt', { text: f.text }) };
    } finally {
      hook('cryptoClose', who);
    }
  } catch (e) {
    toast('Verschlüsseln fehlgeschlagen: ' + errText(e));
    return { stop: true };
  }
}

export const SEALED_GONE = 'Nicht gespeichert: Der Baustein war inzwischen anderswo gelöscht worden, und sein verschlüsselter Text ist nicht mehr vorhanden.';

// An engine action that comes while the password is asked or the text is
// sealed waits: the save stores the snippet it was started for. A merge may
// delete the snippet while its form stays on the screen: the edit is then
// kept as a new snippet (one rule with every dialog).
export function saveSnippet() { return holding(saveNow); }

async function saveNow() {
  const f = snip.ed;
  if (!formHolds(f)) return;
  const win = snip.eWin;
  const chk = triggerCheck(state.data, f.trigger, f.id, f.pc);
  if (chk.error) { toast(chk.error); return; }
  const seal = await sealFor(liveSnippet(f.id) || { id: f.id }, f);
  if (seal.stop) return;
  // A merge during the wait replaces the records: write into the current one,
  // and check its trigger against what the merge brought.
  if (snip.ed !== f || !formHolds(f)) return;
  const again = triggerCheck(state.data, f.trigger, f.id, f.pc);
  if (again.error) { toast(again.error); return; }
  // A text left sealed lives only in the stored record.
  const old = snippetById(f.id);
  const sealed = seal.sealed || (f.enc && !liveSnippet(f.id) ? old && old.enc : null);
  if (f.enc && f.locked && !liveSnippet(f.id) && !sealed) { toast(SEALED_GONE); return; }
  dropGoneCat(f);
  const cur = editTarget(state.data.snippets, f.id, () => ({ id: uuid(), enabled: true, deletedAt: null }));
  applyForm(state.data, cur, { trigger: again.trigger, form: f, win, sealed, counts, nowIso: now() });
  closeEditor();
  saveData();
  render();
  toastSaved(savedNotice('Gespeichert', f.id, cur));
}

export function cancelEdit() {
  if (goneForm()) {
    closeEditor();
    render();
    toast('Änderungen verworfen');
    return;
  }
  const s = liveSnippet(state.sel);
  if (!s) return;
  const wasDraft = s.id === draft();
  const changed = isDirty();
  closeEditor();
  discardDraft();
  render();
  if (wasDraft) toast('Verworfen');
  else if (changed) toast('Änderungen verworfen');
}

export function deleteSnippet() {
  if (goneForm()) {
    closeEditor();
    render();
    toast(GONE_ALREADY);
    return;
  }
  const s = liveSnippet(state.sel);
  if (!s) return;
  closeEditor();
  if (s.id === draft()) {
    discardDraft();
    saveData();
    render();
    toastSaved('Verworfen');
    return;
  }
  markDeleted(s, now());
  snip.lastDeleted = s.id;
  saveData();
  render();
  toastSaved('Gelöscht', undoDelete);
}

export function undoDelete() {
  const s = snippetById(snip.lastDeleted);
  if (!s || !s.deletedAt) return;
  if (triggerTaken(state.data, s.trigger, s.id, s.pcId)) {
    toast('Shortcut inzwischen vergeben – nicht wiederherstellbar');
    return;
  }
  s.deletedAt = null;
  delete s.editedAt;
  s.updatedAt = now();
  snip.lastDeleted = null;
  if (state.cur !== 'text') go('text');
  discardDraft();
  dropCopies();
  state.sel = s.id;
  saveData();
  render();
  toastSaved('Wiederhergestellt');
}

// A click on a row: another row's draft goes, the row's snippet opens.
export function selectRow(id) {
  const d = draft();
  if (d && d !== id) discardDraft();
  if (id !== state.sel) dropCopies(id);
  state.sel = id;
  render();
}

// ---- placeholders ------------------------------------------------------------------

function setText(area, text, caret) {
  area.value = text;
  area.setSelectionRange(caret, caret);
  if (snip.ed) snip.ed.text = text;
  grow(area);
}

export function insertPh(mark) {
  const area = $id('e-text');
  if (!area || area.disabled) return;
  const action = PH_ACTIONS.find(a => PH[a].text === mark);
  area.focus();
  const r = togglePh(area.value, area.selectionStart, area.selectionEnd, mark);
  setText(area, r.text, r.caret);
  toast(PH[action].name + (r.removed ? ' entfernt' : ' gesetzt'));
}

// One cursor mark after every input in the text.
export function textInput(area) {
  const r = dedupeCursor(area.value, area.selectionStart);
  if (r.changed) {
    setText(area, r.text, r.caret);
    toast('Cursor-Marker verschoben');
  } else {
    if (snip.ed) snip.ed.text = area.value;
    grow(area);
  }
}

// The text area grows with its content; a size the user dragged stays.
function grow(area) {
  if (area.scrollHeight > area.clientHeight) area.style.height = area.scrollHeight + 2 + 'px';
}

// A placeholder shortcut pressed while the editor is open.
export function phKey(combo) {
  if (!combo || !editorOpen()) return false;
  const want = combo.toLowerCase();
  const h = liveKeys(state.data).find(x => PH_ACTIONS.includes(x.action) && x.enabled !== false &&
    typeof x.keys === 'string' && x.keys.toLowerCase() === want);
  if (!h) return false;
  insertPh(PH[h.action].text);
  return true;
}

// ---- the form's switches --------------------------------------------------------------

export function modeClicked(btn) {
  if (!snip.ed) return;
  snip.ed.mode = snip.ed.mode === 'instant' ? 'confirm' : 'instant';
  btn.outerHTML = modeBtn(snip.ed.mode, 'id="e-mode"');
  const again = $id('e-mode');
  if (again) again.focus();
}

// A row's toggle changed the stored mode: the editor's toggle follows.
export function editorModeFollows(s) {
  if (!snip.ed || snip.ed.id !== s.id) return;
  snip.ed.mode = modeOf(s);
  const btn = $id('e-mode');
  if (btn) btn.outerHTML = modeBtn(snip.ed.mode, 'id="e-mode"');
}

function reveal() { return holding(revealNow); }

async function revealNow() {
  const s = liveSnippet(state.sel);
  if (!s || !s.encrypted || !snip.ed || !snip.ed.locked) return true;
  if (!hasHook('revealSnippet')) { toast(NO_CRYPTO); return false; }
  const text = await hook('revealSnippet', s);
  if (typeof text !== 'string' || state.sel !== s.id || !snip.ed || snip.ed.id !== s.id) return false;
  snip.edReveal = { id: s.id, text };
  snip.ed.locked = false;
  snip.ed.text = text;
  const area = $id('e-text');
  if (area) {
    area.disabled = false;
    area.removeAttribute('placeholder');
    area.value = text;
    grow(area);
  }
  const btn = $id('e-reveal');
  if (btn) btn.parentElement.remove();
  return true;
}
export function revealClicked() { reveal(); }

export async function encChanged(el) {
  const f = snip.ed;
  if (!f) return;
  const want = el.checked;
  if (want && !hasHook('ensureCrypto')) {
    el.checked = false;
    toast(NO_CRYPTO);
    return;
  }
  // Turning it off needs the text: a locked one is revealed first.
  if (!want && f.locked && !(await reveal())) { el.checked = true; return; }
  f.enc = el.checked;
  const row = $id('e-askrow');
  if (row) row.hidden = !f.enc;
}
