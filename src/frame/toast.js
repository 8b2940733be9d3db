// The one notice of the page.
import { toastMs } from '../rules/layout.js';
import { esc, $id } from './markup.js';

let toastTimer = 0;
export function toast(text, undo = false) {
  const el = $id('toast');
  text = String(text);
  el.innerHTML = esc(text) + (undo ? '<button type="button" id="undo">Rückgängig</button>' : '');
  el.classList.toggle('undo', !!undo);
  el.classList.add('show');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => el.classList.remove('show', 'undo'), toastMs(text, undo));
}
