// One master key for the computers of an account: metadata of another
// master key never replaces this computer's silently; its sealed texts are
// sealed anew under the account's key first, with the passwords asked for,
// and the session and the remembered key follow. Against a fake backend
// whose sealed values name the key they are sealed under.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { allSaved } from '../../src/frame/store.js';
import { sameMasterKey, judgeCrypto, holdBack } from '../../src/rules/crypto-account.js';
import { acct, run, syncNow, syncState, setFirstSignIn, setAdoptKey, footerText, syncLine } from '../../src/features/sync.js';
import { syncFirst } from '../../src/features/sync-first.js';
import { adoptAccountKey, KEY_KEPT, KEY_TAKEN } from '../../src/features/sync-crypto.js';
import { accAction } from '../../src/features/account.js';
import { ensureCrypto, cryptoGo } from '../../src/features/crypto.js';
import { xs, xClose } from '../../src/features/xov.js';
import { installIo } from '../../src/frame/io.js';
import { tick, until } from './fake-bridge.js';
import { meta, sealedUnder, keyOf, fakeBackend, answerQuestion } from './fake-crypto.js';

const dom = installFakeDom();
setFirstSignIn(syncFirst);
setAdoptKey(adoptAccountKey);

const T0 = '2026-01-01T00:00:00.000Z';
const TA = '2026-02-01T00:00:00.000Z';
const TB = '2026-03-01T00:00:00.000Z';
// Metadata of the master keys "A" and "B"; "A2" is key A under a new password.
const MA = meta('A', 'pwA');
const MA2 = meta('A', 'pwA-neu');
const MB = meta('B', 'pwB');
const flush = async () => { for (let i = 0; i < 40; i++) await tick(); };
// A manual run shows its spinner 700 ms: waits until no run is under way.
async function idle(what) {
  for (let i = 0; i < 100 && run.busy; i++) await new Promise(r => setTimeout(r, 50));
  assert.equal(run.busy, false, what);
  await flush();
}

test('another master key is told from a new password', () => {
  const cases = [
    ['the same key under a new password', MA, MA2, true],
    ['another key', MA, MB, false],
    ['the recovery wrap in its array form', MA, { ...MA2, wrapRec: [MA.wrapRec.n, MA.wrapRec.c] }, true],
    ['no metadata', MA, null, false],
  ];
  for (const [name, a, b, want] of cases) assert.equal(sameMasterKey(a, b), want, name);
});

test('metadata of another key never reaches the merge; the newest key is the account\'s', () => {
  const row = (v, t) => ({ kind: 'setting', id: 'crypto', updatedAt: t, deleted: false, body: { v } });
  const other = { kind: 'snippet', id: 's', updatedAt: TA, deleted: false, body: { trigger: 's', text: 'x' } };
  const mine = (v, t) => ({ crypto: v, _st: { crypto: { v: JSON.stringify(v), t } } });
  const cases = [
    { name: 'no metadata here: the merge takes it', settings: {}, wait: null, rows: [row(MA, TA)], merged: [MA], want: null },
    { name: 'this key under a new password', settings: mine(MA, T0), wait: null, rows: [row(MA2, TA)], merged: [MA2], want: null },
    { name: 'another key, newer: waited for', settings: mine(MB, T0), wait: null, rows: [row(MA, TA)], merged: [], want: { v: MA, t: TA } },
    { name: 'another key, older: this one is the account\'s', settings: mine(MB, TB), wait: null, rows: [row(MA, TA)], merged: [], want: null },
    { name: 'the awaited key under a new password', settings: mine(MB, T0), wait: { v: MA, t: TA }, rows: [row(MA2, TB)], merged: [], want: { v: MA2, t: TB } },
    { name: 'an older row of the awaited key', settings: mine(MB, T0), wait: { v: MA2, t: TB }, rows: [row(MA, TA)], merged: [], want: { v: MA2, t: TB } },
    { name: 'this key newer than the awaited one: nothing awaited', settings: mine(MB, T0), wait: { v: MA, t: TA }, rows: [row(MB, TB)], merged: [MB], want: null },
    { name: 'an older row of another key beside a newer one of this key', settings: mine(MB, T0), wait: null, rows: [row(MB, TB), row(MA, TA)], merged: [MB], want: null },
    { name: 'another key, older, and this one never reached the account: waited for', settings: mine(MB, TB), wait: null, unsent: true, rows: [row(MA, TA)], merged: [], want: { v: MA, t: TA } },
    { name: 'this key under a new password, never sent', settings: mine(MA, TB), wait: null, unsent: true, rows: [row(MA2, TA)], merged: [MA2], want: null },
  ];
  for (const c of cases) {
    const r = judgeCrypto(c.settings, c.wait, [other, ...c.rows], !!c.unsent);
    assert.deepEqual(r.rows.filter(x => x.kind === 'setting').map(x => x.body.v), c.merged, c.name);
    assert.ok(r.rows.includes(other), c.name + ': the other rows stay');
    assert.deepEqual(r.wait, c.want, c.name);
  }
});

