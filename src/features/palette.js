// Smart-Search: a palette that finds a snippet by trigger or text from anywhere.
import { Transfer } from '../transfer.js';
import { state } from '../frame/state.js';
import { go } from '../frame/render.js';
import { esc, $id } from '../frame/markup.js';
import { capturing } from '../frame/capture.js';
import { showOverlay } from '../frame/overlay.js';
import { dropCopies } from './snippet-state.js';

let qlist = [];
let qi = 0;

export function qState() { return { qlist, qi }; }

// Live snippets, in list order, whose trigger followed by their text holds the input.
export function qFind(snippets, input) {
  const want = String(input || '').toLowerCase();
  return Transfer.live(snippets).filter(s => (String(s.trigger || '') + String(s.text || '')).toLowerCase().includes(want))
    .map(s => ({ id: s.id, t: String(s.trigger || ''), d: s.enc || s.encrypted ? '••••••• (verschlüsselt)' : String(s.text || '').replace(/\r?\n/g, ' ↵ '), k: 'Baustein' }));
}

export function qRender() {
  qlist = qFind(state.data ? state.data.snippets : [], $id('q').value);
  qi = Math.max(0, Math.min(qi, qlist.length - 1));
  $id('qres').innerHTML = qlist.length
    ? qlist.map((r, i) => `<div class="qi${i === qi ? ' on' : ''}" data-qi="${i}" role="option" aria-selected="${i === qi}">` +
      `<span class="qi-t">${esc(r.t)}</span><span class="qi-d">${esc(r.d)}</span><span class="qi-k">${esc(r.k)}</span></div>`).join('')
    : '<div class="qnone">Keine Treffer.</div>';
  const on = $id('qres').querySelector('.qi.on');
  if (on && on.scrollIntoView) on.scrollIntoView({ block: 'nearest' });
}

export function qOpen() {
  showOverlay('ov');
  $id('q').value = '';
  qi = 0;
  qRender();
  $id('q').focus();
}
export function qClose() { $id('ov').hidden = true; }
export function qIsOpen() { return !$id('ov').hidden; }

export function qPick(i) {
  const r = qlist[i];
  if (!r) return;
  qClose();
  // Another snippet's form and decrypted text go; `go` drops a new unsaved one.
  if (r.id !== state.sel) dropCopies(r.id);
  state.filter = 'Alle';
  state.query = '';
  state.sel = r.id;
  go('text');
}

function overlayKeys(e) {
  if (e.key === 'Escape') { e.preventDefault(); qClose(); return; }
  if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
    e.preventDefault();
    qi = Math.max(0, Math.min(qlist.length - 1, qi + (e.key === 'ArrowDown' ? 1 : -1)));
    qRender();
    return;
  }
  if (e.key === 'Enter' && qlist.length) { e.preventDefault(); qPick(qi); }
}

// Ctrl+O toggles over every page and dialog, unless a key capture took it.
function ctrlO(e) {
  if (!e.ctrlKey || (e.key || '').toLowerCase() !== 'o' || e.defaultPrevented || capturing()) return;
  e.preventDefault();
  e.stopPropagation();
  if (qIsOpen()) qClose(); else qOpen();
}

export const palette = {
  name: 'palette',
  listeners(on) {
    document.addEventListener('keydown', ctrlO, true);
    on('input', '#q', () => { qi = 0; qRender(); });
    on('click', '[data-qi]', el => qPick(Number(el.getAttribute('data-qi'))));
  },
  hooks: { overlayKeys: { ov: overlayKeys }, closeBeside: { ov: () => qClose() }, actions: { search: () => qOpen() } },
};
