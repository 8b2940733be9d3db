// Export and import in the general dialog, the import's undo, and the
// comparison dialog's sync mode for the first sign-in.
import { errText, isObj } from '../rules/base.js';
import { dropDrafts } from '../rules/model.js';
import {
  modCount, exportName, xDescribe, startChoice, chooseAll, chooseNew, chooseNone, importCounts, importIntro,
  newerNote, keepCrypto, fmtWhen,
} from '../rules/exchange.js';
import { sameItems, carryChoices } from '../rules/recompare.js';
import { takeCrypto } from '../rules/crypto-account.js';
import { Transfer } from '../transfer.js';
import { esc, $id } from '../frame/markup.js';
import { state } from '../frame/state.js';
import { io } from '../frame/io.js';
import { saveData, toastSaved, refuseUnloaded } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { setTheme } from '../frame/theme.js';
import { now, uuid } from '../frame/time.js';
import { hook } from '../frame/register.js';
import { xs, xSet, xShow, xRender, xClose, xMode } from './xov.js';
import { fileCrypto, withoutCrypto, otherCrypto, sealImport, leftNotes } from './import-crypto.js';

export { modCount, xDescribe };

// The document's text from just before the last import; memory only.
export let importUndo = null;
// The import whose step runs now: the dialog's, or a first sign-in's taken
// without it (which never enters the dialog).
export let stepping = null;

const BADGE = { new: ['Neu', ''], diff: ['Unterschiedlich', ' warn'], clash: ['Shortcut vergeben', ' warn'] };
const BULK_TIP = 'Alles aus der Datei übernehmen; bei Unterschieden wird ersetzt (soweit möglich)';
const RES = [['skip', 'Überspringen'], ['replace', 'Ersetzen'], ['both', 'Beide behalten']];

function wide(on) { $id('xov').firstElementChild.classList.toggle('wide', on); }

// --- export ---

export function xExportOpen() {
  const mods = new Set(Transfer.MODULES.map(m => m.id).filter(id => modCount(state.data, id) > 0));
  if (!xSet({ mode: 'export', mods, settings: true })) return;
  wide(false);
  xShow('Shortcuts exportieren', 'Exportieren …');
}

function checkRow(attrs, checked, label, extra = '', disabled = false) {
  return `<label class="x-check${disabled ? ' off' : ''}"><input type="checkbox" ${attrs}${checked ? ' checked' : ''}${disabled ? ' disabled' : ''}>` +
    `<span>${label}${extra}</span></label>`;
}

function renderExport() {
  const mods = Transfer.MODULES.map(m => {
    const n = modCount(state.data, m.id);
    return checkRow(`data-xmod="${esc(m.id)}"`, n > 0 && xs.mods.has(m.id), esc(m.label) + ` <span class="muted">(${n})</span>`, '', n === 0);
  }).join('');
  $id('x-body').innerHTML = '<p class="x-intro">Die Datei enthält keine Kontodaten und keine gelöschten Einträge.</p>' +
    `<div class="x-checks">${mods}${checkRow('id="x-settings"', xs.settings, 'Einstellungen',
      ' <span class="x-note">Design, Tooltips, Reihenfolge der Module, Ausnahmen</span>')}</div>`;
  $id('x-go').disabled = xs.mods.size === 0 && !xs.settings;
}

export async function xExportGo() {
  const mine = xs;
  if (mine.mods.size === 0 && !mine.settings) {
    toast('Bitte etwas zum Exportieren auswählen');
    return;
  }
  const at = now();
  const file = Transfer.exportData(state.data, { modules: [...mine.mods], settings: mine.settings }, at);
  try {
    const where = await io.call('export_save', { content: JSON.stringify(file, null, 2), name: exportName(at) });
    if (where == null) return;
    if (xs === mine) xClose();
    toast('Gespeichert: ' + where);
  } catch (e) {
    toast('Export fehlgeschlagen: ' + errText(e));
  }
}

// --- import ---

// A document that could not be loaded takes no import: its backup would
// copy the damaged file over a good one, and nothing could be stored.
export async function xImportPick() {
  if (refuseUnloaded()) return;
  try {
    const text = await io.call('import_pick', {});
    if (text != null) xImportOpen(text);
  } catch (e) {
    toast(errText(e));
  }
}

