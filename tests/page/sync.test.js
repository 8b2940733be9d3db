// The page's synchronisation against a fake bridge and a fake service, with
// fake timers for the retries, the follow-up runs and the background start.
import test, { mock, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-page.js';
import { installIo } from '../../src/frame/io.js';
import { state } from '../../src/frame/state.js';
import { register } from '../../src/frame/register.js';
import {
  acct, run, syncState, syncRound, syncNow, scheduleSync, addIgnored, passNote, footerText, syncApplyRows, syncListeners,
} from '../../src/features/sync.js';
import { handleAction, bgSyncThenExit } from '../../src/features/actions.js';
import { setLocalOnly } from '../../src/rules/model.js';
import { Transfer } from '../../src/transfer.js';
import { setFirstSignIn } from '../../src/features/sync.js';
import { syncFirst } from '../../src/features/sync-first.js';
import { qRender, qOpen, qState } from '../../src/features/palette.js';

const $ = installFakeDom();
const T0 = '2026-01-01T00:00:00.000Z';
const flush = async () => { for (let i = 0; i < 20; i++) await new Promise(r => setImmediate(r)); };
// A run's timer left by a test is cleared under that test's fake clock: a
// later test's clock would stall on it.
afterEach(() => { clearTimeout(run.timer); run.timer = 0; });

// The service as the page sees it through `sync_request`: it stores every
// pushed row, numbers them and answers one page beyond `since`.
function fakeService({ page = 100, fail = [] } = {}) {
  const rows = [];
  const bodies = [];
  const seqs = [];
  const calls = [];
  const answers = {
    sync_request: ({ body }) => {
      bodies.push(body);
      if (fail.length) return Promise.reject(fail.shift());
      rows.push(...body.changes);
      const end = Math.min(rows.length, body.since + page);
      seqs.push(end);
      return Promise.resolve({ changes: rows.slice(body.since, end), seq: end, more: end < rows.length });
    },
    save_data: () => Promise.resolve(null),
    is_background: () => Promise.resolve(true),
    exit_background: () => Promise.resolve(null),
    account_info: () => Promise.resolve({ email: 'a@b.de', online: true }),
    quit_app: () => Promise.resolve(null),
  };
  installIo({
    bridge: true,
    call: (name, args) => { calls.push(name); return answers[name] ? answers[name](args) : Promise.resolve(null); },
    notify: () => {},
  });
  return { rows, bodies, seqs, calls, answers };
}

function freshPage(lists = {}, sync = { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] }) {
  state.data = { schemaVersion: 1, updatedAt: T0, categories: [], snippets: [], dateStrings: [], hotkeys: [],
    settings: { pcId: 'me' }, sync, ...lists };
  state.docLoaded = true;
  state.background = false;
  acct.info = { email: 'a@b.de', online: true };
  acct.loaded = true;
  clearTimeout(run.timer);
  Object.assign(run, { busy: false, again: false, manualAgain: false, timer: 0, error: '', lastTry: 0, ok: 0, prompted: '', redrawPending: false });
}
const snippets = n => Array.from({ length: n }, (_, i) => ({ id: 's' + String(i).padStart(4, '0'), trigger: 't' + i, text: 'x', updatedAt: T0, deletedAt: null }));

test('a pass sends its rows in slices of 100 and asks again while more wait', async () => {
  const cases = [
    { name: '250 rows, service pages of 60', n: 250, page: 60, want: [100, 0, 100, 0, 50] },
    { name: 'nothing pending still pulls once', n: 0, page: 100, want: [0] },
    { name: 'exactly 100', n: 100, page: 100, want: [100] },
  ];
  for (const c of cases) {
    const svc = fakeService({ page: c.page });
    freshPage({ snippets: snippets(c.n) });
    const r = await syncRound();
    assert.deepEqual(svc.bodies.map(b => b.changes.length), c.want, c.name);
    assert.deepEqual(r, { changed: false, received: c.n, sent: c.n }, c.name);
    const st = syncState();
    assert.equal(st.lastSeq, c.n, c.name);
    assert.ok(st.lastPushAt && st.lastAt, c.name);
    // Every request asks from where the answer before it ended.
    assert.deepEqual(svc.bodies.map(b => b.since), [0, ...svc.seqs.slice(0, -1)], c.name);
  }
});

