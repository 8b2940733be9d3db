// The dialog "Kategorien": names, order, the windows of each category, and
// deleting with a second click.
import { liveCats, savedNotice, GONE_ALREADY } from '../rules/base.js';
import { catAddCheck, catRenameCheck, catCounts, countLabel, newCategory } from '../rules/snippets.js';
import { ruleSet, ruleText } from '../rules/windows.js';
import { esc, ic, $id } from '../frame/markup.js';
import { state } from '../frame/state.js';
import { saveData, toastSaved } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { now, uuid } from '../frame/time.js';
import { showOverlay } from '../frame/overlay.js';
import { snip } from './snippet-state.js';
import { refreshChips, refreshList } from './snippet-list.js';
import { editorCats } from './snippet-editor.js';
import { exclEditor } from './rule-editor.js';

function catById(id) { return liveCats(state.data).find(c => c.id === id) || null; }
function dialogOpen() { const ov = $id('catov'); return !!ov && !ov.hidden; }

function winLabel(c) {
  const rules = Array.isArray(c.windows) ? c.windows.filter(ruleSet) : [];
  if (!rules.length) return 'Überall';
  return ruleText(rules[0]) + (rules.length > 1 ? ' +' + (rules.length - 1) : '');
}

function rowMarkup(c, n) {
  const id = esc(c.id);
  const confirm = snip.catConfirm === c.id;
  const open = snip.catWinOpen === c.id;
  const del = confirm
    ? `<button type="button" class="btn danger cat-del" data-catdel="${id}">Wirklich löschen?</button>`
    : `<button type="button" class="btn icon ghost danger cat-del" data-catdel="${id}" aria-label="Kategorie löschen" data-tip="Kategorie löschen">${ic('trash')}</button>`;
  let out = `<div class="cat-row${open ? ' open' : ''}" data-catdrop="${id}" data-orient="y">` +
    `<span class="grip" draggable="true" tabindex="0" data-catdrag="${id}" data-tip="Ziehen oder Pfeiltasten hoch/runter" aria-label="Verschieben">${ic('grip')}</span>` +
    `<input type="text" data-catname="${id}" maxlength="40" value="${esc(c.name)}" aria-label="Name">` +
    `<span class="cat-n">${esc(countLabel(n))}</span>` +
    `<button type="button" class="btn cat-win" data-catwin="${id}" aria-expanded="${open}" data-tip="In welchen Fenstern die Bausteine dieser Kategorie gelten">${ic('win')}<span>${esc(winLabel(c))}</span></button>` +
    `${del}</div>`;
  if (open) {
    out += `<div class="cat-winbox"><div class="fld-l">Bausteine dieser Kategorie gelten nur in</div>` +
      `<div class="fld-help">Ohne Fenster gelten sie überall. Ein einzelner Baustein kann das im Editor ausschalten oder eigene Fenster wählen.</div>` +
      `${exclEditor(null, 'c:' + c.id)}</div>`;
  }
  return out;
}

export function renderCats() {
  const list = $id('catlist');
  if (!list) return;
  snip.catStale = false;
  const cats = liveCats(state.data);
  const counts = catCounts(state.data);
  list.innerHTML = cats.length ? cats.map(c => rowMarkup(c, counts.get(c.id) || 0)).join('') : '<p class="cat-none">Noch keine Kategorien.</p>';
}

// A merge changed the document while the dialog is open: its rows show it
// as it is now. A row someone types in is not drawn from under their hands
// (every row acts on what it showed); the rows wait until the field is left.
// The field for a new category lies outside the rows and keeps what is typed.
export function catsAfterMerge() {
  if (!dialogOpen()) return;
  if (typingInRows()) {
    snip.catStale = true;
    return;
  }
  drawRowsAgain();
}

function typingInRows() {
  const a = document.activeElement;
  return !!(a && a.closest && a.closest('#catlist')) && (a.tagName === 'INPUT' || a.tagName === 'SELECT');
}

// The control that had the focus gets it back when its row is still drawn.
const FOCUS_KEYS = ['data-catwin', 'data-catdel', 'data-catdrag', 'data-xadd', 'data-xpick'];
function drawRowsAgain() {
  const a = document.activeElement;
  const key = a && a.closest && a.closest('#catlist') ? FOCUS_KEYS.find(k => a.getAttribute(k) != null) : null;
  const value = key ? a.getAttribute(key) : null;
  renderCats();
  if (!key) return;
  const again = $id('catlist').querySelector(`[${key}="${CSS.escape(value)}"]`);
  if (again) again.focus();
}

// A press or Tab in the dialog after typing in a row: the rows are drawn
// once the click has landed on what the user saw, or the focus moved on.
function whenLeft() {
  if (snip.catStale) setTimeout(() => { if (snip.catStale && dialogOpen() && !typingInRows()) drawRowsAgain(); }, 0);
}

// The chips and the open dialog; unsaved input in the snippet editor stays.
export function refreshCats() {
  refreshChips();
  editorCats();
  if (dialogOpen()) renderCats();
}

export function catsOpen() {
  snip.catConfirm = null;
  snip.catWinOpen = null;
  renderCats();
  showOverlay('catov');
  const input = $id('cat-new');
  input.focus();
}