export async function xImportBackup(name) {
  if (refuseUnloaded()) return;
  try {
    xImportOpen(await io.call('read_backup', { name }));
  } catch (e) {
    toast(errText(e));
  }
}

const compareWith = (file, sync) => Transfer.compare(state.data, file.data, xDescribe, { exact: !!sync });

function importState(file, sync) {
  const items = compareWith(file, sync);
  return { mode: 'import', file, items, choice: startChoice(items, !!sync), policy: 'ask', disabled: false, sync, shown: true };
}

export function xImportOpen(text) {
  const parsed = Transfer.parseImport(String(text == null ? '' : text));
  if (parsed.error) {
    toast(parsed.error);
    return false;
  }
  const next = importState(withoutCrypto(parsed.file, state.data.settings), null);
  next.crypto = fileCrypto(parsed.file);
  if (!next.items.length) {
    toast('Die Datei enthält keine Shortcuts');
    return false;
  }
  if (!xSet(next)) return false;
  showImport(next);
  return true;
}

function showImport(s) {
  wide(true);
  if (s.sync) xShow('Mit deinem Konto abgleichen', 'Abgleichen');
  else xShow('Shortcuts importieren', 'Übernehmen');
}

// The first sign-in: the account's data state as the incoming side. `sync`:
// {email, onApplied(result) before the save, onDone() after the notice}.
// With `show` false the choices as they start are taken at once.
export function xImportSync(incoming, sync, show = true) {
  const next = importState({ exportedAt: '', data: incoming }, sync);
  // Taken at once, the step leaves the dialog to whatever the user has open.
  if (!show) return importGo({ ...next, shown: false });
  if (!xSet(next)) return Promise.resolve(false);
  showImport(next);
  return Promise.resolve(true);
}

function applyOpts(s, sync) {
  return { policy: s.policy, disabled: s.disabled, incoming: s.file.data, now, uuid, sync };
}

// The number of entries the current choices would add or replace.
export function xPlan() {
  const r = Transfer.apply(state.data, xs.items, xs.choice, applyOpts(xs, false));
  return r.summary.added + r.summary.replaced;
}

export function xRow(it) {
  const c = xs.choice[it.id];
  const badge = it.kind === 'settings' ? ['Einstellungen', ''] : BADGE[it.one ? 'diff' : it.status] || ['', ''];
  const local = it.local && it.kind !== 'settings' ? `<div class="x-local">Lokal: ${esc(xDescribe(it.kind, it.local))}</div>` : '';
  const head = `<div class="x-label"><b>${esc(it.label)}</b> <span class="x-badge${badge[1]}">${esc(badge[0])}</span>${local}`;
  const box = `<input type="checkbox" data-xtake="${esc(it.id)}"${c.take ? ' checked' : ''} aria-label="${esc(it.label)}">`;
  if (it.status === 'new' || it.kind === 'settings') return `<div class="x-row">${box}${head}</div></div>`;
  if (xs.policy === 'newer') return `<div class="x-row">${box}${head}<div class="x-note">${esc(newerNote(it))}</div></div></div>`;
  const opts = RES.filter(([v]) => !(v === 'replace' && it.noReplace))
    .map(([v, l]) => `<option value="${v}"${c.res === v ? ' selected' : ''}>${l}</option>`).join('');
  return `<div class="x-row">${head}</div><select data-xres="${esc(it.id)}" aria-label="${esc('Umgang mit ' + it.label)}">${opts}</select></div>`;
}