test('a pass sends purge rows last and then forgets them; a record stamped at lastPushAt goes again', async () => {
  const svc = fakeService();
  freshPage({ snippets: [{ id: 'a', trigger: 'a', updatedAt: '2026-05-01T00:00:00.000Z' }, { id: 'b', trigger: 'b', updatedAt: T0 }] },
    { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: '2026-05-01T00:00:00.000Z', lastAt: '', ignored: [], purge: [{ kind: 'snippet', id: 'gone' }] });
  await syncRound();
  const sent = svc.bodies[0].changes;
  assert.deepEqual(sent.map(r => r.id), ['a', 'gone']);
  assert.equal(sent[1].deleted, true);
  assert.deepEqual(Object.keys(sent[1].body).sort(), ['deletedAt', 'id']);
  assert.deepEqual(syncState().purge, []);
});

test('"Geheim" switched on and off again before a pass: the record goes out whole, no deletion', async () => {
  const svc = fakeService();
  const rec = { id: 'g', trigger: 'geh', text: 'bleibt', updatedAt: '2026-05-01T00:00:00.000Z', deletedAt: null };
  freshPage({ snippets: [rec, { id: 'p', trigger: 'pw', text: 'nur hier', localOnly: true, updatedAt: T0, deletedAt: null }] },
    { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: '2026-04-01T00:00:00.000Z', lastAt: '', ignored: [], purge: [{ kind: 'snippet', id: 'g' }, { kind: 'snippet', id: 'p' }, { kind: 'snippet', id: 'p' }] });
  await syncRound();
  const sent = svc.bodies[0].changes;
  assert.deepEqual(sent.map(r => [r.id, r.deleted]), [['g', false], ['p', true]]);
  // The echo of its own rows changes nothing here.
  assert.deepEqual(state.data.snippets[0], rec);
  assert.deepEqual(syncState().purge, []);
});

test('a record marked "Geheim" while a pass waits is purged by the next pass', async () => {
  const svc = fakeService();
  freshPage({ snippets: [{ id: 'g', trigger: 'geh', text: 'x', updatedAt: T0, deletedAt: null }] });
  const answer = svc.answers.sync_request;
  svc.answers.sync_request = args => {
    setLocalOnly(state.data.snippets[0], 'snippet', true, state.data);
    svc.answers.sync_request = answer;
    return answer(args);
  };
  await syncRound();
  assert.deepEqual(syncState().purge, [{ kind: 'snippet', id: 'g', at: T0 }]);
  await syncRound();
  assert.deepEqual(svc.bodies[1].changes.filter(r => r.kind !== 'setting').map(r => [r.id, r.deleted]), [['g', true]]);
  assert.deepEqual(syncState().purge, []);
});

test('"Geheim" goes out stamped at the switch, so an edit made elsewhere after it wins', async () => {
  const svc = fakeService();
  const ON = '2026-05-01T00:00:00.000Z', EDIT = '2026-05-02T00:00:00.000Z', LATER = '2026-05-03T00:00:00.000Z';
  const rec = { id: 'g', trigger: 'geh', text: 'x', updatedAt: ON, deletedAt: null };
  freshPage({ snippets: [rec] });
  // The page stamps the record and then marks it; an edit here while it is
  // "Geheim" moves neither the switch nor the deletion.
  setLocalOnly(rec, 'snippet', true, state.data);
  rec.text = 'nur hier';
  rec.updatedAt = LATER;
  const theirs = { kind: 'snippet', id: 'g', updatedAt: EDIT, deleted: false, body: { trigger: 'geh', text: 'dort geändert' } };
  svc.rows.push(theirs);
  await syncRound();
  const purge = svc.bodies[0].changes.find(r => r.id === 'g');
  assert.deepEqual([purge.updatedAt, purge.deleted, purge.body], [ON, true, { id: 'g', deletedAt: ON }]);
  // Another computer that holds the later edit keeps it.
  const there = Transfer.syncMerge({ snippets: [{ ...theirs.body, id: 'g', updatedAt: EDIT, deletedAt: null }] }, [purge], { ignored: [], now: () => LATER, uuid: () => 'u' });
  assert.equal(there.data.snippets[0].text, 'dort geändert');
  assert.equal(there.data.snippets[0].deletedAt, null);
});

