// The page "Kontextmenü": the trigger of this computer, the menus with their
// windows and entries, and keeping the entries' labels current at every save.
import { isObj, cpSlice, GONE_ALREADY } from '../rules/base.js';
import {
  CTX_TRIGGERS, CTX_KIND, CTX_NAME_MAX, CTX_LABEL_MAX, ctxCatalog, ctxEntryOf, ctxRefreshLabels as refreshIn, ctxItem,
  ctxTextItem, ctxSepItem, ctxNewMenu, ctxMenus, ctxFind, ctxTrigger, ctxAddGroups, ctxSnippetChoices,
} from '../rules/ctxmenu.js';
import { ruleSet } from '../rules/windows.js';
import { fmtDate } from '../rules/dates.js';
import { esc, ic, hdr, infoHead, infoBody, textArea } from '../frame/markup.js';
import { state } from '../frame/state.js';
import { saveData, toastSaved } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { uuid } from '../frame/time.js';
import { dragAttrs } from './order.js';
import { exclEditor } from './rule-editor.js';

const SAVE_DELAY = 400;
let saveTimer = 0;
// The menu whose snippet list is open (one at a time).
let snipFor = '';
// The menus the cards were drawn from, with their places: a merge may delete
// a menu or an entry while its card waits to be drawn again.
let drawn = new Map();

const CTX_HINT = 'Mit dem Auslöser öffnest du an der Mausposition ein Menü mit deinen eigenen Funktionen, in jedem Programm. ' +
  'Welches Menü erscheint, entscheidet das aktive Fenster: zum Beispiel die Umbenennen-Funktionen im Explorer und das Datum in jedem Textfeld. ' +
  'Menüs mit Fenstern haben Vorrang vor Menüs ohne Fenster. Die Einträge ordnest du durch Ziehen, schaltest sie einzeln aus oder fügst neue hinzu.';
const TRIG_HINT = 'Mit dieser Maustaste (und Zusatztaste) öffnet sich das Menü. Erscheint für das aktive Fenster kein Menü, kommt der Klick ganz normal im Programm an. Markiere vorher, worauf das Menü wirken soll, zum Beispiel Dateien im Explorer.';
const NEEDS_TEXT_TIP = 'Der Eintrag erscheint nur, wenn im Fenster Text markiert ist, und steht dann ganz oben. Im Explorer erscheint er nie.';

export const datePreview = f => fmtDate(f, new Date());
export function ctxRefreshLabels() { if (state.data) refreshIn(state.data, datePreview); }

const settings = () => state.data.settings;

function saveSoon() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(() => { saveTimer = 0; saveData(); }, SAVE_DELAY);
}
// A change that redraws saves at once; a pending typed change goes with it.
function saveNow() {
  clearTimeout(saveTimer);
  saveTimer = 0;
  saveData();
}

function sw(attr, id, on, label, tip = '') {
  return `<label class="switch"${tip ? ` data-tip="${esc(tip)}"` : ''}><input type="checkbox" ${attr}="${esc(id)}" aria-label="${esc(label)}"${on ? ' checked' : ''}><span></span></label>`;
}

export function ctxItemRow(menu, it, catalog) {
  const id = esc(it.id);
  const on = it.enabled !== false;
  const grip = `<button type="button" class="ctx-grip" ${dragAttrs('ctxi:' + menu.id, it.id)} aria-label="Ziehen zum Verschieben" data-tip="Ziehen, um die Reihenfolge zu ändern">${ic('grip')}</button>`;
  const head = `<div class="ctx-item${on ? '' : ' off'}" data-rg="${esc('ctxi:' + menu.id)}" data-rid="${id}" data-ci="${id}">` + grip +
    sw('data-ci-on', it.id, on, 'Eintrag aktiv', 'Eintrag ein- oder ausschalten');
  const del = `<button type="button" class="btn icon ghost danger" data-ci-del="${id}" aria-label="Eintrag löschen" data-tip="Eintrag löschen">${ic('trash')}</button>`;
  if (it.kind === 'sep') return head + `<span class="ctx-sep">── Trennlinie ──</span>${del}</div>`;
  let kind = 'Text';
  let gone = false;
  if (it.kind === 'ref') {
    gone = !ctxEntryOf(catalog, it);
    kind = gone ? 'nicht mehr vorhanden' : CTX_KIND[it.src] || it.src;
  }
  const text = it.kind === 'text'
    ? textArea(`class="ctx-text" data-ci-text="${id}" rows="2" placeholder="Text, der eingefügt wird" aria-label="Text"`, it.text) : '';
  return head +
    `<input type="text" class="ctx-label" data-ci-label="${id}" value="${esc(it.label)}" maxlength="${CTX_LABEL_MAX}" placeholder="Beschriftung" aria-label="Beschriftung">` +
    `<label class="ctx-need" data-tip="${esc(NEEDS_TEXT_TIP)}"><input type="checkbox" data-ci-need="${id}"${it.needsText ? ' checked' : ''}>nur bei Text</label>` +
    `<span class="ctx-kind${gone ? ' gone' : ''}">${esc(kind)}</span>${del}${text}</div>`;
}

