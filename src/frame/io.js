// The platform under the page: the backend bridge, or the plain browser with
// local storage. Everything reaches it through `io`; tests install a fake.

// Local storage; the page works on when the storage refuses.
export const store = {
  get(key, fallback) {
    try {
      const v = globalThis.localStorage.getItem(key);
      return v === null ? fallback : v;
    } catch { return fallback; }
  },
  set(key, value) {
    try { globalThis.localStorage.setItem(key, value); } catch { /* storage full or off */ }
  },
};

export const io = {
  bridge: false,
  call: () => Promise.reject('Keine Verbindung zum Programm'),
  listen: () => {},
  localGet: key => store.get(key, null),
  localSet: (key, value) => store.set(key, value),
  fetchDefaults: () => Promise.resolve({}),
  notify: () => {},
};

export function installIo(impl) { Object.assign(io, impl); }

// The real platform of a page in a window: the bridge when the shell put one in.
export function browserIo(notify) {
  const bridge = globalThis.__velquor || null;
  return {
    bridge: !!bridge,
    call: (name, args) => (bridge ? bridge.invoke(name, args || {}) : Promise.reject('Keine Verbindung zum Programm')),
    listen: (event, fn) => { if (bridge) bridge.listen(event, fn); },
    localGet: key => store.get(key, null),
    localSet: (key, value) => store.set(key, value),
    fetchDefaults: () => fetch('defaults.json').then(r => (r.ok ? r.json() : {})),
    notify,
  };
}