test('while waiting, a pass keeps this computer\'s metadata and live sealed texts back', () => {
  const rows = [
    { kind: 'setting', id: 'crypto', updatedAt: TB, deleted: false, body: { v: MB } },
    { kind: 'setting', id: 'theme', updatedAt: TB, deleted: false, body: { v: 'dark' } },
    { kind: 'snippet', id: 'geheim', updatedAt: TB, deleted: false, body: { trigger: 'g', text: '', encrypted: true, enc: sealedUnder('B', 'x') } },
    { kind: 'snippet', id: 'weg', updatedAt: TB, deleted: true, body: { trigger: 'w', text: '', encrypted: true, enc: sealedUnder('B', 'y') } },
    { kind: 'snippet', id: 'klar', updatedAt: TB, deleted: false, body: { trigger: 'k', text: 'klar' } },
  ];
  const r = holdBack(rows);
  assert.deepEqual(r.send.map(x => x.id), ['theme', 'weg', 'klar']);
  assert.deepEqual(r.held, [{ kind: 'snippet', id: 'geheim' }]);
});

// --- the page against a fake backend and a fake service ---

// A service that keeps every row, and the page's bridge to it.
function world({ passwords = { A: 'pwA', B: 'pwB' }, rows = [] } = {}) {
  const k = fakeBackend(passwords);
  const svc = { rows: [...rows], bodies: [], saved: [] };
  const answers = {
    ...k.answers,
    sync_request: ({ body }) => {
      svc.bodies.push(body);
      svc.rows.push(...body.changes);
      return { changes: svc.rows.slice(body.since), seq: svc.rows.length, more: false };
    },
    save_data: ({ json }) => { svc.saved.push(JSON.parse(json)); return null; },
    backup_now: null, is_background: false, account_info: { email: 'a@b.de', online: true },
  };
  installIo({
    bridge: true,
    call(name, args) {
      k.calls.push(name);
      try {
        const a = answers[name];
        return Promise.resolve(typeof a === 'function' ? a(args) : a === undefined ? null : a);
      } catch (e) {
        return Promise.reject(e);
      }
    },
    listen() {}, localGet: () => null, localSet() {}, notify() {},
  });
  return { k, svc, answers, passwords };
}

const cryptoRow = (v, t) => ({ kind: 'setting', id: 'crypto', updatedAt: t, deleted: false, body: { v } });
const sealedRow = (id, key, text, t) => ({ kind: 'snippet', id, updatedAt: t, deleted: false, body: { trigger: id, text: '', encrypted: true, enc: sealedUnder(key, text) } });
// The account after B's earlier pass (its key and snippet) and A's setup, newer.
const ACCOUNT = () => [cryptoRow(MB, T0), sealedRow('b-pin', 'B', 'PIN von B', T0), cryptoRow(MA, TA), sealedRow('a-pin', 'A', 'PIN von A', TA)];

// The account's newest metadata opens the newest version of every sealed record.
function accountOpens(svc) {
  const last = new Map();
  for (const r of svc.rows) {
    const k = r.kind + ':' + r.id;
    if (!last.has(k) || r.updatedAt > last.get(k).updatedAt) last.set(k, r);
  }
  const key = last.get('setting:crypto').body.v.wrapPw.c.split('|')[0];
  for (const r of last.values()) if (r.kind === 'snippet' && !r.deleted && r.body.enc) assert.equal(keyOf(r.body.enc), key, r.id + ' in the account');
}

// Computer B: its own key B, one sealed snippet, and maybe a "Geheim" one.
const SYNCED = '2026-01-15T00:00:00.000Z';
function computerB({ security, sync = { userEmail: 'a@b.de', lastSeq: 2, lastPushAt: SYNCED, lastAt: SYNCED, ignored: [], purge: [] }, local = false } = {}) {
  const snippets = [{ id: 'b-pin', trigger: 'pin', text: '', encrypted: true, enc: sealedUnder('B', 'PIN von B'), updatedAt: T0, deletedAt: null }];
  if (local) snippets.push({ id: 'b-lokal', trigger: 'lok', text: '', encrypted: true, enc: sealedUnder('B', 'nur hier'), localOnly: true, updatedAt: T0, deletedAt: null });
  state.data = {
    schemaVersion: 1, updatedAt: T0, categories: [], snippets, dateStrings: [], hotkeys: [],
    settings: { pcId: 'b', pcs: { b: { name: 'B', color: '#4DA3FF' } }, crypto: MB, _st: { crypto: { v: JSON.stringify(MB), t: T0 } }, ...(security ? { security } : {}) },
  };
  if (sync) state.data.sync = sync;
  state.docLoaded = true;
  state.background = false;
  state.cur = 'text';
  acct.info = { email: 'a@b.de', online: true };
  Object.assign(run, { busy: false, again: false, manualAgain: false, error: '', prompted: '', keyAsked: '' });
  dom.byId('toast').innerHTML = '';
}

