// The start sequence: theme, listeners, the document, the first drawing, and
// what follows it with the bridge.
import { firstPage } from '../rules/layout.js';
import { state } from './state.js';
import { io, installIo, browserIo, store } from './io.js';
import { hook } from './register.js';
import { loadDocument } from './store.js';
import { render, applyEditorWidth } from './render.js';
import { setTheme, watchSystemTheme } from './theme.js';
import { tipInit } from './tips.js';
import { toast } from './toast.js';
import { requestLayout, watchModifiers } from './capture.js';
import { installListeners, frameListeners } from './listeners.js';
import { guardOverlays } from './overlay.js';

function takeAction() {
  io.call('take_pending_action', {}).then(a => hook('handleAction', a), () => {});
}

// The program turned out to be in the foreground: a background start hands
// over to normal work and takes the action that may have come while it loaded.
export function leaveBackground() {
  if (!state.background) return;
  state.background = false;
  takeAction();
}

function onAction() {
  // While loading, the action stays pending with the backend; the start takes it.
  if (state.loading) return;
  takeAction();
}

export async function start() {
  installIo(browserIo(text => toast(text)));
  setTheme(store.get('vq-theme', 'system'));
  watchSystemTheme();
  frameListeners();
  installListeners();
  guardOverlays();
  tipInit();
  requestLayout();
  watchModifiers();
  io.listen('velquor-action', onAction);
  hook('checkUpdate');

  await loadDocument();

  setTheme(state.data.settings.theme || 'system');
  applyEditorWidth();
  state.sel = null;
  state.cur = firstPage(state.data.settings);

  state.background = false;
  if (io.bridge) {
    try { state.background = (await io.call('is_background', {})) === true; } catch { state.background = false; }
    try { state.scOff = (await io.call('shortcuts_suspended', {})) === true; } catch { /* keep false */ }
  }
  render();
  hook('loadAcct');
  hook('loadBackups');
  state.loading = false;
  if (!io.bridge) return;
  if (state.background) {
    hook('bgSync');
    return;
  }
  takeAction();
  // A missing setting means on. A document that could not be read holds the
  // user's choice, so the entry is then left as it is.
  if (state.docLoaded && state.data.settings.autostart !== false) io.call('set_autostart', { enabled: true }).catch(() => {});
}
