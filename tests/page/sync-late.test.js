// Answers that come back after the account they were asked for has gone: a
// sign-out, a deletion ("Endgültig löschen") or a sign-in with another
// account during a wait of the synchronisation or of the account page.
// Such an answer writes nothing: no sync state comes back, no row is merged.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { allSaved } from '../../src/frame/store.js';
import { acct, run, syncNow, setFirstSignIn } from '../../src/features/sync.js';
import { syncFirst } from '../../src/features/sync-first.js';
import { accAction } from '../../src/features/account.js';
import { xs } from '../../src/features/xov.js';
import { fakeBridge, tick } from './fake-bridge.js';

const dom = installFakeDom();
setFirstSignIn(syncFirst);

const T0 = '2026-01-01T00:00:00.000Z';
const flush = async () => { for (let i = 0; i < 30; i++) await tick(); };
const ACCOUNT_ROW = { kind: 'snippet', id: 'vom-konto', updatedAt: '2026-02-01T00:00:00.000Z', deleted: false, body: { trigger: 'k', text: 'vom Konto' } };
const KNOWN = () => ({ userEmail: 'a@b.de', lastSeq: 4, lastPushAt: T0, lastAt: T0, ignored: [], purge: [] });

function page(sync, { background = false, online = true } = {}) {
  state.data = {
    schemaVersion: 1, updatedAt: T0, categories: [], snippets: [], dateStrings: [], hotkeys: [],
    settings: { pcId: 'me', pcs: { me: { name: 'Tisch', color: '#4DA3FF' } } },
  };
  if (sync) state.data.sync = sync;
  state.docLoaded = true;
  state.background = background;
  state.cur = 'text';
  acct.info = { email: 'a@b.de', online };
  Object.assign(acct, { step: 'form', mode: 'login', busy: false, error: '', confirmDel: false });
  Object.assign(run, { busy: false, again: false, manualAgain: false, error: '', lastTry: 0, prompted: '' });
}

// A command whose answer waits until the test lets it go.
function held() {
  let release;
  const answer = new Promise(r => { release = r; });
  return { fn: () => answer, release: v => release(v) };
}

// What the user does while the page waits.
const EVENTS = [
  { name: 'sign-out', act: async () => { accAction('acc-logout'); await flush(); }, info: null,
    sync: (got, atWait, name) => assert.deepEqual(got, atWait, name) },
  { name: 'deletion', act: async () => {
    accAction('acc-del');
    dom.byId('acc-delpw').value = 'kontopw1';
    accAction('acc-del-go');
    await flush();
  }, info: null, sync: (got, atWait, name) => assert.equal(got, undefined, name) },
  { name: 'another account', act: async () => {
    accAction('acc-logout');
    await flush();
    dom.byId('acc-email').value = 'c@d.de';
    dom.byId('acc-pw').value = 'anderes1';
    accAction('acc-login');
    await flush();
  }, info: 'c@d.de', sync: (got, atWait, name) => {
    // The new account's own run may have started (its account is empty).
    if (got && got.userEmail === 'c@d.de') assert.equal(got.lastSeq, 0, name);
    else assert.deepEqual(got, atWait, name);
  } },
];

// Where the page waits, and the answer that comes too late.
const WAITS = [
  { name: 'a pass waits for the service', sync: KNOWN, on: 'sync_request',
    start: () => syncNow(false), late: { changes: [ACCOUNT_ROW], seq: 9, more: false } },
  { name: 'a first sign-in waits for the whole account', sync: () => undefined, on: 'sync_request',
    start: () => syncNow(false), late: { changes: [ACCOUNT_ROW], seq: 9, more: false } },
  { name: 'the import step of a first sign-in waits for its backup', sync: () => undefined, on: 'backup_now',
    start: () => syncNow(false), late: null },
  { name: 'a start in the background asks whether the window is open', sync: () => undefined, on: 'is_background',
    start: () => syncNow(false), late: false, background: true },
  { name: 'a page started offline asks for the account again', sync: KNOWN, on: 'account_info',
    start: () => syncNow(true), late: { email: 'a@b.de', online: true }, online: false },
];

