// Key presses that no capture took: an open overlay's own keys first, then
// the keys of the pages. Features supply the actions through hooks.
import { hook, hookFor } from './register.js';
import { capturing, heldKeys } from './capture.js';
import { $id } from './markup.js';
import { winHeld } from '../rules/hotkeys.js';
import { state } from './state.js';

// Overlays that keep every key press to themselves while open.
const KEY_OVERLAYS = ['ov', 'catov', 'hkov', 'wov', 'aov', 'dov'];
// The general dialog takes only its own keys; the pages' keys stay active
// under it, which is why a second save needs the guard below.
const GENERAL = 'xov';
const PALETTE = 'ov';

function firstShown(ids) {
  for (const id of ids) {
    const el = $id(id);
    if (el && !el.hidden) return id;
  }
  return '';
}

// Any overlay, the general dialog first: it opens over the others.
export function openOverlay() { return firstShown([GENERAL, ...KEY_OVERLAYS]); }

// A save that asks a question (the general dialog) answers only later; a
// second Ctrl+S meanwhile must neither start a second save nor replace it.
let saving = false;
function saveOnce() {
  if (saving) return;
  saving = true;
  Promise.resolve(hook('saveEditor')).finally(() => { saving = false; });
}

// Win held counts as Meta also where the engine does not flag it (WebKitGTK).
export function isCtrl(e) { return e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey && !winHeld(heldKeys()); }

export function pageKey(e) {
  if (e.defaultPrevented || capturing()) return;
  // Smart-Search is drawn over every dialog, the general one too: its keys first.
  if (firstShown([GENERAL]) && !firstShown([PALETTE])) {
    const general = hookFor('overlayKeys', GENERAL);
    if (general) general(e);
    if (e.defaultPrevented) return;
  }
  const open = firstShown(KEY_OVERLAYS);
  if (open) {
    const own = hookFor('overlayKeys', open);
    if (own) own(e);
    return;
  }
  if (hook('pageKeys', e) === true) return;
  const k = (e.key || '').toLowerCase();
  if (isCtrl(e) && k === 's') {
    e.preventDefault();
    saveOnce();
  } else if (isCtrl(e) && k === 'n') {
    const fn = hookFor('newEntry', state.cur);
    if (fn) { e.preventDefault(); fn(); }
  } else if (isCtrl(e) && k === 'f') {
    if (hook('focusSearch') === true) e.preventDefault();
  } else if (e.key === 'Escape') {
    if (hook('escape') === true) e.preventDefault();
  }
}