test('answers from another computer are merged into the document', async () => {
  const svc = fakeService();
  freshPage({ snippets: [{ id: 'a', trigger: 'x', text: 'mine', updatedAt: T0 }] });
  svc.rows.push({ kind: 'snippet', id: 'b', updatedAt: '2026-02-01T00:00:00.000Z', deleted: false, body: { trigger: 'x', text: 'theirs' } });
  const r = await syncRound();
  assert.equal(r.changed, true);
  assert.deepEqual(state.data.snippets.map(s => s.trigger), ['x', 'x2']);
  // The renamed one goes back in the same pass, stamped just after the version it renamed.
  assert.deepEqual(svc.bodies.map(b => b.changes.filter(c => c.kind === 'snippet').map(c => c.id + ':' + c.body.trigger)), [['a:x'], ['b:x2']]);
  assert.equal(svc.bodies[1].changes.find(c => c.id === 'b').updatedAt, '2026-02-01T00:00:00.001Z');
  assert.equal(r.sent, 2);
});

test('the answers of one request are merged together: a name freed in a later answer is no collision', async () => {
  const T1 = '2026-02-01T00:00:00.000Z';
  const theirs = { kind: 'snippet', id: 'c', updatedAt: T1, deleted: false, body: { trigger: 'x', text: 'theirs' } };
  const moved = { kind: 'snippet', id: 'a', updatedAt: T1, deleted: false, body: { trigger: 'y', text: 'mine' } };
  const svc = fakeService({ page: 1 });
  freshPage({ snippets: [{ id: 'a', trigger: 'x', text: 'mine', updatedAt: T0, deletedAt: null }] }, { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: T1, lastAt: '', ignored: [], purge: [] });
  svc.rows.push(theirs, moved);
  await syncRound();
  assert.deepEqual(state.data.snippets.map(s => [s.id, s.trigger, s.updatedAt]), [['a', 'y', T1], ['c', 'x', T1]]);
  assert.equal(syncState().lastSeq, 2);
  assert.equal(syncState().resend, undefined, 'nothing renamed, nothing to send again');

  // A request that fails midway keeps what came before it, merged, with its place.
  const svc2 = fakeService({ page: 1 });
  freshPage({ snippets: [] }, { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: T1, lastAt: '', ignored: [], purge: [] });
  svc2.rows.push(theirs, moved, { ...moved, id: 'd' });
  const answer = svc2.answers.sync_request;
  svc2.answers.sync_request = args => (svc2.bodies.length === 2 ? (svc2.bodies.push(args.body), Promise.reject('Der Server ist nicht erreichbar.')) : answer(args));
  await assert.rejects(syncRound(), /nicht erreichbar/);
  assert.deepEqual(state.data.snippets.map(s => s.id), ['c', 'a']);
  assert.equal(syncState().lastSeq, 2);
});

test('a record joined elsewhere into one declined here: the pass asks for every row again and takes that one', async () => {
  const T1 = '2026-02-01T00:00:00.000Z';
  const svc = fakeService({ page: 2 });
  freshPage({ snippets: [{ id: 'j', trigger: 'gr', text: 'Hallo', updatedAt: T1, deletedAt: null }, { id: 'x', trigger: 'x', text: 'x', updatedAt: T0, deletedAt: null }] },
    { userEmail: 'a@b.de', lastSeq: 2, lastPushAt: '2026-03-01T00:00:00.000Z', lastAt: '', ignored: ['k'], purge: [] });
  svc.rows.push({ kind: 'snippet', id: 'k', updatedAt: T0, deleted: false, body: { trigger: 'gr', text: 'Hallo', categoryId: 'c1' } },
    { kind: 'snippet', id: 'x', updatedAt: T0, deleted: false, body: { trigger: 'x', text: 'x' } },
    { kind: 'snippet', id: 'j', updatedAt: '2026-02-01T00:00:00.001Z', deleted: true, body: { trigger: 'gr', text: 'Hallo', joinedTo: 'k' } });
  await syncRound();
  assert.deepEqual(state.data.snippets.map(s => [s.id, s.deletedAt ? 'deleted' : 'live', s.categoryId ?? null]),
    [['j', 'deleted', null], ['x', 'live', null], ['k', 'live', 'c1']]);
  assert.deepEqual(syncState().ignored, []);
  assert.equal(syncState().lastSeq, 3);
  assert.deepEqual(svc.bodies.map(b => b.since), [2, 0, 2]);
});