function addList(menu, catalog) {
  const groups = ctxAddGroups(catalog).map(g => `<optgroup label="${esc(g.group)}">` +
    g.entries.map(e => `<option value="${esc(choiceOf(e))}">${esc(e.label)}</option>`).join('') + '</optgroup>').join('');
  const other = '<optgroup label="Sonstiges"><option value="snip">Textbaustein …</option><option value="text">Eigener Text …</option><option value="sep">Trennlinie</option></optgroup>';
  let snip = '';
  if (snipFor === menu.id) {
    snip = `<select class="ctx-add" data-cm-snip="${esc(menu.id)}" aria-label="Textbaustein wählen"><option value="">Textbaustein wählen …</option>` +
      ctxSnippetChoices(catalog).map(e => `<option value="${esc(choiceOf(e))}">${esc(e.label)}</option>`).join('') + '</select>';
  }
  return `<div class="ctx-adds"><select class="ctx-add" data-cm-add="${esc(menu.id)}" aria-label="Eintrag hinzufügen"><option value="">Eintrag hinzufügen …</option>${groups}${other}</select>${snip}</div>`;
}

export function ctxMenuCard(menu, i, n, catalog) {
  const id = esc(menu.id);
  const rules = Array.isArray(menu.rules) ? menu.rules : [];
  const where = rules.some(ruleSet)
    ? 'Nur in diesen Fenstern. Passt keines, gilt ein Menü ohne Fenster („Überall“).'
    : 'Keine Fenster gewählt: Das Menü erscheint überall, wo kein Menü mit passendem Fenster gefunden wird.';
  const items = (Array.isArray(menu.items) ? menu.items : []).filter(isObj);
  return `<section class="card ctx-menu" data-cm="${id}">` +
    '<div class="ctx-menu-h">' +
    `<input type="text" class="ctx-name" data-cm-name="${id}" value="${esc(menu.name)}" maxlength="${CTX_NAME_MAX}" placeholder="Name des Menüs" aria-label="Name des Menüs">` +
    sw('data-cm-on', menu.id, menu.enabled !== false, 'Menü aktiv', 'Menü ein- oder ausschalten') +
    `<button type="button" class="btn icon ghost" data-cm-up="${id}" aria-label="Nach oben" data-tip="Nach oben"${i === 0 ? ' disabled' : ''}>↑</button>` +
    `<button type="button" class="btn icon ghost" data-cm-down="${id}" aria-label="Nach unten" data-tip="Nach unten"${i === n - 1 ? ' disabled' : ''}>↓</button>` +
    `<button type="button" class="btn icon ghost danger" data-cm-del="${id}" aria-label="Menü löschen" data-tip="Menü löschen">${ic('trash')}</button></div>` +
    `<h3 class="ctx-sub">Dieses Menü erscheint in</h3><p class="ctx-note">${esc(where)}</p>` +
    exclEditor(null, 'k:' + menu.id) +
    '<h3 class="ctx-sub">Einträge</h3>' +
    (items.length ? `<div class="ctx-items">${items.map(it => ctxItemRow(menu, it, catalog)).join('')}</div>` : '<p class="ctx-note">Noch keine Einträge.</p>') +
    addList(menu, catalog) + '</section>';
}