test('an answer that comes after a sign-out, a deletion or another sign-in writes nothing', async t => {
  t.mock.timers.enable({ apis: ['setTimeout', 'setInterval'] });
  for (const w of WAITS) {
    for (const ev of EVENTS) {
      const name = `${w.name}, ${ev.name} meanwhile`;
      page(w.sync(), { background: w.background, online: w.online });
      const wait = held();
      const answers = {
        // The other account is empty.
        sync_request: () => (acct.info && acct.info.email === 'c@d.de' ? { changes: [], seq: 0, more: false } : { changes: [ACCOUNT_ROW], seq: 9, more: false }),
        save_data: null, account_logout: null, account_delete: null, is_background: false, backup_now: null,
        account_login: { email: 'c@d.de', online: true }, account_info: { email: 'a@b.de', online: true },
      };
      answers[w.on] = wait.fn;
      const calls = fakeBridge(answers);
      const done = w.start();
      await flush();
      assert.ok(calls.some(c => c[0] === w.on), `${name}: the page waits`);
      const atWait = structuredClone(state.data.sync);
      await ev.act();
      wait.release(w.late);
      await flush();
      // A manual run shows its spinner 700 ms; the run the new sign-in asked
      // for would start 1.5 s after this one.
      t.mock.timers.tick(800);
      await flush();
      await done;
      await allSaved();

      ev.sync(state.data.sync, atWait, `${name}: the sync state as the user left it`);
      assert.deepEqual(state.data.snippets, [], `${name}: nothing merged`);
      assert.equal(acct.info ? acct.info.email : null, ev.info, `${name}: the account as the user left it`);
      assert.equal(xs, null, `${name}: no dialog for the account that has gone`);
      const saves = calls.filter(c => c[0] === 'save_data');
      if (saves.length) {
        const stored = JSON.parse(saves.at(-1)[1].json);
        ev.sync(stored.sync, atWait, `${name}: data.json`);
        assert.deepEqual(stored.snippets, [], `${name}: nothing merged in data.json`);
      }
      assert.equal(run.busy, false, `${name}: the run ended`);
      assert.equal(run.error, '', `${name}: no error for a run whose account has gone`);
      clearTimeout(run.timer);
      run.again = false;
    }
  }
});

test('the account page takes no answer for a request given up meanwhile', async t => {
  t.mock.timers.enable({ apis: ['setTimeout', 'setInterval'] });
  const cases = [
    { name: 'the code confirmed, then "Abbrechen"', on: 'account_verify_code', late: 'token-alt',
      start: () => { dom.byId('acc-code').value = '123456'; return accAction('acc-verify'); },
      meanwhile: () => accAction('acc-cancel'), want: { step: 'form', setupToken: null, requestId: null, error: '' } },
    { name: 'the code refused after "Abbrechen"', on: 'account_verify_code', late: new Error('Der Code ist falsch oder abgelaufen.'),
      start: () => { dom.byId('acc-code').value = '123456'; return accAction('acc-verify'); },
      meanwhile: () => accAction('acc-cancel'), want: { step: 'form', setupToken: null, requestId: null, error: '' } },
    { name: 'the link opened for a request given up for a new one', on: 'account_poll', late: 'token-alt',
      start: () => { t.mock.timers.tick(3000); },
      meanwhile: async () => {
        accAction('acc-cancel');
        acct.mode = 'register';
        dom.byId('acc-email').value = 'neu@b.de';
        accAction('acc-send');
        await flush();
      }, want: { step: 'code', setupToken: null, requestId: 'req-neu', error: '' } },
    { name: 'a code sent while the user went back to the sign-in', on: 'account_request_link', late: 'req-spät',
      start: () => { accAction('acc-cancel'); acct.mode = 'register'; dom.byId('acc-email').value = 'a@b.de'; accAction('acc-send'); },
      meanwhile: () => accAction('acc-to-login'), want: { step: 'form', mode: 'login', requestId: null } },
    { name: 'a code sent while the user went back to the sign-in and on to the registration again', on: 'account_request_link', late: 'req-spät',
      start: () => { accAction('acc-cancel'); acct.mode = 'register'; dom.byId('acc-email').value = 'a@b.de'; accAction('acc-send'); },
      meanwhile: () => { accAction('acc-to-login'); accAction('acc-to-register'); }, want: { step: 'form', mode: 'register', requestId: null } },
  ];
  for (const c of cases) {
    page(undefined);
    acct.info = null;
    Object.assign(acct, { step: 'code', mode: 'register', requestId: 'req-alt', setupToken: null, error: '' });
    const wait = held();
    const answers = { account_poll: null, account_verify_code: 'token', account_request_link: 'req-neu' };
    const late = c.late;
    answers[c.on] = () => wait.fn().then(() => (late instanceof Error ? Promise.reject(late.message) : late));
    if (c.on === 'account_poll') {
      const { accStartPoll } = await import('../../src/features/account.js');
      accStartPoll();
    }
    fakeBridge(answers);
    c.start();
    await flush();
    await c.meanwhile();
    // The new request's own polls answer nothing yet.
    answers.account_poll = null;
    wait.release();
    await flush();
    for (const [k, v] of Object.entries(c.want)) assert.equal(acct[k], v, `${c.name}: ${k}`);
    assert.equal(acct.busy, false, c.name);
    clearInterval(acct.poll);
    acct.poll = 0;
  }
});