test('a row from another computer with a lone surrogate is merged with U+FFFD in its place', async () => {
  const svc = fakeService();
  freshPage();
  let saved = '';
  svc.answers.save_data = ({ json }) => { saved = json; return Promise.resolve(null); };
  svc.rows.push({ kind: 'snippet', id: 'b', updatedAt: '2026-02-01T00:00:00.000Z', deleted: false,
    body: { trigger: 'x\ud800', text: 'y\udc00', note: { ['k\udbff']: ['\ud83d\ude00', '\ude00'] } } });
  const r = await syncRound();
  assert.equal(r.changed, true);
  const got = state.data.snippets.find(s => s.id === 'b');
  assert.equal(got.trigger, 'x\ufffd');
  assert.equal(got.text, 'y\ufffd');
  assert.deepEqual(got.note, { 'k\ufffd': ['\u{1F600}', '\ufffd'] });
  await flush();
  assert.ok(saved.includes('x\ufffd') && saved.isWellFormed(), 'the saved document holds no lone surrogate');
});

test('the ignored list keeps the last 2000 ids without repeats', () => {
  const old = Array.from({ length: 2000 }, (_, i) => 'o' + i);
  const cases = [
    { list: old, add: ['n1', 'n2', 'n3', 'n4', 'n5'], first: 'o5', last: 'n5', len: 2000 },
    { list: ['a', 'b'], add: ['b', 'c', 'c'], first: 'a', last: 'c', len: 3 },
  ];
  for (const c of cases) {
    const out = addIgnored(c.list, c.add);
    assert.equal(out.length, c.len);
    assert.equal(out[0], c.first);
    assert.equal(out.at(-1), c.last);
  }
  fakeService();
  freshPage({ snippets: [{ id: 'z', trigger: 'g', text: 'same', updatedAt: T0 }] }, { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: '', lastAt: '', ignored: old.slice(), purge: [] });
  // A declined row stays out; an identical twin is no longer ignored (the smaller id stays everywhere).
  syncApplyRows([{ kind: 'snippet', id: 'o7', updatedAt: T0, deleted: false, body: { trigger: 'o7', text: 'declined' } },
    { kind: 'snippet', id: 'twin', updatedAt: T0, deleted: false, body: { trigger: 'G', text: 'same' } }]);
  assert.deepEqual(state.data.snippets.map(s => [s.id, !!s.deletedAt]), [['z', true], ['twin', false]]);
  assert.deepEqual(syncState().ignored, old);
});

test('a first sign-in without the dialog runs the manual pass right after the import step, with its notice', async t => {
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: 1_000_000 });
  setFirstSignIn(syncFirst);
  const svc = fakeService();
  svc.rows.push({ kind: 'snippet', id: 'acc', updatedAt: T0, deleted: false, body: { trigger: 'k', text: 'vom Konto' } });
  freshPage({}, { userEmail: '', lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] });
  const outer = syncNow(true);
  for (let i = 0; i < 4; i++) { await flush(); t.mock.timers.tick(700); }
  await outer;
  for (let i = 0; i < 4; i++) { await flush(); t.mock.timers.tick(700); }
  assert.equal(run.busy, false);
  assert.match($('toast').innerHTML, /^Aktualisiert/, 'the manual pass told what it did');
  assert.deepEqual(state.data.snippets.map(s => s.text), ['vom Konto']);
  assert.equal(syncState().userEmail, 'a@b.de');
  // The first pull, then the manual pass from the start, before any timer of 1.5 s.
  assert.deepEqual(svc.bodies.map(b => b.since), [0, 0]);
});

test('pass notes', () => {
  const cases = [
    [{ received: 0, sent: 0 }, 'Aktualisiert – alles auf dem neuesten Stand'],
    [{ received: 3, sent: 0 }, 'Aktualisiert: 3 empfangen'],
    [{ received: 0, sent: 2 }, 'Aktualisiert: 2 gesendet'],
    [{ received: 3, sent: 2 }, 'Aktualisiert: 3 empfangen, 2 gesendet'],
  ];
  for (const [r, want] of cases) assert.equal(passNote(r), want);
});