const answer = (kind, fields) => answerQuestion(dom, kind, fields);

// Every sealed text of the document opens under its stored metadata.
function opensUnderStored(d) {
  const key = d.settings.crypto.wrapPw.c.split('|')[0];
  for (const s of d.snippets.filter(x => x.enc && !x.deletedAt)) assert.equal(keyOf(s.enc), key, `${s.id} under key ${key}`);
}
const sentIds = svc => svc.bodies.flatMap(b => b.changes).map(c => c.kind === 'setting' ? 'setting:' + c.id + ':' + (c.body.v.saltRec || '') : c.id + ':' + (c.body.enc ? keyOf(c.body.enc) : ''));

test('a pass that meets the account\'s key asks for both passwords and seals this computer\'s texts anew under it', async () => {
  const cases = [
    { name: 'remembered', security: undefined, remembered: 'A', locked: false },
    { name: 'asked at every use', security: { mode: 'always', minutes: 0 }, remembered: null, locked: true },
  ];
  for (const c of cases) {
    const { k, svc } = world({ rows: ACCOUNT() });
    computerB({ security: c.security, local: true });
    const pass = syncNow(false);
    await answer('adopt', { 'cr-old': 'falsch', 'cr-pw': 'pwA' });
    assert.equal(dom.byId('toast').innerHTML, 'Das bisherige Master-Passwort dieses PCs stimmt nicht.', c.name);
    await answer('adopt', { 'cr-old': 'pwB', 'cr-pw': 'pwB' });
    assert.equal(dom.byId('toast').innerHTML, 'Das Master-Passwort deines Kontos stimmt nicht.', c.name);
    await answer('adoptAccount', { 'cr-pw': 'pwA' });
    await pass;
    await allSaved();
    const d = state.data;
    assert.deepEqual(d.settings.crypto, MA, c.name + ': the account\'s metadata');
    assert.equal(d.settings._st.crypto.t, TA, c.name + ': with the account\'s stamp');
    assert.deepEqual(d.snippets.map(s => [s.id, keyOf(s.enc)]), [['b-pin', 'A'], ['b-lokal', 'A'], ['a-pin', 'A']], c.name);
    assert.equal(d.snippets[0].enc.c, 'A:PIN von B', c.name + ': the same text');
    opensUnderStored(d);
    opensUnderStored(svc.saved.at(-1));
    assert.equal(k.remembered, c.remembered, c.name + ': the remembered key followed');
    assert.equal(k.session === null, c.locked, c.name + ': the session as the mode wants it');
    // The re-sealed snippet went out in this pass; key B never did.
    const sent = sentIds(svc);
    assert.ok(sent.includes('b-pin:A'), c.name + ': ' + sent);
    assert.ok(!sent.some(x => x.endsWith(':B') || x === 'setting:crypto:rec-B'), c.name + ': ' + sent);
    assert.equal(syncState().cryptoWait, undefined);
    accountOpens(svc);
  }
});

test('a key open or remembered here opens this computer\'s texts: only the account\'s password is asked', async () => {
  const cases = [
    { name: 'remembered', security: undefined, remembered: 'B', session: null, ask: 'adoptAccount', after: { remembered: 'A', session: 'A' } },
    { name: 'open for the session', security: { mode: 'session', minutes: 0 }, remembered: null, session: 'B', ask: 'adoptAccount', after: { remembered: null, session: 'A' } },
    // A key.bin of an earlier setup opens none of them: it is not this computer's key.
    { name: 'a stale remembered key', security: undefined, remembered: 'X', session: null, ask: 'adopt', after: { remembered: 'A', session: 'A' } },
  ];
  for (const c of cases) {
    const { k, svc } = world({ rows: ACCOUNT() });
    computerB({ security: c.security, local: true });
    k.remembered = c.remembered;
    k.session = c.session;
    const pass = syncNow(false);
    await answer(c.ask, c.ask === 'adopt' ? { 'cr-old': 'pwB', 'cr-pw': 'pwA' } : { 'cr-pw': 'pwA' });
    await pass;
    await allSaved();
    const d = state.data;
    assert.deepEqual(d.settings.crypto, MA, c.name);
    assert.deepEqual(d.snippets.map(s => [s.id, s.enc.c]), [['b-pin', 'A:PIN von B'], ['b-lokal', 'A:nur hier'], ['a-pin', 'A:PIN von A']], c.name);
    opensUnderStored(svc.saved.at(-1));
    assert.deepEqual({ remembered: k.remembered, session: k.session }, c.after, c.name + ': the key the mode keeps');
    assert.ok(sentIds(svc).includes('b-pin:A'), c.name);
    accountOpens(svc);
  }
});

