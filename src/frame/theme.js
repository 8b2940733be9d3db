// The colour theme: the preference, the system's scheme, the root attribute.
import { normTheme, effectiveTheme } from '../rules/layout.js';
import { store } from './io.js';
import { state } from './state.js';

function systemLight() {
  try { return globalThis.matchMedia('(prefers-color-scheme: light)').matches; } catch { return null; }
}
export function setTheme(pref) {
  state.themePref = normTheme(pref);
  document.documentElement.setAttribute('data-theme', effectiveTheme(state.themePref, systemLight()));
  store.set('vq-theme', state.themePref);
}
export function watchSystemTheme() {
  try {
    globalThis.matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
      if (state.themePref === 'system') setTheme('system');
    });
  } catch { /* no system preference to follow */ }
}