test('a pass counts as sent only the rows that went out, not the sealed texts it keeps back', async () => {
  const cases = [
    { name: 'waiting for the account\'s key', wait: { v: { saltRec: 'A' }, t: T0 }, out: ['open'] },
    { name: 'no key awaited', wait: undefined, out: ['open', 'sealed'] },
  ];
  for (const c of cases) {
    const svc = fakeService();
    freshPage({ snippets: [{ id: 'open', trigger: 'o', text: 'offen', updatedAt: T0, deletedAt: null },
      { id: 'sealed', trigger: 's', text: '', enc: { c: 'B:geheim' }, updatedAt: T0, deletedAt: null }] },
    { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [], ...(c.wait ? { cryptoWait: c.wait } : {}) });
    const r = await syncRound();
    const went = svc.bodies.flatMap(b => b.changes).map(row => row.id);
    assert.deepEqual(went, c.out, c.name);
    assert.equal(r.sent, went.length, c.name + ': the note counts what went out');
  }
});

test('failed runs: which sign out, which retry after 60 s', async t => {
  t.mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 1_000_000 });
  const cases = [
    { fail: 'Die Sitzung ist abgelaufen. Bitte neu anmelden.', signedOut: true },
    { fail: 'Nicht angemeldet.', signedOut: true },
    { fail: 'Der Server ist nicht erreichbar. Bitte Internetverbindung prüfen.', signedOut: false },
    { fail: 'Der Code ist falsch oder abgelaufen.', signedOut: false },
    { fail: 'Die Anfrage ist abgelaufen. Bitte neu beginnen.', signedOut: false },
  ];
  for (const c of cases) {
    const svc = fakeService({ fail: [c.fail] });
    freshPage();
    await syncNow(false);
    assert.equal(acct.info === null, c.signedOut, c.fail);
    assert.equal($('st-sync-t').textContent, c.signedOut ? 'Lokal (ohne Konto)' : 'Sync-Fehler', c.fail);
    assert.equal($('st-dot').classList.contains('err'), !c.signedOut, c.fail);
    t.mock.timers.tick(59_999);
    await flush();
    assert.equal(svc.bodies.length, 1, c.fail + ': nothing before 60 s');
    t.mock.timers.tick(1);
    await flush();
    assert.equal(svc.bodies.length, c.signedOut ? 1 : 2, c.fail + ': retry only when still signed in');
    if (!c.signedOut) assert.match(footerText(), /^Synchronisiert · \d\d:\d\d$/, c.fail);
  }
});

test('a trigger during a run gives one follow-up 1.5 s after it; a manual run waits 700 ms and tells', async t => {
  t.mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 1_000_000 });
  const svc = fakeService();
  freshPage();
  let release;
  svc.answers.sync_request = ({ body }) => { svc.bodies.push(body); return new Promise(r => { release = () => r({ changes: [], seq: 0, more: false }); }); };
  const first = syncNow(true);
  await flush();
  assert.equal(run.busy, true);
  assert.equal($('st-spin').hidden, false);
  assert.equal($('st-sync-t').textContent, 'Synchronisiere …');
  syncNow(false);
  syncNow(false);
  release();
  await flush();
  assert.equal(run.busy, true, 'the manual run shows its spinner at least 700 ms');
  t.mock.timers.tick(700);
  await first;
  assert.equal(run.busy, false);
  assert.equal($('toast').innerHTML, 'Aktualisiert – alles auf dem neuesten Stand');
  t.mock.timers.tick(1499);
  await flush();
  assert.equal(svc.bodies.length, 1);
  t.mock.timers.tick(1);
  await flush();
  assert.equal(svc.bodies.length, 2, 'the triggers collapse into one run');
  release();
  await flush();
  t.mock.timers.tick(10_000);
  await flush();
  assert.equal(svc.bodies.length, 2);
});

