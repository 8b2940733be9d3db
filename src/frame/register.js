// How features plug into the frame: views, document-wide listeners, steps
// after loading and the hooks they provide. The frame names no feature.

export const views = {};
export const afterLoad = [];
export const handlers = {};
const hooks = {};
const owners = {};

// Hooks that one function serves; a second owner is refused.
const SINGLE = ['requestLayout', 'checkUpdate', 'handleAction', 'scheduleSync', 'loadAcct', 'loadBackups',
  'bgSync', 'saveEditor', 'escape', 'focusSearch', 'pageKeys', 'placeholderButtons', 'redrawCats', 'moveStep',
  // The encryption of snippets: `ensureCrypto` (snippet) → whether the key is
  // ready; `cryptoClose` (snippet); `revealSnippet` (snippet) → its decrypted
  // text, or null after its own notice.
  'ensureCrypto', 'cryptoClose', 'revealSnippet'];
// Hooks that every owner adds to, called in registration order.
// `afterMerge`: a merge from another computer changed the document.
const MANY = ['beforeSave', 'afterMerge'];
// Hooks that map a key to every owner's function, called in registration order.
const MANY_MAPS = ['enterPage'];
// Hooks that map a key (a page, a module, an overlay) to one owner's function.
// `actions`: an engine action's name → its handler; `settingsCard`: a card of
// the settings page → the markup of its view; `closeBeside`: an overlay's id →
// what a click beside its dialog does (an overlay without one stays open).
const MAPS = ['newEntry', 'openHotkey', 'overlayKeys', 'closeBeside', 'actions', 'settingsCard'];

// Registers a handler for the elements matching `selector` (the element hit or its nearest match).
export function on(type, selector, fn) { (handlers[type] = handlers[type] || []).push({ selector, fn }); }

export function register(feature) {
  const name = feature.name || 'feature';
  for (const [page, view] of Object.entries(feature.views || {})) {
    if (owners['view:' + page]) throw new Error(`view ${page}: already drawn by ${owners['view:' + page]}`);
    owners['view:' + page] = name;
    views[page] = view;
  }
  if (feature.listeners) feature.listeners(on);
  for (const step of feature.afterLoad || []) afterLoad.push(step);
  for (const [hook, value] of Object.entries(feature.hooks || {})) {
    if (SINGLE.includes(hook)) {
      if (owners[hook]) throw new Error(`hook ${hook}: already provided by ${owners[hook]}`);
      owners[hook] = name;
      hooks[hook] = value;
    } else if (MANY.includes(hook)) {
      (hooks[hook] = hooks[hook] || []).push(value);
    } else if (MANY_MAPS.includes(hook)) {
      const map = hooks[hook] = hooks[hook] || {};
      for (const [key, fn] of Object.entries(value)) (map[key] = map[key] || []).push(fn);
    } else if (MAPS.includes(hook)) {
      const map = hooks[hook] = hooks[hook] || {};
      for (const [key, fn] of Object.entries(value)) {
        const tag = `${hook}:${key}`;
        if (owners[tag]) throw new Error(`hook ${tag}: already provided by ${owners[tag]}`);
        owners[tag] = name;
        map[key] = fn;
      }
    } else {
      throw new Error(`unknown hook ${hook} of ${name}`);
    }
  }
}

// Calls a hook when some feature provides it; answers its result.
export function hook(name, ...args) {
  const h = hooks[name];
  if (Array.isArray(h)) { for (const fn of h) fn(...args); return undefined; }
  return typeof h === 'function' ? h(...args) : undefined;
}
export function hookFor(name, key) {
  const map = hooks[name];
  return map && typeof map[key] === 'function' ? map[key] : null;
}
// Calls every owner's function under `key` of a many-owner map.
export function hookAll(name, key, ...args) {
  const map = hooks[name];
  for (const fn of (map && map[key]) || []) fn(...args);
}
export function hasHook(name) { return !!hooks[name]; }