test('a cancelled question replaces nothing; the sealed texts stay home until the button asks again', async () => {
  const { k, svc } = world({ rows: ACCOUNT() });
  computerB();
  k.remembered = 'B';
  const pass = syncNow(false);
  await answer('adoptAccount', null);
  await pass;
  await allSaved();
  assert.equal(dom.byId('toast').innerHTML, KEY_KEPT);
  const d = state.data;
  assert.deepEqual(d.settings.crypto, MB, 'this computer\'s metadata stays');
  assert.deepEqual(d.snippets.find(s => s.id === 'b-pin').enc, sealedUnder('B', 'PIN von B'));
  assert.equal(k.remembered, 'B', 'the remembered key stays');
  assert.deepEqual(syncState().cryptoWait, { v: MA, t: TA });
  assert.ok(!sentIds(svc).some(x => x.endsWith(':B') || x === 'setting:crypto:rec-B'), 'nothing of key B went out');

  // An edit of the sealed snippet meanwhile stays home; so does a new
  // password of this computer's key. A later automatic pass does not ask again.
  d.snippets[0].updatedAt = '2027-01-01T00:00:00.000Z';
  d.settings.crypto = meta('B', 'pwB2');
  const bodies = svc.bodies.length;
  await syncNow(false);
  assert.equal(xs, null, 'no question');
  assert.ok(svc.bodies.length > bodies);
  assert.ok(!sentIds(svc).some(x => x.endsWith(':B') || x === 'setting:crypto:rec-B'), 'still nothing of key B');
  assert.deepEqual(syncState().held, [{ kind: 'snippet', id: 'b-pin' }]);

  // The account view's button asks again.
  accAction('acc-sync');
  await answer('adoptAccount', { 'cr-pw': 'pwA' });
  await idle('the manual run');
  assert.equal(dom.byId('toast').innerHTML, KEY_TAKEN, 'the pass\'s note does not cover it');
  assert.deepEqual(state.data.settings.crypto, MA);
  opensUnderStored(state.data);
  assert.ok(sentIds(svc).includes('b-pin:A'), 'the held snippet went out, sealed under the account\'s key');
  assert.equal(syncState().held, undefined);
  assert.equal(k.remembered, 'A');
  accountOpens(svc);
});

test('a first sign-in asks before the comparison; the dialog does not offer the key', async () => {
  const cases = [
    { name: 'taken', reply: { 'cr-old': 'pwB', 'cr-pw': 'pwA' }, crypto: MA, key: 'A', toast: KEY_TAKEN },
    { name: 'cancelled', reply: null, crypto: MB, key: 'B', toast: KEY_KEPT },
  ];
  for (const c of cases) {
    // The account's key is older than this computer's: at a first sign-in
    // the account is the reference all the same.
    const { svc } = world({ rows: [cryptoRow(MA, '2025-01-01T00:00:00.000Z'), sealedRow('a-pin', 'A', 'PIN von A', TA)] });
    computerB({ sync: null });
    let toasts = [];
    const first = syncNow(false);
    await answer('adopt', c.reply);
    toasts.push(dom.byId('toast').innerHTML);
    await first;
    // This computer holds data of its own: the comparison asks.
    await until(() => xs && xs.mode === 'import', c.name + ': the comparison');
    assert.ok(!xs.items.some(it => it.kind === 'settings' && 'crypto' in it.inc), c.name + ': the key is no choice');
    const { xImportGo } = await import('../../src/features/transfer-dialog.js');
    await xImportGo();
    await idle(c.name + ': the run after the import step');
    await allSaved();
    assert.equal(toasts[0], c.toast, c.name);
    const d = state.data;
    assert.deepEqual(d.settings.crypto, c.crypto, c.name);
    assert.equal(keyOf(d.snippets.find(s => s.id === 'b-pin').enc), c.key, c.name);
    if (c.key === 'A') opensUnderStored(d);
    assert.ok(!sentIds(svc).some(x => x.endsWith(':B') || x === 'setting:crypto:rec-B'), c.name + ': nothing of key B went out');
    assert.equal(sentIds(svc).includes('b-pin:A'), c.key === 'A', c.name);
    assert.deepEqual(syncState().cryptoWait, c.key === 'B' ? { v: MA, t: '2025-01-01T00:00:00.000Z' } : undefined, c.name);
  }
});