test('no run without a loaded document or while not ready; a manual one says why', async t => {
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: 1_000_000 });
  const cases = [
    { name: 'not loaded', setup: () => { state.docLoaded = false; }, note: '' },
    { name: 'signed out', setup: () => { acct.info = null; }, note: 'Nicht angemeldet' },
    { name: 'offline', setup: () => { acct.info = { email: 'a@b.de', online: false }; }, note: 'Der Server ist gerade nicht erreichbar', infoCalls: 1 },
  ];
  for (const c of cases) {
    const svc = fakeService();
    svc.answers.account_info = () => Promise.resolve({ email: 'a@b.de', online: false });
    freshPage();
    c.setup();
    $('toast').innerHTML = '';
    scheduleSync(10);
    t.mock.timers.tick(100);
    await syncNow(true);
    await flush();
    assert.equal(svc.bodies.length, 0, c.name);
    assert.equal($('toast').innerHTML, c.note, c.name);
    assert.equal(svc.calls.filter(n => n === 'account_info').length, c.infoCalls || 0, c.name + ': asked the service again');
  }
});

test('a page started offline synchronises once the service answers: on focus and on the manual button', async t => {
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: 1_000_000 });
  const cases = [
    { name: 'window gets the focus', act: async () => { onWindow.focus(); await flush(); t.mock.timers.tick(500); await flush(); } },
    { name: 'Jetzt synchronisieren', act: async () => { const r = syncNow(true); await flush(); t.mock.timers.tick(700); await r; }, note: /^Aktualisiert/ },
  ];
  const onWindow = {};
  globalThis.addEventListener = (type, fn) => { onWindow[type] = fn; };
  syncListeners();
  delete globalThis.addEventListener;
  for (const c of cases) {
    const svc = fakeService();
    freshPage();
    acct.info = { email: 'a@b.de', online: false };
    run.lastTry = Date.now();
    $('toast').innerHTML = '';
    await c.act();
    await flush();
    assert.equal(acct.info.online, true, c.name);
    assert.equal(svc.bodies.length, 1, c.name + ': the pass ran');
    assert.match(footerText(), /^Synchronisiert · /, c.name);
    if (c.note) assert.match($('toast').innerHTML, c.note, c.name);
  }
});

test('scheduling replaces the pending timer', async t => {
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: 1_000_000 });
  const svc = fakeService();
  freshPage();
  scheduleSync(3000);
  t.mock.timers.tick(2000);
  scheduleSync(3000);
  t.mock.timers.tick(2000);
  await flush();
  assert.equal(svc.bodies.length, 0);
  t.mock.timers.tick(1000);
  await flush();
  assert.equal(svc.bodies.length, 1);
});

test('the background start ends, stays or gives up as it should', async t => {
  const cases = [
    { name: 'no account: ends at the first check', info: null, bg: true, ticks: 1, exit: true },
    { name: 'the user opened the window: stays', info: { email: 'a@b.de', online: true }, bg: false, ticks: 200, exit: false },
    { name: 'first sign-in waits for the window: ends', info: { email: 'new@b.de', online: true }, bg: true, ticks: 2, exit: true },
    { name: 'offline: asks again every 30 s, gives up after 150 s', info: { email: 'a@b.de', online: false }, bg: true, ticks: 152, exit: true, infoCalls: 4 },
    { name: 'one run, then the writes, then 3 s more', info: { email: 'a@b.de', online: true }, bg: true, ticks: 8, exit: true, ran: true },
  ];
  for (const c of cases) {
    t.mock.timers.reset();
    t.mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 1_000_000 });
    const svc = fakeService();
    freshPage();
    acct.info = c.info;
    state.background = true;
    svc.answers.is_background = () => Promise.resolve(c.bg);
    svc.answers.account_info = () => Promise.resolve(c.info);
    if (c.ran) scheduleSync(500);
    const done = bgSyncThenExit();
    for (let i = 0; i < c.ticks; i++) { t.mock.timers.tick(1000); await flush(); }
    t.mock.timers.tick(3000);
    await flush();
    assert.equal(svc.calls.includes('exit_background'), c.exit, c.name);
    if (c.infoCalls) assert.equal(svc.calls.filter(n => n === 'account_info').length, c.infoCalls, c.name);
    if (c.ran) assert.equal(svc.bodies.length, 1, c.name);
    if (!c.exit) { assert.equal(state.background, false, c.name); await done; }
  }
});

