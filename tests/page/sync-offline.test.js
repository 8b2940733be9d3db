// A page whose service cannot be reached: what the status says, and when the
// page asks the service again, under fake timers.
import test, { afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-page.js';
import { fakeBridge } from './fake-bridge.js';
import { state } from '../../src/frame/state.js';
import { register } from '../../src/frame/register.js';
import { saveData } from '../../src/frame/store.js';
import { acct, run, footerText, syncLine, syncStatusUpdate, loadAcct, syncNow } from '../../src/features/sync.js';
import { sync } from '../../src/features/sync-feature.js';
import { bgSyncThenExit } from '../../src/features/actions.js';

const $ = installFakeDom();
// Saves schedule their run through the sync feature's hook, as in the program.
register(sync);

const T0 = '2026-01-01T00:00:00.000Z';
const LAST = '2026-03-04T05:06:07.000Z';
const UNREACHABLE = 'Der Server ist nicht erreichbar. Bitte Internetverbindung prüfen.';
const flush = async () => { for (let i = 0; i < 20; i++) await new Promise(r => setImmediate(r)); };
// A run's timer left by a test is cleared under that test's fake clock: a
// later test's clock would stall on it.
afterEach(() => { clearTimeout(run.timer); run.timer = 0; });

// A service that can be switched off: then `account_info` answers from the
// stored address (offline) and every request fails as the backend's does.
// Lets `n` seconds pass one by one, each followed by what it set off.
async function seconds(t, n) {
  for (let i = 0; i < n; i++) { t.mock.timers.tick(1000); await flush(); }
}

// A start with --action=sync while the service is away: its loop is running.
async function startInBackground(t) {
  t.mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 1_000_000 });
  const svc = service();
  page();
  state.background = true;
  await loadAcct();
  return { svc, done: bgSyncThenExit() };
}

function service() {
  const svc = { up: false, background: true, rows: [], bodies: [] };
  svc.calls = fakeBridge({
    account_info: () => ({ email: 'a@b.de', online: svc.up }),
    sync_request: ({ body }) => {
      if (!svc.up) return new Error(UNREACHABLE);
      svc.bodies.push(body);
      svc.rows.push(...body.changes);
      return { changes: svc.rows.slice(body.since), seq: svc.rows.length, more: false };
    },
    is_background: () => svc.background,
  });
  svc.asked = () => svc.calls.filter(([name]) => name === 'account_info').length;
  return svc;
}

function page(sync = { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: LAST, lastAt: LAST, ignored: [], purge: [] }) {
  state.data = { schemaVersion: 1, updatedAt: T0, categories: [], snippets: [], dateStrings: [], hotkeys: [],
    settings: { pcId: 'me' }, sync };
  state.docLoaded = true;
  state.background = false;
  state.cur = 'text';
  acct.info = null;
  acct.loaded = false;
  clearTimeout(run.timer);
  Object.assign(run, { busy: false, again: false, manualAgain: false, timer: 0, error: '', lastTry: 0, ok: 0, prompted: '', redrawPending: false });
}

const OFFLINE_FOOTER = 'Offline · sendet später';
const OFFLINE_LINE = 'Offline – Änderungen werden gesendet, sobald der Server wieder antwortet.';

test('the status tells an unreachable service apart from a synchronised state', () => {
  const cases = [
    { name: 'synchronised, service reached', online: true, sync: undefined, footer: /^Synchronisiert · \d\d:\d\d$/, line: /^✓ Synchronisiert – zuletzt /, dot: '' },
    { name: 'synchronised before, started offline', online: false, sync: undefined, footer: OFFLINE_FOOTER, line: OFFLINE_LINE, dot: 'off' },
    { name: 'never synchronised here, offline', online: false, sync: { userEmail: '', lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] }, footer: OFFLINE_FOOTER, line: OFFLINE_LINE, dot: 'off' },
    { name: 'offline after a failed run', online: false, sync: undefined, error: UNREACHABLE, footer: OFFLINE_FOOTER, line: OFFLINE_LINE, dot: 'off' },
    { name: 'failed run, service reached', online: true, sync: undefined, error: 'Unerwartete Antwort des Servers.', footer: 'Sync-Fehler', line: 'Synchronisierung fehlgeschlagen: Unerwartete Antwort des Servers.', dot: 'err' },
  ];
  for (const c of cases) {
    service();
    page(c.sync);
    acct.info = { email: 'a@b.de', online: c.online };
    run.error = c.error || '';
    syncStatusUpdate();
    const text = $('st-sync-t').textContent;
    if (typeof c.footer === 'string') assert.equal(text, c.footer, c.name);
    else assert.match(text, c.footer, c.name);
    assert.equal(footerText(), text, c.name);
    if (typeof c.line === 'string') assert.equal(syncLine(), c.line, c.name);
    else assert.match(syncLine(), c.line, c.name);
    const dot = $('st-dot').classList;
    assert.deepEqual(['off', 'err'].filter(k => dot.contains(k)), c.dot ? [c.dot] : [], c.name + ': dot');
  }
});