test('a first sign-in\'s comparison waits for an open question instead of ending it', async () => {
  const plain = { kind: 'snippet', id: 'acc-1', updatedAt: TA, deleted: false, body: { trigger: 'kto', text: 'vom Konto' } };
  world({ rows: [cryptoRow(MB, T0), sealedRow('b-pin', 'B', 'PIN von B', T0), plain] });
  computerB({ sync: null });
  dom.byId('xov').classList.add('overlay');
  const question = ensureCrypto();
  await until(() => xs && xs.mode === 'crypto', 'the password question');
  await syncNow(false);
  clearTimeout(run.timer);
  assert.equal(xs && xs.mode, 'crypto', 'the question is still open');
  assert.equal(run.prompted, '', 'the comparison is still to come');
  dom.byId('cr-pw').value = 'pwB';
  cryptoGo();
  assert.equal(await question, true, 'the question answered as asked');
  await syncNow(false);
  await until(() => xs && xs.mode === 'import', 'the comparison, once the question has ended');
  xClose();
  dom.byId('xov').classList.remove('overlay');
});

test('a first sign-in without a key of its own takes the account\'s, with the account\'s stamp', async () => {
  const { svc } = world({ rows: [cryptoRow(MA, TA), sealedRow('a-pin', 'A', 'PIN von A', TA)] });
  computerB({ sync: null });
  delete state.data.settings.crypto;
  delete state.data.settings._st;
  state.data.snippets = [];
  await syncNow(false);
  await idle('the first sign-in');
  assert.deepEqual(state.data.settings.crypto, MA);
  assert.equal(state.data.settings._st.crypto.t, TA);
  assert.equal(xs, null, 'no question');
  assert.ok(!svc.bodies.flatMap(b => b.changes).some(c => c.kind === 'setting' && c.id === 'crypto' && c.updatedAt !== TA), 'no newer version of it went out');
});

test('a setup never writes over metadata a pass brought while it waited', async () => {
  const cases = [
    { name: 'brought while the question is open', during: 'question' },
    { name: 'brought while the key is made', during: 'setup' },
  ];
  for (const c of cases) {
    const { k, answers } = world();
    computerB();
    state.data.snippets = [];
    delete state.data.settings.crypto;
    delete state.data.settings._st;
    const bring = () => {
      state.data.settings = { ...state.data.settings, crypto: MA, _st: { crypto: { v: JSON.stringify(MA), t: TA } } };
    };
    const setup = answers.crypto_setup;
    if (c.during === 'setup') answers.crypto_setup = args => { bring(); return setup(args); };
    const p = ensureCrypto(null);
    await until(() => xs && xs.kind === 'setup', c.name);
    if (c.during === 'question') bring();
    dom.byId('cr-pw').value = 'pwNeu12';
    dom.byId('cr-pw2').value = 'pwNeu12';
    cryptoGo();
    await answer('unlock', { 'cr-pw': 'pwA' });
    assert.equal(await p, true, c.name);
    assert.deepEqual(state.data.settings.crypto, MA, c.name + ': the account\'s metadata stays');
    assert.equal(k.session, 'A', c.name + ': the session holds the account\'s key');
    assert.equal(k.remembered, 'A', c.name + ': and so does the remembered key');
    assert.equal(k.calls.includes('crypto_setup'), c.during === 'setup', c.name);
  }
});

test('an answer to the question after a sign-out or deletion replaces nothing', async () => {
  const cases = [
    { name: 'sign-out', act: () => accAction('acc-logout'), sync: true },
    { name: 'deletion', act: () => { dom.byId('acc-delpw').value = 'kontopw1'; accAction('acc-del-go'); }, sync: false },
  ];
  for (const c of cases) {
    const { k, answers } = world({ rows: ACCOUNT() });
    answers.account_logout = null;
    answers.account_delete = null;
    computerB();
    k.remembered = 'B';
    const pass = syncNow(false);
    await until(() => xs && xs.kind === 'adoptAccount', c.name + ': the question');
    c.act();
    await flush();
    await answer('adoptAccount', { 'cr-pw': 'pwA' });
    await pass;
    await allSaved();
    const d = state.data;
    assert.deepEqual(d.settings.crypto, MB, c.name);
    assert.deepEqual(d.snippets.find(s => s.id === 'b-pin').enc, sealedUnder('B', 'PIN von B'), c.name);
    assert.equal(k.remembered, 'B', c.name + ': the remembered key stays');
    assert.equal('sync' in d, c.sync, c.name);
    assert.equal(k.calls.includes('crypto_encrypt'), false, c.name);
  }
});