function renderImport() {
  const dlg = $id('xov').firstElementChild;
  const top = dlg.scrollTop;
  const { open, conflicts } = importCounts(xs.items);
  let html = `<p class="x-intro">${esc(importIntro(xs.items, xs.file, !!xs.sync, fmtWhen))}</p>`;
  if (conflicts) {
    const radio = (v, l) => `<label class="x-check"><input type="radio" name="x-policy" value="${v}"${xs.policy === v ? ' checked' : ''}><span>${l}</span></label>`;
    html += '<div class="x-sub">Wenn ein Eintrag schon anders vorhanden ist</div>' +
      radio('ask', 'Jeden Unterschied einzeln bestätigen') + radio('newer', 'Die neuere Änderung gewinnt');
  }
  html += checkRow('id="x-disabled"', xs.disabled, 'Neue Einträge zunächst ausgeschaltet importieren');
  html += `<div class="x-bulk"><button type="button" class="btn" data-xbulk="all" data-tip="${esc(BULK_TIP)}">Alle übernehmen</button>` +
    '<button type="button" class="btn" data-xbulk="new">Alle neuen auswählen</button>' +
    '<button type="button" class="btn" data-xbulk="none">Keine auswählen</button></div>';
  const groups = Transfer.MODULES.map(m => [m.id, m.label]).concat([['settings', 'Einstellungen']]);
  for (const [id, label] of groups) {
    const rows = open.filter(it => it.module === id);
    if (rows.length) html += `<div class="x-group"><h3 class="x-group-h">${esc(label)}</h3>${rows.map(xRow).join('')}</div>`;
  }
  $id('x-body').innerHTML = html;
  const go = $id('x-go');
  if (xs.sync) {
    go.textContent = 'Abgleichen';
    go.disabled = false;
  } else {
    const n = xPlan();
    go.textContent = n > 0 ? `Übernehmen (${n})` : 'Übernehmen';
    go.disabled = n === 0;
  }
  dlg.scrollTop = top;
}

function reloadBackups() { hook('loadBackups'); }

function takeOver(doc) {
  state.data = doc;
  setTheme(state.data.settings.theme || 'system');
  state.sel = null;
}

// A first sign-in's comparison is for the account that asked: once that
// has gone (signed out, deleted, another one), it applies nothing.
function syncGone(mine) {
  if (!mine.sync || !mine.sync.alive || mine.sync.alive()) return false;
  mine.busy = false;
  if (xs === mine) xClose();
  return true;
}

export function xImportGo() { return importGo(xs); }

async function importGo(mine) {
  if (!mine || mine.mode !== 'import' || mine.busy) return false;
  if (refuseUnloaded()) return false;
  if (syncGone(mine)) return false;
  mine.busy = true;
  const sync = !!mine.sync;
  if (dropDrafts(state.data)) state.sel = null;
  // Sealed texts are made to open under this computer's key first; a
  // question about them takes the dialog, and its answer goes on without it.
  const sealed = sync ? { items: mine.items, choice: mine.choice, left: [], crypto: null } : await sealImport(mine, applyOpts(mine, false));
  if (sealed.asked && xs !== mine) mine.shown = false;
  if (mine.shown && xs !== mine) {
    mine.busy = false;
    return false;
  }
  stepping = mine;
  try {
    await io.call('backup_now', { kind: 'vor-import' });
  } catch (e) {
    mine.busy = false;
    if (!syncGone(mine)) toast('Sicherung fehlgeschlagen, Import abgebrochen: ' + errText(e));
    return false;
  } finally {
    if (stepping === mine) stepping = null;
  }
  if (syncGone(mine)) return false;
  // The dialog was closed (or replaced) during the backup: the user took
  // the import back. A step taken without its dialog was nobody's to take back.
  if (mine.shown && xs !== mine) return false;
  // A merge during the question or the backup changed what the dialog
  // showed: it shows the new comparison first, and applies nothing the user
  // did not see. A step nobody saw takes the new comparison as it starts.
  const changed = compareAgain(mine);
  if (changed && (mine.shown || sealed.asked)) {
    mine.busy = false;
    showAgain(mine);
    return false;
  }
  const take = changed ? { items: mine.items, choice: mine.choice } : sealed;
  const before = JSON.stringify(state.data);
  const r = Transfer.apply(state.data, take.items, take.choice, applyOpts(mine, sync));
  const kept = !sync && (keepCrypto(state.data.settings, r.data.settings) || otherCrypto(mine.crypto, state.data.settings));
  // A computer without a key takes the file's with its sealed texts,
  // stamped like a setting the import takes.
  if (sealed.crypto && !isObj(r.data.settings.crypto)) takeCrypto(r.data.settings, { v: sealed.crypto, t: now() });
  takeOver(r.data);
  if (sync) {
    importUndo = null;
    if (mine.sync.onApplied) mine.sync.onApplied(r);
  } else {
    importUndo = before;
  }
  saveData();
  if (xs === mine) xClose();
  render();
  reloadBackups();
  const s = r.summary;
  if (sync) {
    toastSaved(`Abgeglichen: ${s.added} neu, ${s.replaced} ersetzt`);
    if (mine.sync.onDone) mine.sync.onDone();
  } else {
    const more = (kept ? ['Das Master-Passwort dieses PCs bleibt: das aus der Datei wurde nicht übernommen'] : []).concat(leftNotes(sealed.left));
    toastSaved([`Importiert: ${s.added} neu, ${s.replaced} ersetzt, ${s.skipped} übersprungen`, ...more].join('. ') + (more.length ? '.' : ''));
  }
  return true;
}

