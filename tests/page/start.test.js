// The end of the start sequence against a fake bridge: whether the start
// refreshes the autostart entry, read from the stored settings.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { start } from '../../src/frame/start.js';
import { state } from '../../src/frame/state.js';

installFakeDom();

const stored = settings => JSON.stringify({
  schemaVersion: 1, updatedAt: '2026-01-01T00:00:00.000Z', categories: [], snippets: [], dateStrings: [], hotkeys: [],
  settings: { theme: 'light', pcId: 'me', pcs: { me: { name: 'Tisch', color: '#4DA3FF' } }, ...settings },
});

// The shell's bridge as the page finds it; `load` answers load_data.
function shellBridge(load) {
  const calls = [];
  globalThis.__velquor = {
    invoke(name, args) {
      calls.push([name, args]);
      if (name === 'load_data') return load instanceof Error ? Promise.reject(load.message) : Promise.resolve(load);
      return Promise.resolve(name === 'is_background' || name === 'shortcuts_suspended' ? false : null);
    },
    listen() {},
  };
  return calls;
}

test('the start refreshes the autostart entry unless the setting says off or cannot be read', async () => {
  const cases = [
    { name: 'missing: its default, on', load: stored({}), want: [{ enabled: true }] },
    { name: 'on', load: stored({ autostart: true }), want: [{ enabled: true }] },
    { name: 'off', load: stored({ autostart: false }), want: [] },
    // The user's choice lies in the document that could not be read.
    { name: 'not loaded', load: new Error('data.json stammt von einer neueren Version. Bitte VELQUOR aktualisieren.'), want: [] },
  ];
  for (const c of cases) {
    state.loading = true;
    const calls = shellBridge(c.load);
    await start();
    await new Promise(r => setImmediate(r));
    assert.equal(state.docLoaded, !(c.load instanceof Error), c.name);
    assert.deepEqual(calls.filter(x => x[0] === 'set_autostart').map(x => x[1]), c.want, c.name);
  }
});
