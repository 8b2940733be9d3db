// Key capture: the next key press anywhere on the page becomes a key
// combination, before any other handler sees it.
import { captureStep, heldAfter } from '../rules/hotkeys.js';
import { toast } from './toast.js';

let layout = null;
let held = {};
let active = null;

export function capturing() { return !!active; }
export function keyboardLayout() { return layout; }
export function heldKeys() { return held; }

// Follows the modifiers that some engines report only as key presses of
// their own (the Win key in WebKitGTK). Listening on the window in the
// capturing phase, from the start, puts this before every capture and page
// handler. A release outside the window never arrives: a focus change
// forgets all.
export function watchModifiers() {
  const g = globalThis;
  if (typeof g.addEventListener !== 'function') return;
  g.addEventListener('keydown', e => { held = heldAfter(held, e, true); }, true);
  g.addEventListener('keyup', e => { held = heldAfter(held, e, false); }, true);
  for (const type of ['blur', 'focus']) g.addEventListener(type, () => { held = {}; });
}

// Asks the browser engine for the keyboard layout, where it offers one;
// again whenever the system reports a change. Failures leave the fallback.
export function requestLayout() {
  const kb = globalThis.navigator && globalThis.navigator.keyboard;
  if (!kb || typeof kb.getLayoutMap !== 'function') return;
  const ask = () => kb.getLayoutMap().then(m => { layout = m; }, () => {});
  ask();
  try { kb.addEventListener('layoutchange', ask); } catch { /* no change events */ }
}

// Records one combination and hands it, or '' for none, to `done`. A new
// capture (the same box clicked again included) puts the running one's box
// back as it was, without its `done`: that would redraw the page and leave
// the new capture recording into a box that is no longer shown.
export function captureKeys(button, done, allowed = []) {
  if (active) active.drop();
  const before = button.textContent;
  button.classList.add('rec');
  button.textContent = 'Tasten drücken …';
  const onKey = e => {
    e.preventDefault();
    e.stopImmediatePropagation();
    const step = captureStep(e, layout, allowed, held);
    if (step.wait) return;
    if (step.error) toast(step.error);
    end(step.keys || '');
  };
  // A modifier whose release was missed must not reach the next capture.
  const stop = () => {
    globalThis.removeEventListener('keydown', onKey, true);
    active = null;
    held = {};
    button.classList.remove('rec');
  };
  const end = result => { stop(); done(result); };
  active = { end, drop: () => { stop(); button.textContent = before; } };
  globalThis.addEventListener('keydown', onKey, true);
}

// A dialog that closes ends its capture without a result.
export function cancelCapture() { if (active) active.end(''); }

// Leaving a page or opening a dialog ends a capture started under it, with
// its box as it was: the next key press belongs to what is now in front.
export function dropCapture() { if (active) active.drop(); }
