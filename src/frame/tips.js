// Tooltips: one element shows the `data-tip` text and the `data-sc` key hint,
// and the whole of a name that the page cut with an ellipsis (`.cut`).
import { tipPosition } from '../rules/layout.js';
import { esc } from './markup.js';
import { state } from './state.js';

const tip = { el: null, timer: 0, pending: null, shownFor: null };
export function tipsOn() { return !(state.data && state.data.settings && state.data.settings.tooltips === false); }
const OWNER = '[data-tip],[data-sc]';
const isCut = el => !!el && el.scrollWidth > el.clientWidth + 1;
// A cut name under the pointer owns the tooltip: it shows the whole name.
function tipOwner(node) {
  if (!node || !node.closest) return null;
  const cut = node.closest('.cut');
  return isCut(cut) ? cut : node.closest(OWNER);
}
// The whole name the tooltip of `el` starts with: its own, or that of the one
// cut name inside a control that has the focus.
function wholeName(el) {
  if (el.matches('.cut')) return isCut(el) ? el.textContent : '';
  const inner = el.querySelectorAll('.cut');
  return inner.length === 1 && isCut(inner[0]) ? inner[0].textContent : '';
}
export function tipHide() {
  clearTimeout(tip.timer);
  tip.pending = null;
  tip.shownFor = null;
  if (tip.el) tip.el.hidden = true;
}
// A redraw can take away the element a tooltip belongs to.
export function tipCheck() { if (tip.el && tip.shownFor && !tip.shownFor.isConnected) tipHide(); }
function tipShow(target) {
  clearTimeout(tip.timer);
  tip.pending = null;
  const owner = target.closest(OWNER);
  const own = owner ? owner.getAttribute('data-tip') || '' : '';
  const text = [wholeName(target), own].filter(Boolean).join('\n');
  const sc = owner ? owner.getAttribute('data-sc') || '' : '';
  if (!tipsOn() || !target.isConnected || (!text && !sc)) return tipHide();
  tip.el.innerHTML = (sc ? `<span class="tip-sc">${esc(sc)}</span>` : '') + (text ? `<span class="tip-t">${esc(text)}</span>` : '');
  // Measure at the window's corner: at its last place near an edge the
  // tooltip would be squeezed to the room left there.
  tip.el.style.left = '0px';
  tip.el.style.top = '0px';
  tip.el.hidden = false;
  const r = target.getBoundingClientRect();
  const p = tipPosition(r, tip.el.offsetWidth, tip.el.offsetHeight, window.innerWidth, window.innerHeight);
  tip.el.style.left = p.left + 'px';
  tip.el.style.top = p.top + 'px';
  tip.shownFor = target;
}
export function tipInit() {
  tip.el = document.createElement('div');
  tip.el.id = 'tip';
  tip.el.className = 'tip';
  tip.el.setAttribute('role', 'tooltip');
  tip.el.hidden = true;
  document.body.appendChild(tip.el);
  document.addEventListener('mouseover', e => {
    const t = tipOwner(e.target);
    if (!t || t === tip.pending || t === tip.shownFor) return;
    tipHide();
    tip.pending = t;
    tip.timer = setTimeout(() => tipShow(t), 450);
  });
  document.addEventListener('mouseout', e => {
    const t = tipOwner(e.target);
    if (!t || (t !== tip.pending && t !== tip.shownFor)) return;
    if (e.relatedTarget && t.contains(e.relatedTarget)) return;
    tipHide();
  });
  document.addEventListener('focusin', e => {
    const t = tipOwner(e.target);
    let keyboard = true;
    try { keyboard = e.target.matches(':focus-visible'); } catch { /* older engines */ }
    if (t && keyboard) tipShow(t);
  });
  document.addEventListener('focusout', () => tipHide());
  // Any press, key, scroll or context menu hides the tip before the page reacts.
  for (const type of ['mousedown', 'keydown', 'scroll', 'wheel', 'contextmenu']) {
    document.addEventListener(type, () => { if (tip.shownFor || tip.pending) tipHide(); }, true);
  }
}
