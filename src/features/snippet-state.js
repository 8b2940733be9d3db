// The snippet page's own state beside the frame's `sel`, `filter` and
// `query`: the editor's working copies, the last deleted snippet, the list
// sort and the categories dialog's marks.
import { isObj, isLive } from '../rules/base.js';
import { draftOf, parseSort } from '../rules/snippets.js';
import { store } from '../frame/io.js';
import { state } from '../frame/state.js';

export const snip = {
  ed: null,          // the editor's form: trigger, text, mode, category, PC, switches
  eWin: null,        // the editor's window scope: {id, mode, rules}
  edBase: '',        // the form and scope as the editor first drew them
  goneTold: false,   // the user was told that the form's snippet was deleted elsewhere
  edReveal: null,    // {id, text}: the decrypted text of the encrypted snippet in the editor
  lastDeleted: null,
  snipSort: parseSort(store.get('vq-snipsort', 'null')),
  catConfirm: null,
  catConfirmAt: 0,   // when "Wirklich löschen?" was shown
  catWinOpen: null,
  catStale: false,   // a merge came while a row was typed in: the rows wait to be drawn
};

export function setSort(sort) {
  snip.snipSort = sort;
  store.set('vq-snipsort', JSON.stringify(sort));
}

export function snippetById(id) {
  return id ? (state.data.snippets || []).find(s => isObj(s) && s.id === id) || null : null;
}
export function liveSnippet(id) {
  const s = snippetById(id);
  return s && isLive(s) ? s : null;
}

// The id of the one unsaved new snippet, or null.
export function draft() { const s = draftOf(state.data); return s ? s.id : null; }

export function discardDraft() {
  const id = draft();
  if (!id) return;
  state.data.snippets = state.data.snippets.filter(s => !(isObj(s) && s.draft));
  if (state.sel === id) state.sel = null;
}

// Forgets the editor's working copies, and the decrypted text unless it
// belongs to `keepId`.
export function dropCopies(keepId = null) {
  snip.ed = null;
  snip.eWin = null;
  snip.edBase = '';
  snip.goneTold = false;
  if (!snip.edReveal || snip.edReveal.id !== keepId) snip.edReveal = null;
}

// The form of a snippet that a merge deleted while the user worked in it:
// it stays on the screen, selected, until saved (as a new snippet) or dropped.
export function goneForm() {
  return !!state.sel && !!snip.ed && snip.ed.id === state.sel && !liveSnippet(state.sel);
}

// The editor is drawn and holds the selected snippet.
export function editorOpen() {
  return state.cur === 'text' && (!!liveSnippet(state.sel) || goneForm()) && !!document.getElementById('e-trig');
}

// The editor's form is on the screen with the working copy `f`: its snippet
// is selected, or a merge deleted it while the user was typing (the merge
// clears the selection, and the redraw waits for the user).
export function formHolds(f) {
  if (!f || state.cur !== 'text' || !document.getElementById('e-trig')) return false;
  return state.sel === f.id || (state.sel === null && !liveSnippet(f.id));
}