test('a background start that turns foreground takes the action that came while it loaded', async t => {
  const taken = [];
  register({ name: 'fake-actions', hooks: { handleAction: a => taken.push(a) } });
  const action = { action: 'add', text: 'Markierter Text' };
  const cases = [
    { name: 'the loop finds the window open', run: () => bgSyncThenExit() },
    // The first sign-in asks whether the program still runs in the background.
    { name: 'the first sign-in finds the window open', run: () => { acct.info = { email: 'new@b.de', online: true }; return syncNow(false); } },
  ];
  for (const c of cases) {
    t.mock.timers.reset();
    t.mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 1_000_000 });
    const svc = fakeService();
    freshPage();
    state.background = true;
    svc.answers.is_background = () => Promise.resolve(false);
    let pending = action;
    svc.answers.take_pending_action = () => { const a = pending; pending = null; return Promise.resolve(a); };
    taken.length = 0;
    const done = c.run();
    for (let i = 0; i < 3; i++) { t.mock.timers.tick(1000); await flush(); }
    await done;
    assert.equal(state.background, false, c.name);
    assert.deepEqual(taken, [action], c.name);
    assert.equal(svc.calls.includes('exit_background'), false, c.name);
  }
});

test('engine actions go to their owner by name; the cancel texts stand in for absent owners', () => {
  const got = [];
  register({ name: 'fake-snippets', hooks: { actions: { add: text => got.push(['add', text]) } } });
  register({ name: 'fake-pick', hooks: { actions: { picked: text => got.push(['picked', text]) } } });
  const cases = [
    { a: { action: 'add', text: 'Markierter Text' }, want: [['add', 'Markierter Text']] },
    { a: { action: 'add' }, want: [['add', '']] },
    { a: { action: 'picked', text: 'notepad.exe' }, want: [['picked', 'notepad.exe']] },
    { a: null, want: [] },
    { a: { action: 'nonsense', text: 'x' }, want: [] },
    { a: { action: 42 }, want: [] },
    { a: { action: '__proto__' }, want: [] },
  ];
  for (const c of cases) {
    got.length = 0;
    handleAction(c.a);
    assert.deepEqual(got, c.want, JSON.stringify(c.a));
  }
  const texts = [
    ['testcancel', 'Die Engine hat den Test nicht gestartet. Läuft sie? (Symbol im Infobereich der Taskleiste)'],
    ['reccancel', 'Die Aufnahme konnte nicht gestartet werden. Läuft die Engine? (Symbol im Infobereich der Taskleiste)'],
    ['dbgcancel', 'Debuggen ist nicht möglich. Läuft die Engine? (Symbol im Infobereich der Taskleiste)'],
    ['pickcancel', 'Auswahl abgebrochen'],
  ];
  for (const [action, text] of texts) {
    handleAction({ action, text: '' });
    assert.equal($('toast').innerHTML, text, action);
  }
});

test('qRender lists live snippets whose trigger and text hold the input', () => {
  state.data = { snippets: [
    { id: '1', trigger: 'mfg', text: 'Mit freundlichen\nGrüßen', deletedAt: null },
    { id: '2', trigger: 'adr', text: 'Hauptstraße <1>', deletedAt: null },
    { id: '3', trigger: 'alt', text: 'gelöscht', deletedAt: T0 },
    { id: '4', trigger: 'neu', text: 'Entwurf', draft: true },
    { id: '5', trigger: 'pin', text: '', enc: { c: 'x' } },
  ] };
  const cases = [
    { q: '', ids: ['1', '2', '5'] },
    { q: 'MFG', ids: ['1'] },
    { q: 'xmit', ids: [] },
    { q: 'fgmit', ids: ['1'] },
    { q: 'straße <1', ids: ['2'] },
    { q: 'gelöscht', ids: [] },
    { q: 'zzz', ids: [] },
  ];
  qOpen();
  for (const c of cases) {
    $('q').value = c.q;
    qRender();
    assert.deepEqual(qState().qlist.map(r => r.id), c.ids, c.q);
    if (!c.ids.length) assert.equal($('qres').innerHTML, '<div class="qnone">Keine Treffer.</div>', c.q);
  }
  $('q').value = '';
  qRender();
  const html = $('qres').innerHTML;
  assert.ok(html.includes('Mit freundlichen ↵ Grüßen'));
  assert.ok(html.includes('Hauptstraße &lt;1&gt;'));
  assert.ok(html.includes('••••••• (verschlüsselt)'));
  assert.equal((html.match(/Baustein/g) || []).length, 3);
  assert.equal(qState().qi, 0);
});
