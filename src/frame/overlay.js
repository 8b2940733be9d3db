// Showing an overlay over the page, noticing when one closes, and keeping the
// second press of a double click off what a closing dialog uncovered.
import { dropCapture } from './capture.js';
import { $id } from './markup.js';

// A capture started under the overlay would take the next key press meant
// for it, and later end into a box no longer in front: opening ends it.
export function showOverlay(id) {
  dropCapture();
  $id(id).hidden = false;
}

// Whether a dialog or question is in front of the page.
export function overlayOpen() {
  return !!document.querySelector('.overlay:not([hidden])');
}

// What runs after any overlay has closed, however it closed (a button, Esc,
// a click beside it, a save). It runs once the closing code has finished,
// so the dialog's fields are gone by then.
const closedHooks = [];
export function onOverlayClosed(fn) { closedHooks.push(fn); }
export function overlayClosed() { for (const fn of closedHooks) fn(); }

function watchClosing() {
  if (typeof MutationObserver !== 'function') return;
  const seen = new MutationObserver(changes => {
    if (changes.some(c => c.target.hidden)) overlayClosed();
  });
  for (const el of document.querySelectorAll('.overlay')) seen.observe(el, { attributes: true, attributeFilter: ['hidden'] });
}

// Two presses this close in time and place are one double click.
export const DOUBLE_MS = 500;
export const DOUBLE_PX = 8;

// The press that came last: the open overlay it began in, when and where.
const press = { inside: null, at: -Infinity, x: 0, y: 0 };
let ghost = false;

// Whether a press is the second of a double click whose first press began in
// an overlay that has closed (or no longer holds the pressed spot) since:
// the user aimed at the dialog, not at what its closing uncovered.
export function ghostPress(prev, e, overlayHidden, overlayHolds) {
  if (!prev.inside) return false;
  const again = e.detail >= 2 ||
    (e.timeStamp - prev.at <= DOUBLE_MS && Math.abs(e.clientX - prev.x) <= DOUBLE_PX && Math.abs(e.clientY - prev.y) <= DOUBLE_PX);
  return again && (overlayHidden || !overlayHolds);
}

function openOverlayOf(target) {
  const el = target && target.closest ? target.closest('.overlay') : null;
  return el && !el.hidden ? el : null;
}

function onPress(e) {
  const prev = press;
  ghost = ghostPress(prev, e, !!prev.inside && prev.inside.hidden, !!prev.inside && prev.inside.contains(e.target));
  // A third press of the same burst still counts from the dialog's press.
  if (!ghost) press.inside = openOverlayOf(e.target);
  press.at = e.timeStamp;
  press.x = e.clientX;
  press.y = e.clientY;
  if (ghost) swallow(e);
}

function swallow(e) {
  e.preventDefault();
  e.stopImmediatePropagation();
}

// Everything the ghost press would do (focus, a switch's toggle, the click
// and the double click) ends here, before any of the page's listeners.
const FOLLOWERS = ['mousedown', 'pointerup', 'mouseup', 'click', 'dblclick', 'contextmenu'];

export function guardOverlays() {
  watchClosing();
  if (typeof globalThis.addEventListener !== 'function') return;
  globalThis.addEventListener('pointerdown', onPress, true);
  for (const type of FOLLOWERS) globalThis.addEventListener(type, e => { if (ghost) swallow(e); }, true);
  // A click from the keyboard is no part of the burst.
  globalThis.addEventListener('keydown', () => { ghost = false; }, true);
}
