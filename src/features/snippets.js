// The page "Textbausteine": search, chips, the list and the editor beside
// it, the splitter between them, and the page's keys.
import { nextSort } from '../rules/snippets.js';
import { comboOf } from '../rules/hotkeys.js';
import { esc, ic, hdr, $id } from '../frame/markup.js';
import { pcSync } from '../frame/pc.js';
import { keyboardLayout, heldKeys } from '../frame/capture.js';
import { state } from '../frame/state.js';
import { saveData } from '../frame/store.js';
import { render } from '../frame/render.js';
import { now } from '../frame/time.js';
import { editHotkeyFor } from './shortcuts.js';
import { openOverlay } from '../frame/keys.js';
import { snip, setSort, liveSnippet, draft, editorOpen, formHolds } from './snippet-state.js';
import { chipsMarkup, headMarkup, rowsMarkup, refreshList, searchList, refreshHeads, listScrolled, redrawRow } from './snippet-list.js';
import {
  editorMarkup, redrawWin, newSnippet, saveSnippet, cancelEdit, deleteSnippet, selectRow, insertPh, textInput,
  phKey, modeClicked, editorModeFollows, revealClicked, encChanged, placeholderButtons, editorAfterMerge,
} from './snippet-editor.js';
import { lendScope } from './snippet-windows.js';
import { categoryListeners, catKeys, catsClose, refreshCats, catsAfterMerge } from './categories.js';

export { newSnippet, saveSnippet, deleteSnippet, cancelEdit, isDirty, undoDelete, insertPh } from './snippet-editor.js';
export { discardDraft } from './snippet-state.js';
export { catsOpen, catsClose, renderCats, addCat, delCat, refreshCats } from './categories.js';

const DEFAULT_W = 440;
const SAVE_W_MS = 400;
let widthTimer = 0;

export function viewText() {
  const search = `<input id="flt" type="search" placeholder="Suchen …" value="${esc(state.query)}" data-tip="Suchen" data-sc="Strg + F" autocomplete="off" spellcheck="false">`;
  const add = `<button type="button" id="new" class="btn primary" data-tip="Neuen Baustein anlegen" data-sc="Strg + N">${ic('plus')}Neu</button>`;
  return hdr('Textbausteine', add, '', '', search) +
    `<div id="sn-chips" class="sn-chips">${chipsMarkup()}</div>` +
    '<div class="editor-split">' +
    `<section class="sn-listpane"><div id="sn-head" class="sn-grid sn-head">${headMarkup()}</div>` +
    `<div id="sn-list" class="scroll sn-list">${rowsMarkup()}</div></section>` +
    '<div id="split" class="splitter" role="separator" aria-orientation="vertical" aria-label="Breite des Editors" tabindex="0"></div>' +
    `<section id="sn-ed" class="sn-edpane">${editorMarkup()}</section></div>`;
}

// ---- editor width --------------------------------------------------------------------

export function setW(width) {
  const w = Math.round(width);
  document.documentElement.style.setProperty('--editor-w', w + 'px');
  if (!state.docLoaded) return;
  state.data.settings.editorWidth = w;
  clearTimeout(widthTimer);
  widthTimer = setTimeout(() => { widthTimer = 0; saveData(); }, SAVE_W_MS);
}

let splitDrag = false;
function splitMove(e) {
  const main = $id('main');
  if (splitDrag && main) setW(main.getBoundingClientRect().right - e.clientX);
}
// A key step starts from the stored width; the style sheet holds the shown
// width between 320 pixels and 70 % of the content (less when the list needs
// the room), and a width it does not show counts as the one it shows, before
// the step and after it, so that no step is stored without a visible change.
function keyStep(step) {
  const ed = $id('sn-ed');
  const stored = state.docLoaded && Number.isFinite(state.data.settings.editorWidth) ? state.data.settings.editorWidth : DEFAULT_W;
  const shown = () => Math.round(ed.getBoundingClientRect().width);
  const base = ed && Math.abs(shown() - stored) > 1 ? shown() : stored;
  setW(base + step);
  if (ed && Math.abs(shown() - (base + step)) > 1) setW(shown());
}

// ---- rows ----------------------------------------------------------------------------

// Clicks on these do their own job inside a row.
const OWN_CONTROLS = 'button, input, select, label, textarea, a, .switch';

function rowMode(el) {
  const s = liveSnippet(el.getAttribute('data-mode'));
  if (!s) return;
  s.mode = s.mode === 'confirm' ? 'instant' : 'confirm';
  s.updatedAt = now();
  saveData();
  redrawRow(s);
  editorModeFollows(s);
  const again = document.querySelector(`#sn-rows [data-mode="${CSS.escape(s.id)}"]`);
  if (again) again.focus();
}