test('the remembered key follows only metadata that is stored: a sign-out while sealing anew leaves key.bin, a refused remember forgets it', async () => {
  const cases = [
    { name: 'signed out while sealing', signOut: true, refuse: false, remembered: 'B', meta: MB },
    { name: 'remember refused', signOut: false, refuse: true, remembered: null, meta: MA },
  ];
  for (const c of cases) {
    const { k, answers } = world({ rows: ACCOUNT() });
    answers.account_logout = null;
    const encrypt = answers.crypto_encrypt;
    answers.crypto_encrypt = (args) => { if (c.signOut) accAction('acc-logout'); return encrypt(args); };
    if (c.refuse) answers.crypto_remember = () => { throw 'key.bin: kein Platz'; };
    computerB();
    k.remembered = 'B';
    const pass = syncNow(false);
    await answer('adoptAccount', { 'cr-pw': 'pwA' });
    await pass;
    await allSaved();
    assert.deepEqual(state.data.settings.crypto, c.meta, c.name + ': the stored metadata');
    assert.equal(k.remembered, c.remembered, c.name + ': the remembered key');
    assert.equal(k.session, null, c.name + ': the session is locked again');
  }
});

// The newest row of a record in the account.
function newest(svc, id) {
  return svc.rows.filter(r => r.id === id).reduce((a, r) => (!a || r.updatedAt > a.updatedAt ? r : a), null);
}

test('a text sealed anew never beats an edit made elsewhere before it; that edit gets the new seal', async () => {
  const { svc } = world({ rows: ACCOUNT() });
  computerB();
  const pass = syncNow(false);
  await answer('adopt', { 'cr-old': 'pwB', 'cr-pw': 'pwA' });
  await pass;
  await allSaved();
  assert.equal(keyOf(state.data.snippets[0].enc), 'A');
  // Computer A switched b-pin to "Sofort" before B sealed it anew, while it
  // held B's sealed value, and sends it only now.
  const edited = '2026-01-20T00:00:00.000Z';
  svc.rows.push({ kind: 'snippet', id: 'b-pin', updatedAt: edited, deleted: false, body: { trigger: 'pin', text: '', mode: 'instant', encrypted: true, enc: sealedUnder('B', 'PIN von B') } });
  await syncNow(false);
  await allSaved();
  const s = state.data.snippets.find(x => x.id === 'b-pin');
  assert.equal(s.mode, 'instant', 'the edit made before the new seal stays');
  assert.deepEqual(s.enc, sealedUnder('A', 'PIN von B'), 'under the account\'s key');
  assert.ok(s.updatedAt > edited, 'and goes out as newer than the edit');
  opensUnderStored(state.data);
  const row = newest(svc, 'b-pin');
  assert.equal(row.body.mode, 'instant', 'the account holds the edit');
  accountOpens(svc);
  // The next pass sends nothing of it again.
  const bodies = svc.bodies.length;
  await syncNow(false);
  assert.ok(!svc.bodies.slice(bodies).flatMap(b => b.changes).some(c => c.id === 'b-pin'));
});

test('a key that becomes the account\'s after this computer took one is asked for at the next pass', async () => {
  const TC = '2026-04-01T00:00:00.000Z';
  const MC = meta('C', 'pwC');
  const { svc } = world({ passwords: { A: 'pwA', B: 'pwB', C: 'pwC' }, rows: ACCOUNT() });
  computerB();
  const pass = syncNow(false);
  await answer('adopt', { 'cr-old': 'pwB', 'cr-pw': 'pwA' });
  await pass;
  await allSaved();
  assert.deepEqual(state.data.settings.crypto, MA);
  // A third computer set up its own key before it met the account's, later
  // than A's: its key is the account's now.
  svc.rows.push(cryptoRow(MC, TC), sealedRow('c-pin', 'C', 'PIN von C', TC));
  const next = syncNow(false);
  // The key taken is remembered here: only the account's password is asked.
  await answer('adoptAccount', { 'cr-pw': 'pwC' });
  await next;
  await allSaved();
  assert.deepEqual(state.data.settings.crypto, MC);
  assert.equal(syncState().cryptoWait, undefined);
  opensUnderStored(state.data);
  assert.equal(state.data.snippets.find(s => s.id === 'b-pin').enc.c, 'C:PIN von B');
});

// Computer B set up its key B at `t`, after its last pass, and sealed b-pin then.
function keyBSetUpAt(t) {
  computerB();
  state.data.settings._st.crypto.t = t;
  state.data.snippets[0].updatedAt = t;
}
// A pass that meets key A takes it; nothing sealed under B ever went out.
async function takesKeyA(svc) {
  const pass = syncNow(false);
  await answer('adopt', { 'cr-old': 'pwB', 'cr-pw': 'pwA' });
  await pass;
  await allSaved();
  assert.deepEqual(state.data.settings.crypto, MA);
  opensUnderStored(state.data);
  assert.ok(!sentIds(svc).some(x => x.endsWith(':B') || x === 'setting:crypto:rec-B'), 'nothing of key B went out: ' + sentIds(svc));
  assert.ok(sentIds(svc).includes('b-pin:A'));
  accountOpens(svc);
}

