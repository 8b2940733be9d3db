// Computers for the cross-computer sync tests: each one the page's own sync
// modules on its own document, against a service that keeps every row it
// was sent (or, as a service may, only the last row of each record).
import assert from 'node:assert/strict';
import { installIo } from '../../src/frame/io.js';
import { state } from '../../src/frame/state.js';
import { allSaved, saveData } from '../../src/frame/store.js';
import { acct, run, syncNow, syncRound } from '../../src/features/sync.js';
import { xs } from '../../src/features/xov.js';
import { xImportGo } from '../../src/features/transfer-dialog.js';

export const EMAIL = 'joins@rechner.de';
export const clone = x => JSON.parse(JSON.stringify(x));
export const live = list => list.filter(e => e && !e.deletedAt && !e.draft);

// The page's clock moves a second at every reading.
export function fakeClock() {
  const RealDate = Date;
  let clock = RealDate.parse('2026-01-01T00:00:00.000Z');
  class FakeDate extends RealDate {
    constructor(...a) { if (a.length) super(...a); else super((clock += 1000)); }
    static now() { return (clock += 1000); }
  }
  globalThis.Date = FakeDate;
  return () => { globalThis.Date = RealDate; };
}

export function world({ lastOnly = false } = {}) {
  const service = { rows: [], seq: 0 };
  let cur = null;
  installIo({
    bridge: true,
    notify: () => {},
    call(name, args) {
      if (name === 'sync_request') {
        const { since, changes } = args.body;
        for (const r of changes) {
          if (lastOnly) service.rows = service.rows.filter(x => x.row.kind !== r.kind || x.row.id !== r.id);
          service.rows.push({ seq: ++service.seq, row: clone(r) });
        }
        // The user acts while the answer is on its way.
        const during = service.during;
        service.during = null;
        if (during) during(state.data, () => new Date().toISOString());
        return Promise.resolve(clone({ changes: service.rows.filter(x => x.seq > since).map(x => x.row), seq: service.seq, more: false }));
      }
      if (name === 'account_info') return Promise.resolve({ email: EMAIL, online: true });
      return Promise.resolve(null);
    },
  });
  const pc = (name, lists = {}, signed = true) => ({
    name,
    data: {
      schemaVersion: 1, updatedAt: '2026-01-01T00:00:00.000Z', categories: [], snippets: [], dateStrings: [], hotkeys: [],
      ...clone(lists),
      settings: { theme: 'system', pcId: name, ...clone(lists.settings || {}) },
      sync: signed ? { userEmail: EMAIL, lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] } : undefined,
    },
  });
  const enter = p => {
    cur = p;
    state.data = p.data;
    state.docLoaded = true;
    state.background = false;
    state.cur = 'text';
    state.sel = null;
    acct.info = { email: EMAIL, online: true };
    acct.loaded = true;
    run.prompted = '';
  };
  const leave = () => { cur.data = state.data; clearTimeout(run.timer); };
  return {
    service,
    pc,
    // The user's change, saved as the editors save it.
    async edit(p, fn) {
      enter(p);
      fn(state.data, () => new Date().toISOString());
      saveData();
      await allSaved();
      leave();
    },
    async pass(p) {
      enter(p);
      await syncRound();
      await allSaved();
      leave();
    },
    // A first sign-in; the choices are as they start when the import dialog
    // opens, or as `choose(xs)` sets them.
    async firstSignIn(p, choose = null) {
      enter(p);
      await syncNow(true);
      const asked = !!(xs && xs.mode === 'import');
      if (asked && choose) choose(xs);
      if (asked) assert.equal(await xImportGo(), true);
      for (let i = 0; i < 1000 && run.busy; i++) await new Promise(r => setImmediate(r));
      assert.equal(run.busy, false, 'the run ended');
      await allSaved();
      leave();
      return asked;
    },
  };
}

