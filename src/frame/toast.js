// The one notice of the page.
import { toastMs } from '../rules/layout.js';
import { esc, $id } from './markup.js';

let toastTimer = 0;
let undoFn = null;
// `undo`: true for the undo button, or the function its click runs.
export function toast(text, undo = false) {
  undoFn = typeof undo === 'function' ? undo : null;
  const el = $id('toast');
  text = String(text);
  el.innerHTML = esc(text) + (undo ? '<button type="button" id="undo">Rückgängig</button>' : '');
  el.classList.toggle('undo', !!undo);
  el.classList.add('show');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => el.classList.remove('show', 'undo'), toastMs(text, undo));
}

// The click on "Rückgängig": only the notice that offered it is undone.
export function runUndo() {
  const fn = undoFn;
  undoFn = null;
  if (fn) fn();
}