test('a key set up here that never reached the account gives way to the account\'s, older or not', async () => {
  const TX = '2026-02-15T00:00:00.000Z';
  const seen = [{ kind: 'setting', id: 'theme', updatedAt: T0, deleted: false, body: { v: 'dark' } }, sealedRow('frei', 'A', 'x', T0)];
  // The account's key A went in after this computer's last pass; this
  // computer set up B later than that, before it met A.
  const { svc } = world({ rows: [...seen, cryptoRow(MA, '2026-01-20T00:00:00.000Z'), sealedRow('a-pin', 'A', 'PIN von A', TA)] });
  keyBSetUpAt(TX);
  await takesKeyA(svc);
});

test('a key set up here whose request never reached the service is not taken for the account\'s: the next pass asks first, and a key come meanwhile is taken before anything sealed goes out', async () => {
  const TX = '2026-02-15T00:00:00.000Z';
  const seen = [{ kind: 'setting', id: 'theme', updatedAt: T0, deleted: false, body: { v: 'dark' } }];
  const { svc, answers } = world({ rows: seen });
  keyBSetUpAt(TX);
  // The account holds no key yet: the pass sends B's, but that request
  // fails on its way; meanwhile another computer's key A goes in.
  const serve = answers.sync_request;
  answers.sync_request = ({ body }) => {
    if (!body.changes.length) return serve({ body });
    answers.sync_request = serve;
    svc.rows.push(cryptoRow(MA, TB), sealedRow('a-pin', 'A', 'PIN von A', TB));
    throw 'Der Server ist nicht erreichbar. Bitte Internetverbindung prüfen.';
  };
  await syncNow(false);
  await idle('the failed pass');
  assert.equal(answers.sync_request, serve, 'the request with B\'s key failed');
  await takesKeyA(svc);
});

// Computer B with a text deleted before it takes the account's key (the
// deleted record keeps its sealed value), after the pass that takes it.
async function takeKeyWithDeletedText() {
  const { svc } = world({ rows: ACCOUNT() });
  computerB();
  state.data.snippets.push({ id: 'b-alt', trigger: 'alt', text: '', encrypted: true, enc: sealedUnder('B', 'alt'), updatedAt: T0, deletedAt: T0 });
  const pass = syncNow(false);
  await answer('adopt', { 'cr-old': 'pwB', 'cr-pw': 'pwA' });
  await pass;
  await allSaved();
  return svc;
}

test('a deleted text sealed anew goes out again under the account\'s key: another computer may bring it back from the deletion', async () => {
  const svc = await takeKeyWithDeletedText();
  const s = state.data.snippets.find(x => x.id === 'b-alt');
  assert.equal(s.deletedAt, T0, 'still deleted');
  assert.deepEqual(s.enc, sealedUnder('A', 'alt'));
  const rows = svc.rows.filter(r => r.id === 'b-alt');
  assert.ok(rows.length && rows.at(-1).deleted, JSON.stringify(rows));
  assert.equal(keyOf(rows.at(-1).body.enc), 'A', 'the deletion that went out opens under the account\'s key');
  assert.ok(!sentIds(svc).some(x => x.endsWith(':B')), 'nothing of key B went out: ' + sentIds(svc));
});

test('a deleted text that a merge brings back after the key was taken gets the account\'s key too', async () => {
  const svc = await takeKeyWithDeletedText();
  // An edit made elsewhere after the deletion brings it back as that
  // computer knew it.
  const back = '2026-05-01T00:00:00.000Z';
  svc.rows.push({ kind: 'snippet', id: 'b-alt', updatedAt: back, deleted: false, body: { trigger: 'alt', text: '', encrypted: true, enc: sealedUnder('B', 'alt') } });
  await syncNow(false);
  await allSaved();
  const s = state.data.snippets.find(x => x.id === 'b-alt');
  assert.equal(s.deletedAt, null);
  assert.deepEqual(s.enc, sealedUnder('A', 'alt'));
  opensUnderStored(state.data);
  accountOpens(svc);
});

