// The synchronisation as a feature of the page: its hooks and listeners.
import { setFirstSignIn, setAdoptKey, scheduleSync, loadAcct, syncListeners } from './sync.js';
import { syncFirst } from './sync-first.js';
import { adoptAccountKey } from './sync-crypto.js';

setFirstSignIn(syncFirst);
setAdoptKey(adoptAccountKey);

export const sync = {
  name: 'sync',
  listeners(on) {
    syncListeners();
  },
  hooks: {
    scheduleSync: ms => scheduleSync(ms),
    loadAcct: () => { loadAcct(); },
  },
};