export function viewCtx() {
  const s = settings();
  ctxRefreshLabels();
  const catalog = ctxCatalog(state.data, datePreview);
  const trig = ctxTrigger(s);
  const add = `<button type="button" id="ctx-add" class="btn primary" data-tip="Neues Menü anlegen" data-sc="Strg + N">${ic('plus')}Menü hinzufügen</button>`;
  const trigCard = '<section class="card">' + infoHead('ctx-trig', 'Auslöser') + infoBody('ctx-trig', esc(TRIG_HINT)) +
    '<label class="ctx-trig"><span>Auslöser auf diesem PC:</span><select id="ctx-trig">' +
    CTX_TRIGGERS.map(([v, l]) => `<option value="${esc(v)}"${v === trig ? ' selected' : ''}>${esc(l)}</option>`).join('') + '</select></label></section>';
  const menus = (Array.isArray(s.ctxMenus) ? s.ctxMenus : []).filter(isObj);
  drawn = new Map(menus.map((m, at) => [m.id, { menu: m, at }]));
  const cards = menus.length
    ? menus.map((m, i) => ctxMenuCard(m, i, menus.length, catalog)).join('')
    : '<p class="ctx-empty">Noch kein Menü. Mit „Menü hinzufügen“ legst du das erste an.</p>';
  return hdr('Kontextmenü', add, 'ctx', esc(CTX_HINT)) + `<div class="scroll ctx-page">${trigCard}${cards}</div>`;
}

export function ctxAddMenu() {
  ctxMenus(settings()).push(ctxNewMenu(uuid));
  saveNow();
  render();
}

function menuOf(el) {
  const card = el.closest('[data-cm]');
  return card ? ctxFind(settings(), card.getAttribute('data-cm')) : null;
}
function itemOf(el, attr) {
  const menu = menuOf(el);
  const id = el.getAttribute(attr);
  const it = menu && Array.isArray(menu.items) ? menu.items.find(x => isObj(x) && x.id === id) : null;
  return it ? { menu, it } : null;
}

// Input into a card whose menu or entry was deleted elsewhere is kept, as
// every editor keeps an edit whose record went: the menu or entry comes back
// as the card showed it, with the input, and the notice says so.
const MENU_BACK = 'Das Menü war inzwischen anderswo gelöscht worden – mit deiner Eingabe wieder angelegt';
const ITEM_BACK = 'Der Eintrag war inzwischen anderswo gelöscht worden – mit deiner Eingabe wieder angelegt';
function menuToEdit(el) {
  const live = menuOf(el);
  const card = el.closest('[data-cm]');
  const seen = card ? drawn.get(card.getAttribute('data-cm')) : null;
  if (live || !seen) return live;
  const list = ctxMenus(settings());
  list.splice(Math.min(seen.at, list.length), 0, seen.menu);
  toast(MENU_BACK);
  return seen.menu;
}
function itemToEdit(el, attr) {
  const menu = menuToEdit(el);
  if (!menu) return null;
  if (!Array.isArray(menu.items)) menu.items = [];
  const id = el.getAttribute(attr);
  const it = menu.items.find(x => isObj(x) && x.id === id);
  if (it) return { menu, it };
  const seen = drawn.get(menu.id);
  const items = seen && Array.isArray(seen.menu.items) ? seen.menu.items : [];
  const at = items.findIndex(x => isObj(x) && x.id === id);
  if (at < 0) return null;
  menu.items.splice(Math.min(at, menu.items.length), 0, items[at]);
  toast(ITEM_BACK);
  return { menu, it: items[at] };
}

function moveMenu(id, by) {
  const list = ctxMenus(settings());
  const i = list.findIndex(m => isObj(m) && m.id === id);
  const j = i + by;
  if (i < 0 || j < 0 || j >= list.length) return;
  [list[i], list[j]] = [list[j], list[i]];
  saveNow();
  render();
}

// Removed elsewhere already: the card was drawn before that pass.
function goneAlready() {
  toast(GONE_ALREADY);
  render();
}