test('a new password for a key that went out before is no new key: an older key of the account does not replace it', async () => {
  const seen = [{ kind: 'setting', id: 'theme', updatedAt: T0, deleted: false, body: { v: 'dark' } }, sealedRow('frei', 'B', 'x', T0)];
  const { svc } = world({ rows: seen });
  computerB();
  await syncNow(false);
  // A new password for key B here; meanwhile another computer sent key A,
  // older than the new password.
  const MB2 = meta('B', 'pwB2');
  state.data.settings.crypto = MB2;
  state.data.settings._st.crypto = { v: JSON.stringify(MB2), t: '2099-06-01T00:00:00.000Z' };
  svc.rows.push(cryptoRow(MA, TA), sealedRow('a-pin', 'A', 'PIN von A', TA));
  const p = syncNow(false);
  await flush();
  const asked = !!xs;
  if (xs) xClose();
  await p;
  assert.equal(asked, false, 'no question');
  assert.deepEqual(state.data.settings.crypto, MB2);
  assert.equal(syncState().cryptoWait, undefined);
  assert.ok(sentIds(svc).includes('setting:crypto:rec-B'), 'the new password went out');
});

test('after taking yet another key, a text sealed anew under the key given up is no longer sealed anew', async () => {
  const TC = '2026-04-01T00:00:00.000Z';
  const { svc, passwords } = world({ rows: ACCOUNT() });
  computerB();
  const first = syncNow(false);
  await answer('adopt', { 'cr-old': 'pwB', 'cr-pw': 'pwA' });
  await first;
  await allSaved();
  // The user deletes every sealed text here; then a computer that never
  // took A gives key B a new password, later: B is the account's key again.
  for (const s of state.data.snippets) s.deletedAt = s.updatedAt = '2026-03-15T00:00:00.000Z';
  passwords.B = 'pwB-neu';
  svc.rows.push(cryptoRow(meta('B', 'pwB-neu'), TC));
  const second = syncNow(false);
  await answer('adoptAccount', { 'cr-pw': 'pwB-neu' });
  await second;
  await allSaved();
  assert.equal(state.data.settings.crypto.saltRec, 'rec-B');
  // That computer's later edit brings b-pin back with its value under B.
  svc.rows.push({ ...sealedRow('b-pin', 'B', 'PIN von B', '2026-05-01T00:00:00.000Z'), body: { trigger: 'pin', text: 'neu', encrypted: true, enc: sealedUnder('B', 'PIN von B') } });
  await syncNow(false);
  await allSaved();
  const s = state.data.snippets.find(x => x.id === 'b-pin');
  assert.equal(s.deletedAt, null);
  assert.deepEqual(s.enc, sealedUnder('B', 'PIN von B'));
  opensUnderStored(state.data);
  assert.equal(keyOf(newest(svc, 'b-pin').body.enc), 'B', 'the account holds it under B too');
});

// What the footer and the account line say while texts wait for the
// account's key: never that everything is synchronised.
test('while sealed texts wait for the account\'s key, the status says that they wait', async () => {
  const WAIT = ['Wartet auf Master-Passwort · sendet später', /^Verschlüsselte Bausteine warten auf das Master-Passwort deines Kontos/, 'off'];
  const SYNCED = [/^Synchronisiert · \d\d:\d\d$/, /^✓ Synchronisiert – zuletzt /, ''];
  const { k } = world({ rows: ACCOUNT() });
  computerB({ local: true });
  k.remembered = 'B';
  const pass = syncNow(false);
  await answer('adoptAccount', null);
  await pass;
  await allSaved();
  assert.deepEqual(syncState().cryptoWait, { v: MA, t: TA }, 'the key is waited for');
  const edit = id => async () => {
    state.data.snippets.find(s => s.id === id).updatedAt = new Date(Date.parse('2027-01-01T00:00:00.000Z') + svcTurn++).toISOString();
    await syncNow(false);
  };
  let svcTurn = 0;
  const steps = [
    // Sent before the account's key came: nothing of it waits unsent.
    ['the question declined, nothing edited since', async () => {}, SYNCED],
    // A "Geheim" text never goes out: it waits for nothing.
    ['a text kept on this computer edited', edit('b-lokal'), SYNCED],
    ['a shared sealed text edited: held back', edit('b-pin'), WAIT],
    ['the next pass', async () => syncNow(false), WAIT],
    ['the key taken with the button', async () => {
      accAction('acc-sync');
      await answer('adoptAccount', { 'cr-pw': 'pwA' });
      await idle('the manual run');
    }, SYNCED],
  ];
  for (const [what, step, [footer, line, dot]] of steps) {
    await step();
    const shown = dom.byId('st-sync-t').textContent;
    if (typeof footer === 'string') assert.equal(shown, footer, what); else assert.match(shown, footer, what);
    assert.equal(footerText(), shown, what);
    assert.match(syncLine(), line, what);
    assert.equal(['off', 'err'].find(x => dom.byId('st-dot').classList.contains(x)) || '', dot, what + ': the dot');
  }
  assert.equal(syncState().held, undefined, 'nothing held any more');
});