test('started offline: asks again every 30 s and 3 s after a save, and sends the edit once the service answers', async t => {
  t.mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: Date.parse('2026-05-01T08:00:00.000Z') });
  const svc = service();
  page();
  await loadAcct();
  await flush();
  assert.equal(acct.info.online, false);
  assert.equal($('st-sync-t').textContent, OFFLINE_FOOTER);
  const wait = async ms => { t.mock.timers.tick(ms); await flush(); };
  await wait(29_999);
  assert.equal(svc.asked(), 1, 'nothing before 30 s');
  await wait(1);
  assert.equal(svc.asked(), 2, 'asked again after 30 s');
  await wait(30_000);
  assert.equal(svc.asked(), 3, 'and again 30 s later');

  state.data.snippets.push({ id: 'e1', trigger: 'mfg', text: 'Mit freundlichen Grüßen', updatedAt: new Date().toISOString(), deletedAt: null });
  saveData();
  await wait(2_999);
  assert.equal(svc.asked(), 3);
  await wait(1);
  assert.equal(svc.asked(), 4, 'a save asks 3 s after it');
  assert.equal($('st-sync-t').textContent, OFFLINE_FOOTER, 'the edit waits unsent: no success claimed');
  assert.equal(syncLine(), OFFLINE_LINE);
  assert.equal(svc.bodies.length, 0);

  svc.up = true;
  await wait(29_999);
  assert.equal(svc.bodies.length, 0);
  await wait(1);
  assert.equal(acct.info.online, true, 'the service answered');
  await wait(500);
  // The save stamped the computer list too; it travels beside the edit.
  assert.deepEqual(svc.bodies.map(b => b.changes.filter(r => r.kind !== 'setting').map(r => r.id)), [['e1']], 'the edit went out without a focus change');
  assert.match($('st-sync-t').textContent, /^Synchronisiert · \d\d:\d\d$/);
  assert.equal($('st-dot').classList.contains('off'), false);

  // Reached again, the page stops asking.
  const asked = svc.asked();
  await wait(120_000);
  assert.equal(svc.asked(), asked);
});

test('offline, the manual button asks once and says so; the asking goes on', async t => {
  t.mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 1_000_000 });
  const svc = service();
  page();
  await loadAcct();
  $('toast').innerHTML = '';
  await syncNow(true);
  assert.equal($('toast').innerHTML, 'Der Server ist gerade nicht erreichbar');
  assert.equal(svc.asked(), 2);
  assert.equal($('st-sync-t').textContent, OFFLINE_FOOTER);
  svc.up = true;
  t.mock.timers.tick(30_000);
  await flush();
  t.mock.timers.tick(500);
  await flush();
  assert.equal(svc.bodies.length, 1);
});

test('a background start offline asks only on its own schedule, every 30 s', async t => {
  const { svc, done } = await startInBackground(t);
  await seconds(t, 95);
  // The start's question, then the loop's at 31, 62 and 93 s.
  assert.equal(svc.asked(), 4);
  await seconds(t, 60);
  await done;
  state.background = false;
});

test('a background start offline whose window the user opens goes on asking every 30 s and then sends', async t => {
  const { svc, done } = await startInBackground(t);
  await seconds(t, 5);
  svc.background = false;
  await seconds(t, 2);
  await done;
  assert.equal(state.background, false);
  const asked = svc.asked();
  svc.up = true;
  t.mock.timers.tick(30_000);
  await flush();
  assert.equal(svc.asked(), asked + 1, 'asked again on the foreground schedule');
  t.mock.timers.tick(500);
  await flush();
  assert.equal(svc.bodies.length, 1);
});

test('a save while the question to the service is still on its way asks again 3 s after the save', async t => {
  t.mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 1_000_000 });
  const svc = service();
  page();
  await loadAcct();
  let answer = null;
  svc.calls = fakeBridge({
    // The service does not answer until the test says so, as over a dead line.
    account_info: () => new Promise(r => { answer = r; }),
    save_data: null,
  });
  t.mock.timers.tick(30_000);
  await flush();
  assert.equal(svc.asked(), 1, 'the question is on its way');
  saveData();
  answer({ email: 'a@b.de', online: false });
  await flush();
  t.mock.timers.tick(3000);
  await flush();
  assert.equal(svc.asked(), 2, 'asked again 3 s after the save, not 30 s after the answer');
});