function rowSwitch(el) {
  const s = liveSnippet(el.getAttribute('data-son'));
  if (!s || s.id === draft()) return;
  s.enabled = el.checked;
  s.updatedAt = now();
  const row = el.closest('.sn-row');
  if (row) row.classList.toggle('off', !el.checked);
  saveData();
}

function search(el) {
  state.query = el.value;
  searchList();
}

// ---- keys ----------------------------------------------------------------------------

function pageKeys(e) {
  if (state.cur !== 'text') return false;
  if (!phKey(comboOf(e, keyboardLayout(), heldKeys()))) return false;
  e.preventDefault();
  return true;
}

function focusSearch() {
  const f = state.cur === 'text' ? $id('flt') : null;
  if (!f) return false;
  f.focus();
  f.select();
  return true;
}

function escape() {
  if (state.cur !== 'text') return false;
  const f = $id('flt');
  if (f && document.activeElement === f && f.value) {
    f.value = '';
    state.query = '';
    searchList();
    return true;
  }
  if (editorOpen()) { cancelEdit(); return true; }
  return false;
}

function listeners(on) {
  lendScope(redrawWin);
  categoryListeners(on);
  on('input', '#flt', el => search(el));
  on('click', '#new', () => newSnippet());
  on('click', '[data-cat]', el => { state.filter = el.getAttribute('data-cat'); render(); });
  on('click', '[data-snipsort]', el => {
    setSort(nextSort(snip.snipSort, el.getAttribute('data-snipsort')));
    refreshHeads();
    refreshList();
  });
  on('click', '[data-sel]', (el, e) => { if (!e.target.closest(OWN_CONTROLS)) selectRow(el.getAttribute('data-sel')); });
  on('click', '[data-mode]', el => rowMode(el));
  on('change', '[data-son]', el => rowSwitch(el));
  on('scroll', '#sn-list', el => listScrolled(el));

  on('pointerdown', '#split', (el, e) => {
    if (e.button !== 0) return;
    splitDrag = true;
    try { el.setPointerCapture(e.pointerId); } catch { /* a synthetic pointer */ }
    e.preventDefault();
  });
  on('pointermove', '#split', (el, e) => splitMove(e));
  on('pointerup', '#split', () => { splitDrag = false; });
  on('keydown', '#split', (el, e) => {
    const step = { ArrowLeft: 40, ArrowRight: -40 }[e.key];
    if (!step || e.altKey || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    keyStep(step);
  });
  on('dblclick', '#split', () => setW(DEFAULT_W));

  // The editor's form writes into its working copy.
  const form = (key, read) => el => { if (snip.ed) snip.ed[key] = read(el); };
  on('input', '#e-trig', form('trigger', el => el.value));
  on('input', '#e-text', el => textInput(el));
  on('click', '#e-mode', el => modeClicked(el));
  on('change', '#e-cat', el => { if (snip.ed) { snip.ed.cat = el.value; redrawWin(); } });
  on('change', '#e-winmode', el => { if (snip.eWin) { snip.eWin.mode = el.value; redrawWin(); } });
  on('change', '#e-pc', el => { if (snip.ed) { snip.ed.pc = el.value; pcSync(el); } });
  on('change', '#e-ask', form('ask', el => el.checked));
  on('change', '#e-local', form('local', el => el.checked));
  on('change', '#e-enc', el => encChanged(el));
  on('click', '#e-reveal', () => revealClicked());
  on('click', '[data-ph-action]', el => insertPh(el.getAttribute('data-ph')));
  on('contextmenu', '[data-ph-action]', (el, e) => {
    e.preventDefault();
    if (!openOverlay()) editHotkeyFor(el.getAttribute('data-ph-action'));
  });
  on('click', '#save', () => saveSnippet());
  on('click', '#cancel', () => cancelEdit());
  on('click', '#del', () => deleteSnippet());
}

export const snippets = {
  name: 'snippets',
  views: { text: viewText },
  listeners,
  hooks: {
    pageKeys,
    // The frame's guard waits for this promise: a question may hold the save.
    saveEditor: () => (formHolds(snip.ed) ? saveSnippet() : undefined),
    focusSearch,
    escape,
    placeholderButtons,
    afterMerge: () => {
      editorAfterMerge();
      catsAfterMerge();
    },
    redrawCats: refreshCats,
    newEntry: { text: () => newSnippet() },
    overlayKeys: { catov: catKeys },
    closeBeside: { catov: () => catsClose() },
    actions: { add: text => newSnippet(typeof text === 'string' ? text : '') },
  },
};
