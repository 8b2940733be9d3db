// The general dialog `xov`: export, import and the master-password questions
// share it. One state `xs` at a time; each mode supplies its drawing and its
// go button.
import { $id } from '../frame/markup.js';
import { showOverlay } from '../frame/overlay.js';

export let xs = null;
const modes = {};

export function xMode(name, impl) { modes[name] = impl; }

// The recovery key must be confirmed before anything else may take the dialog.
export function xLocked() { return !!xs && xs.mode === 'crypto' && xs.kind === 'recovery' && !xs.done; }

// Takes the dialog for a new state; a waiting question then gets no answer.
export function xSet(next) {
  if (xLocked()) return false;
  const prev = xs;
  xs = next;
  if (prev && prev !== next && typeof prev.answer === 'function') prev.answer(null);
  return true;
}

export function xShow(title, goText) {
  $id('x-h').textContent = title;
  $id('x-go').textContent = goText;
  $id('x-cancel').textContent = 'Abbrechen';
  $id('x-cancel').hidden = xLocked();
  showOverlay('xov');
  xRender();
  const first = $id('x-body').querySelector('input, select');
  if (first) first.focus();
}

export function xRender() {
  if (!xs) return;
  const m = modes[xs.mode];
  if (m) m.render();
}

// Closes the dialog; `answered` keeps a question's answer from being replaced by null.
export function xClose(answered = false) {
  if (xLocked()) return false;
  const prev = xs;
  xs = null;
  $id('xov').hidden = true;
  $id('x-body').innerHTML = '';
  if (!answered && prev && typeof prev.answer === 'function') prev.answer(null);
  return true;
}

function xGo() {
  if (!xs) return;
  const m = modes[xs.mode];
  if (m) m.go();
}

function xKeys(e) {
  if (e.key === 'Escape') {
    e.preventDefault();
    xClose();
    return;
  }
  if (e.key === 'Enter' && xs && xs.mode === 'crypto' && e.target && e.target.matches && e.target.matches('#x-body input[type="password"], #x-body input[type="text"]')) {
    e.preventDefault();
    xGo();
  }
}

function listeners(on) {
  on('click', '#x-cancel', () => xClose());
  on('click', '#x-go', el => { if (!el.disabled) xGo(); });
}

export const xov = {
  name: 'xov',
  listeners,
  hooks: { overlayKeys: { xov: xKeys }, closeBeside: { xov: () => xClose() } },
};
