// The synchronisation as a feature of the page: its hooks and listeners.
import { setFirstSignIn, scheduleSync, loadAcct, syncListeners } from './sync.js';
import { syncFirst, firstListeners } from './sync-first.js';

setFirstSignIn(syncFirst);

export const sync = {
  name: 'sync',
  listeners(on) {
    syncListeners();
    firstListeners(on);
  },
  hooks: {
    scheduleSync: ms => scheduleSync(ms),
    loadAcct: () => { loadAcct(); },
  },
};