export function xUndoImport() {
  if (importUndo == null) return;
  dropDrafts(state.data);
  takeOver(JSON.parse(importUndo));
  importUndo = null;
  saveData();
  render();
  toastSaved('Import rückgängig gemacht');
}

// A first sign-in starts afresh: nothing of an earlier import is undone then.
export function clearImportUndo() { importUndo = null; }

// --- the comparison after a merge ---

export const COMPARED_AGAIN = 'Inzwischen kamen Änderungen von einem anderen PC: Der Vergleich ist neu berechnet. Bitte prüfe die Auswahl.';

// Compares the document as it is now; answers whether the items changed.
function compareAgain(s) {
  // A key that came meanwhile makes the file's metadata no choice either.
  if (!s.sync) s.file = withoutCrypto(s.file, state.data.settings);
  const items = compareWith(s.file, s.sync);
  if (sameItems(items, s.items)) return false;
  s.choice = carryChoices(s.items, s.choice, items, startChoice(items, !!s.sync));
  s.items = items;
  return true;
}

// The new comparison in the dialog, which a question may have taken
// meanwhile: back in it when it is free, never over another one. Shown
// again, it is the user's to take back as at first.
function showAgain(mine) {
  if (xs === mine) {
    xRender();
  } else if (xs == null && xSet(mine)) {
    mine.shown = true;
    showImport(mine);
  }
  toast(COMPARED_AGAIN);
}

// A merge changed the document while the comparison is open.
export function xImportRefresh() {
  if (!xs || xs.mode !== 'import' || xs.busy || !compareAgain(xs)) return;
  xRender();
  toast(COMPARED_AGAIN);
}

// --- changes inside the dialog ---

function onChange(el) {
  if (!xs) return;
  if (xs.mode === 'export') {
    const mod = el.getAttribute('data-xmod');
    if (mod) { if (el.checked) xs.mods.add(mod); else xs.mods.delete(mod); }
    if (el.id === 'x-settings') xs.settings = el.checked;
  } else if (xs.mode === 'import') {
    const take = el.getAttribute('data-xtake');
    const res = el.getAttribute('data-xres');
    if (take && xs.choice[take]) xs.choice[take].take = el.checked;
    else if (res && xs.choice[res]) xs.choice[res].res = el.value;
    else if (el.name === 'x-policy') xs.policy = el.value;
    else if (el.id === 'x-disabled') xs.disabled = el.checked;
    else return;
  } else {
    return;
  }
  xRender();
}

function bulk(el) {
  if (!xs || xs.mode !== 'import') return;
  const how = el.getAttribute('data-xbulk');
  if (how === 'all') chooseAll(xs.items, xs.choice);
  else if (how === 'new') chooseNew(xs.items, xs.choice);
  else chooseNone(xs.items, xs.choice);
  xRender();
}

xMode('export', { render: renderExport, go: xExportGo });
xMode('import', { render: renderImport, go: xImportGo });

function listeners(on) {
  on('change', '#x-body input, #x-body select', el => onChange(el));
  on('click', '[data-xbulk]', el => bulk(el));
}

export const transferDialog = { name: 'transfer-dialog', listeners, hooks: { afterMerge: xImportRefresh } };