// The click handler of the page's buttons; answers whether it took the click.
export function ctxAction(el) {
  const a = n => el.getAttribute(n);
  const menuId = ['data-cm-up', 'data-cm-down', 'data-cm-del'].map(a).find(v => v !== null);
  if (menuId != null && !ctxFind(settings(), menuId)) goneAlready();
  else if (el.id === 'ctx-add') ctxAddMenu();
  else if (a('data-cm-up') !== null) moveMenu(a('data-cm-up'), -1);
  else if (a('data-cm-down') !== null) moveMenu(a('data-cm-down'), 1);
  else if (a('data-cm-del') !== null) {
    const s = settings();
    s.ctxMenus = ctxMenus(s).filter(m => !(isObj(m) && m.id === a('data-cm-del')));
    if (snipFor === a('data-cm-del')) snipFor = '';
    saveNow();
    render();
    toastSaved('Menü gelöscht');
  } else if (a('data-ci-del') !== null) {
    const found = itemOf(el, 'data-ci-del');
    if (!found) {
      goneAlready();
      return true;
    }
    found.menu.items = found.menu.items.filter(x => x !== found.it);
    saveNow();
    render();
  } else return false;
  return true;
}

function append(menu, item) {
  if (!Array.isArray(menu.items)) menu.items = [];
  menu.items.push(item);
  ctxRefreshLabels();
  saveNow();
  render();
}

// An option names the entry the user saw by its source and id, never by a
// position: a merge while the list is open may add or remove entries before it.
const choiceOf = e => 'c:' + e.src + ':' + e.id;
export const CTX_GONE = 'Nicht hinzugefügt: Der Eintrag war inzwischen anderswo gelöscht worden';
function chosenEntry(v) {
  const m = /^c:([a-z]+):(.+)$/s.exec(v);
  return m ? ctxCatalog(state.data, datePreview).find(e => e.src === m[1] && e.id === m[2]) || null : null;
}
function refuseGone() {
  render();
  toast(CTX_GONE);
}

function addChosen(el) {
  const menu = menuOf(el);
  const v = el.value;
  if (!menu || !v) return;
  if (v === 'snip') {
    snipFor = menu.id;
    render();
    return;
  }
  if (v === 'text') return append(menu, ctxTextItem(uuid));
  if (v === 'sep') return append(menu, ctxSepItem(uuid));
  const entry = chosenEntry(v);
  if (!entry) return refuseGone();
  const item = ctxItem(entry, uuid);
  if (entry.group === 'Google & Web') item.needsText = true;
  append(menu, item);
}

function snippetChosen(el) {
  const menu = menuOf(el);
  if (!menu || el.value === '') return;
  const entry = chosenEntry(el.value);
  if (!entry || entry.src !== 'snippet') return refuseGone();
  snipFor = '';
  append(menu, ctxItem(entry, uuid));
}

function listeners(on) {
  on('click', '#ctx-add, [data-cm-up], [data-cm-down], [data-cm-del], [data-ci-del]', el => ctxAction(el));
  on('change', '#ctx-trig', el => {
    settings().ctxTrigger = el.value;
    saveNow();
    toastSaved('Auslöser geändert');
  });
  on('input', '[data-cm-name]', el => {
    const m = menuToEdit(el);
    if (!m) return;
    m.name = cpSlice(el.value, CTX_NAME_MAX);
    saveSoon();
  });
  on('input', '[data-ci-label]', el => {
    const f = itemToEdit(el, 'data-ci-label');
    if (!f) return;
    f.it.label = cpSlice(el.value, CTX_LABEL_MAX);
    if (f.it.kind === 'ref') f.it.custom = true;
    saveSoon();
  });
  on('input', '[data-ci-text]', el => {
    const f = itemToEdit(el, 'data-ci-text');
    if (!f) return;
    f.it.text = el.value;
    saveSoon();
  });
  on('change', '[data-cm-on]', el => {
    const m = menuToEdit(el);
    if (!m) return;
    m.enabled = el.checked;
    saveNow();
  });
  on('change', '[data-ci-on]', el => {
    const f = itemToEdit(el, 'data-ci-on');
    if (!f) return;
    f.it.enabled = el.checked;
    el.closest('.ctx-item').classList.toggle('off', !el.checked);
    saveNow();
  });
  on('change', '[data-ci-need]', el => {
    const f = itemToEdit(el, 'data-ci-need');
    if (!f) return;
    if (el.checked) f.it.needsText = true; else delete f.it.needsText;
    saveNow();
  });
  on('change', '[data-cm-add]', el => addChosen(el));
  on('change', '[data-cm-snip]', el => snippetChosen(el));
}

export const ctxmenu = {
  name: 'ctxmenu',
  views: { ctx: viewCtx },
  listeners,
  hooks: {
    beforeSave: ctxRefreshLabels,
    newEntry: { ctx: ctxAddMenu },
  },
};