// A name still in its field when the dialog closes is kept, whichever way
// it closes: "Fertig" and a click beside let the field's change come first,
// Esc takes the field away before it could.
function keepTypedName() {
  const el = document.activeElement;
  if (el && el.getAttribute && el.getAttribute('data-catname') != null) renameCat(el);
}

export function catsClose() {
  keepTypedName();
  $id('catov').hidden = true;
  snip.catConfirm = null;
  snip.catWinOpen = null;
  $id('catlist').innerHTML = '';
  const f = state.filter;
  if (f !== 'Alle' && f !== 'none' && !catById(f)) state.filter = 'Alle';
  render();
}

export function addCat() {
  const input = $id('cat-new');
  const r = catAddCheck(state.data, input.value);
  if (r.skip) return;
  if (r.error) { toast(r.error); return; }
  state.data.categories.push(newCategory(state.data, r.name, uuid(), now()));
  saveData();
  input.value = '';
  input.focus();
  refreshCats();
}

// A refused name goes back to the stored one in its field only: redrawing
// the list here would take away a button the pointer is going down on.
function renameCat(el) {
  const id = el.getAttribute('data-catname');
  const c = catById(id);
  if (!typedName(el)) {
    if (c) shows(el, c.name);
    return;
  }
  if (!c) { keepAsNew(el, id); return; }
  const r = catRenameCheck(state.data, id, el.value);
  if (r.error) {
    shows(el, c.name);
    toast(r.error);
    return;
  }
  if (r.same) { shows(el, c.name); return; }
  c.name = r.name;
  c.updatedAt = now();
  shows(el, c.name);
  saveData();
  refreshChips();
}
// Only a name that differs from what the field was drawn with is the user's:
// a field left as it was would undo a rename merged meanwhile.
const typedName = el => String(el.value).trim() !== String(el.defaultValue ?? '').trim();
// The field shows the stored name as if drawn with it.
function shows(el, name) {
  el.value = name;
  el.defaultValue = name;
}

// The category was deleted elsewhere while its name was typed here: the
// name lives on as a new category with the windows the row showed, as
// every editor keeps an edit whose record went. The row now names it.
function keepAsNew(el, id) {
  const r = catAddCheck(state.data, el.value);
  if (r.skip || r.error) {
    toast(r.error || 'Nicht gespeichert: Die Kategorie war inzwischen anderswo gelöscht worden');
    return;
  }
  const old = (state.data.categories || []).find(c => c && c.id === id);
  const made = newCategory(state.data, r.name, uuid(), now());
  if (old && Array.isArray(old.windows)) made.windows = structuredClone(old.windows);
  state.data.categories.push(made);
  if (snip.catWinOpen === id) snip.catWinOpen = made.id;
  shows(el, made.name);
  const row = el.closest && el.closest('[data-catdrop]');
  if (row) {
    for (const x of [row, ...row.querySelectorAll('*')]) {
      for (const a of ['data-catdrop', 'data-catdrag', 'data-catname', 'data-catwin', 'data-catdel']) {
        if (x.getAttribute(a) === id) x.setAttribute(a, made.id);
      }
    }
  }
  saveData();
  refreshChips();
  toastSaved(savedNotice('Kategorie gespeichert', id, made));
}

// The confirming click counts only once "Wirklich löschen?" has been seen:
// a quick double click on the bin deletes nothing.
export const CONFIRM_AFTER_MS = 400;

export function delCat(id) {
  const c = catById(id);
  if (!c) {
    toast(GONE_ALREADY);
    renderCats();
    return;
  }
  if (snip.catConfirm !== id) {
    snip.catConfirm = id;
    snip.catConfirmAt = Date.now();
    renderCats();
    return;
  }
  if (Date.now() - snip.catConfirmAt < CONFIRM_AFTER_MS) return;
  c.deletedAt = c.updatedAt = now();
  snip.catConfirm = null;
  if (snip.catWinOpen === id) snip.catWinOpen = null;
  saveData();
  refreshCats();
  refreshList();
  toastSaved('Kategorie gelöscht – ihre Bausteine stehen jetzt unter „Ohne Kategorie“');
}

function winToggle(id) {
  snip.catWinOpen = snip.catWinOpen === id ? null : id;
  renderCats();
}

export function catKeys(e) {
  if (e.defaultPrevented) return;
  if (e.key === 'Escape') { e.preventDefault(); catsClose(); }
}

export function categoryListeners(on) {
  on('click', '#cats-open', () => catsOpen());
  on('click', '#cats-close', () => catsClose());
  on('click', '#cat-add', () => addCat());
  on('keydown', '#cat-new', (el, e) => { if (e.key === 'Enter' && !e.defaultPrevented) { e.preventDefault(); addCat(); } });
  on('change', '[data-catname]', el => renameCat(el));
  on('click', '[data-catdel]', el => delCat(el.getAttribute('data-catdel')));
  on('click', '[data-catwin]', el => winToggle(el.getAttribute('data-catwin')));
  on('pointerup', '#catov', () => whenLeft());
  on('keydown', '#catov', (el, e) => { if (e.key === 'Tab') whenLeft(); });
}
