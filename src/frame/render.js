// Drawing the current page and switching pages.
import { pageLabel } from '../rules/layout.js';
import { dropDrafts } from '../rules/model.js';
import { hdr, $id } from './markup.js';
import { renderNav } from './nav.js';
import { views, hookAll } from './register.js';
import { state } from './state.js';
import { tipCheck } from './tips.js';
import { dropCapture } from './capture.js';

let lastDrawn = null;

// A page whose feature is not built shows its header.
function placeholder(id) { return hdr(pageLabel(id)) + '<div class="scroll"></div>'; }

export function render() {
  renderNav();
  const main = $id('main');
  const flt = $id('flt');
  const fltFocused = !!flt && document.activeElement === flt;
  let pos = null;
  if (state.cur === lastDrawn) {
    const pane = main.querySelector('.scroll');
    if (pane) pos = [pane.scrollTop, pane.scrollLeft];
  }
  main.innerHTML = views[state.cur] ? views[state.cur]() : placeholder(state.cur);
  lastDrawn = state.cur;
  if (pos) {
    const pane = main.querySelector('.scroll');
    if (pane) { pane.scrollTop = pos[0]; pane.scrollLeft = pos[1]; }
  }
  if (fltFocused) {
    const f = $id('flt');
    if (f) {
      f.focus();
      const n = f.value.length;
      try { f.setSelectionRange(n, n); } catch { /* not a text field */ }
    }
  }
  tipCheck();
}

export function go(page) {
  dropCapture();
  if (state.data && dropDrafts(state.data) && state.sel && !state.data.snippets.some(s => s.id === state.sel)) state.sel = null;
  state.cur = page;
  hookAll('enterPage', page);
  render();
}

export function applyEditorWidth() {
  const w = Number.isFinite(state.data.settings.editorWidth) ? state.data.settings.editorWidth : 440;
  document.documentElement.style.setProperty('--editor-w', w + 'px');
}
