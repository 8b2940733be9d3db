import test, { mock } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { cryptoCheck, cryptoAnswer, secMode, secMinutes } from '../../src/rules/crypto.js';
import { askCrypto, cryptoGo, cryptoOpen, cryptoClose, ensureCrypto, revealSnippet, stopRelock, secUnlocked } from '../../src/features/crypto.js';
import { secSetMode, secAction } from '../../src/features/security.js';
import { xs, xClose } from '../../src/features/xov.js';
import { fakeBridge as bridge, tick, until } from './fake-bridge.js';

const dom = installFakeDom();
const META = { v: 1, iter: 1000000, salt: 's', wrapPw: 'w', saltRec: 'r', wrapRec: 'x' };
const NEW_META = { ...META, salt: 's2', wrapPw: 'w2' };
const SHORT = 'Das Master-Passwort braucht mindestens 6 Zeichen. Länger ist sicherer.';
const DIFFER = 'Die beiden Eingaben sind nicht gleich.';

test('the fields of each question are checked in order, the first failure shown', () => {
  const cases = [
    ['unlock', { pw: '' }, 'Bitte das Master-Passwort eingeben.'],
    ['unlock', { pw: 'a' }, ''],
    ['unlock', { pw: ' ' }, ''],
    ['setup', { pw: '12345', pw2: '12345' }, SHORT],
    ['setup', { pw: '123456', pw2: '123456' }, ''],
    ['setup', { pw: '123456', pw2: '123457' }, DIFFER],
    ['setup', { pw: '😀😀😀😀😀😀', pw2: '😀😀😀😀😀😀' }, ''],
    ['setup', { pw: '', pw2: '' }, SHORT],
    ['change', { old: '', pw: '123456', pw2: '123456' }, 'Bitte das bisherige Master-Passwort eingeben.'],
    ['change', { old: 'x', pw: '12345', pw2: '12345' }, SHORT],
    ['change', { old: 'x', pw: '1234567', pw2: '123456' }, DIFFER],
    ['change', { old: 'x', pw: '123456', pw2: '123456' }, ''],
    ['recover', { rec: '   ', pw: '123456', pw2: '123456' }, 'Bitte den Wiederherstellungsschlüssel eingeben.'],
    ['recover', { rec: 'abcd', pw: '12345', pw2: '12345' }, SHORT],
    ['recover', { rec: 'abcd', pw: '123456', pw2: '654321' }, DIFFER],
    ['recover', { rec: ' abcd ', pw: '123456', pw2: '123456' }, ''],
    // A file's password is whatever it was set to there: no length asked.
    ['importKey', { old: '', pw: 'abc' }, 'Bitte das Master-Passwort dieses PCs eingeben.'],
    ['importKey', { old: 'x', pw: '' }, 'Bitte das Master-Passwort der Datei eingeben.'],
    ['importKey', { old: 'x', pw: 'abc' }, ''],
    ['importFile', { pw: '' }, 'Bitte das Master-Passwort der Datei eingeben.'],
    ['importFile', { pw: 'a' }, ''],
  ];
  for (const [kind, v, want] of cases) assert.equal(cryptoCheck(kind, v), want, `${kind} ${JSON.stringify(v)}`);
  assert.deepEqual(cryptoAnswer('recover', { rec: ' ab-cd ', pw: 'p', pw2: 'p' }), { rec: ' ab-cd ', pw: 'p' }, 'recovery key as typed');
  assert.deepEqual(cryptoAnswer('importKey', { old: 'hier', pw: 'datei' }), { old: 'hier', pw: 'datei' }, 'both passwords of an import');
});

test('the mode and the re-lock minutes read from the settings', () => {
  const cases = [
    [{}, 'remember', 0], [{ security: { mode: 'x' } }, 'remember', 0], [{ security: { mode: 'always', minutes: 10 } }, 'always', 0],
    [{ security: { mode: 'session' } }, 'session', 0], [{ security: { mode: 'session', minutes: 30 } }, 'session', 30],
    [{ security: { mode: 'session', minutes: -5 } }, 'session', 0],
  ];
  for (const [s, mode, min] of cases) {
    assert.equal(secMode(s), mode, JSON.stringify(s));
    assert.equal(secMinutes(s), min, JSON.stringify(s));
  }
});

// --- the functions against a fake bridge ---

const names = calls => calls.map(c => c[0]).filter(n => n !== 'save_data');
const argsOf = (calls, name) => calls.filter(c => c[0] === name).map(c => c[1]);

function doc(settings = {}) {
  state.data = {
    schemaVersion: 1, updatedAt: 't', categories: [], snippets: [], dateStrings: [], hotkeys: [],
    settings: { theme: 'light', pcId: 'me', pcs: { me: { name: 'Tisch', color: '#4DA3FF' } }, ...settings },
  };
  state.docLoaded = true;
  state.cur = 'text';
}
const toastText = () => dom.byId('toast').innerHTML;

// Runs `fn` and answers its questions one by one: field values, or null to close.
async function answering(fn, replies) {
  const p = fn();
  p.catch(() => {});
  for (const r of replies) {
    await until(() => xs && xs.mode === 'crypto', 'a question');
    if (r === null) {
      xClose();
    } else {
      for (const [k, v] of Object.entries(r)) dom.byId({ old: 'cr-old', rec: 'cr-rec', pw: 'cr-pw', pw2: 'cr-pw2' }[k]).value = v;
      cryptoGo();
    }
    await tick();
  }
  const out = await p;
  assert.equal(xs, null, 'no question left open');
  return out;
}

test('making the key available asks by mode and snippet, and asks again after a wrong password', async () => {
  const locked = { unlocked: false, remembered: false };
  const cases = [
    { name: 'no master password', settings: {}, want: false, calls: [] },
    { name: 'remember, unlocked', settings: { crypto: META }, status: { unlocked: true }, want: true, calls: ['crypto_status'] },
    { name: 'remember, locked', settings: { crypto: META }, status: locked, replies: [{ pw: 'geheim' }], want: true,
      calls: ['crypto_status', 'crypto_unlock'], remember: [true] },
    { name: 'remember, ask always', settings: { crypto: META }, s: { askAlways: true }, status: { unlocked: true },
      replies: [{ pw: 'geheim' }], want: true, calls: ['crypto_unlock'], remember: [false] },
    { name: 'always', settings: { crypto: META, security: { mode: 'always', minutes: 0 } }, status: { unlocked: true },
      replies: [{ pw: 'geheim' }], want: true, calls: ['crypto_unlock'], remember: [false] },
    { name: 'session, locked', settings: { crypto: META, security: { mode: 'session', minutes: 10 } }, status: locked,
      replies: [{ pw: 'geheim' }], want: true, calls: ['crypto_status', 'crypto_unlock'], remember: [false] },
    { name: 'wrong, then right', settings: { crypto: META }, status: locked, unlock: [new Error('Falsches Master-Passwort'), null],
      replies: [{ pw: 'falsch' }, { pw: 'geheim' }], want: true, calls: ['crypto_status', 'crypto_unlock', 'crypto_unlock'],
      remember: [true, true], toast: 'Falsches Master-Passwort' },
    { name: 'cancelled', settings: { crypto: META }, status: locked, replies: [null], want: false, calls: ['crypto_status'] },
    { name: 'status fails', settings: { crypto: META }, status: new Error('x'), replies: [null], want: false, calls: ['crypto_status'] },
  ];
  for (const c of cases) {
    doc(c.settings);
    const calls = bridge({ crypto_status: c.status, crypto_unlock: c.unlock });
    const got = await answering(() => cryptoOpen(c.s || null), c.replies || []);
    assert.equal(got, c.want, c.name);
    assert.deepEqual(names(calls), c.calls, c.name);
    const unlocks = argsOf(calls, 'crypto_unlock');
    if (c.remember) assert.deepEqual(unlocks.map(a => a.remember), c.remember, c.name);
    for (const a of unlocks) assert.deepEqual(a.crypto, META, c.name);
    if (c.toast) assert.match(toastText(), new RegExp(c.toast), c.name);
  }
});

test('locking again: at once, by the timer, or not at all', async () => {
  const cases = [
    { name: 'always', security: { mode: 'always', minutes: 0 }, now: true },
    { name: 'session, ask always', security: { mode: 'session', minutes: 0 }, s: { askAlways: true }, now: true },
    { name: 'remember, ask always', security: { mode: 'remember', minutes: 0 }, s: { askAlways: true }, now: false },
    { name: 'remember', security: undefined, now: false },
    { name: 'session, never', security: { mode: 'session', minutes: 0 }, now: false },
  ];
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    for (const c of cases) {
      doc({ crypto: META, security: c.security });
      const calls = bridge();
      cryptoClose(c.s || null);
      mock.timers.tick(5 * 3600 * 1000);
      await tick();
      assert.deepEqual(argsOf(calls, 'crypto_lock'), c.now ? [{ forget: false }] : [], c.name);
    }
  } finally {
    mock.timers.reset();
  }
});

test('session with 10 minutes: uses at 0 and 8 minutes lock at 18 minutes', async () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    doc({ crypto: META, security: { mode: 'session', minutes: 10 } });
    const calls = bridge({ crypto_status: { unlocked: false } });
    const min = 60000;
    cryptoClose(null);
    mock.timers.tick(8 * min);
    cryptoClose(null);
    mock.timers.tick(10 * min - 1);
    await tick();
    assert.deepEqual(argsOf(calls, 'crypto_lock'), [], 'not before 18 minutes');
    mock.timers.tick(1);
    await tick();
    assert.deepEqual(argsOf(calls, 'crypto_lock'), [{ forget: false }], 'locked at 18 minutes');
    mock.timers.tick(60 * min);
    await tick();
    assert.equal(argsOf(calls, 'crypto_lock').length, 1, 'one lock only');
  } finally {
    stopRelock();
    mock.timers.reset();
  }
});

test('changing the mode: which commands, with which remember and forget; a failure leaves the key as it was', async () => {
  const cases = [
    { name: 'remember → always', from: undefined, to: ['always', 0], calls: ['crypto_lock', 'crypto_status'],
      lock: [{ forget: true }], want: { mode: 'always', minutes: 0 } },
    { name: 'remember → session 30', from: undefined, to: ['session', 30], calls: ['crypto_lock', 'crypto_status'],
      lock: [{ forget: true }], want: { mode: 'session', minutes: 30 } },
    { name: 'always → remember asks and remembers', from: { mode: 'always', minutes: 0 }, to: ['remember', 0], replies: [{ pw: 'geheim' }],
      calls: ['crypto_unlock', 'crypto_remember', 'crypto_status'], remember: [false], want: { mode: 'remember', minutes: 0 }, openAfter: true },
    { name: 'session unlocked → remember', from: { mode: 'session', minutes: 10 }, to: ['remember', 0], open: true,
      calls: ['crypto_status', 'crypto_remember', 'crypto_status'], want: { mode: 'remember', minutes: 0 }, openAfter: true },
    { name: 'always → remember, cancelled', from: { mode: 'always', minutes: 0 }, to: ['remember', 0], replies: [null],
      calls: [], want: { mode: 'always', minutes: 0 } },
    { name: 'session locked → remember, remembering fails: locked again', from: { mode: 'session', minutes: 0 }, to: ['remember', 0],
      replies: [{ pw: 'geheim' }], rememberFails: 'Schlüsselbund nicht verfügbar: kein Dienst',
      calls: ['crypto_status', 'crypto_status', 'crypto_unlock', 'crypto_remember', 'crypto_lock', 'crypto_status'], lock: [{ forget: false }],
      want: { mode: 'session', minutes: 0 } },
    { name: 'always → remember, remembering fails: locked again', from: { mode: 'always', minutes: 0 }, to: ['remember', 0],
      replies: [{ pw: 'geheim' }], rememberFails: 'Schlüsselbund nicht verfügbar: kein Dienst',
      calls: ['crypto_unlock', 'crypto_remember', 'crypto_lock', 'crypto_status'], lock: [{ forget: false }], want: { mode: 'always', minutes: 0 } },
    { name: 'session unlocked → remember, remembering fails: stays open as before', from: { mode: 'session', minutes: 0 }, to: ['remember', 0],
      open: true, rememberFails: 'Schlüsselbund nicht verfügbar: kein Dienst', calls: ['crypto_status', 'crypto_remember', 'crypto_status'],
      lock: [], want: { mode: 'session', minutes: 0 }, openAfter: true },
    { name: 'session, used → always locks the key', from: { mode: 'session', minutes: 10 }, to: ['always', 10], open: true,
      calls: ['crypto_lock', 'crypto_status'], lock: [{ forget: false }], want: { mode: 'always', minutes: 0 } },
    { name: 'session 10, open → 30: the key stays open, timed from now', from: { mode: 'session', minutes: 10 }, to: ['session', 30],
      open: true, calls: ['crypto_status', 'crypto_status'], lock: [], want: { mode: 'session', minutes: 30 }, openAfter: true },
    { name: 'remember → always, forgetting fails', from: undefined, to: ['always', 0], open: true, lockFails: 'Schlüssel konnte nicht gelöscht werden: x',
      calls: ['crypto_lock', 'crypto_status'], want: undefined, openAfter: true },
  ];
  for (const c of cases) {
    doc({ crypto: META, security: c.from });
    // The backend's key: opened by unlocking, closed by locking.
    let open = !!c.open;
    const calls = bridge({
      crypto_status: () => ({ unlocked: open }),
      crypto_unlock: () => { open = true; },
      crypto_remember: c.rememberFails ? new Error(c.rememberFails) : null,
      crypto_lock: () => { if (c.lockFails) return new Error(c.lockFails); open = false; return null; },
    });
    await answering(() => secSetMode(...c.to), c.replies || []);
    assert.deepEqual(names(calls), c.calls, c.name);
    assert.deepEqual(state.data.settings.security, c.want, c.name);
    if (c.lock) assert.deepEqual(argsOf(calls, 'crypto_lock'), c.lock, c.name);
    if (c.remember) assert.deepEqual(argsOf(calls, 'crypto_unlock').map(a => a.remember), c.remember, c.name);
    const saved = calls.some(x => x[0] === 'save_data');
    assert.equal(saved, JSON.stringify(c.want) !== JSON.stringify(c.from), c.name + ': saved only on a change');
    if (c.rememberFails || c.lockFails) assert.match(toastText(), /Schlüssel/, c.name);
    assert.equal(open, !!c.openAfter, c.name + ': the key');
    // The card shows what the backend holds.
    if (c.calls.at(-1) === 'crypto_status') assert.equal(secUnlocked, open, c.name + ': the card');
  }
  stopRelock();
});

test('a new re-lock time while the key is open counts from the change; "never" leaves it open', async () => {
  const min = 60000;
  const cases = [
    { name: '10 → 30 at 8 minutes', to: 30, lockAt: 38 },
    { name: '10 → 60 at 8 minutes', to: 60, lockAt: 68 },
    { name: '10 → never at 8 minutes', to: 0, lockAt: null },
  ];
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    for (const c of cases) {
      doc({ crypto: META, security: { mode: 'session', minutes: 10 } });
      let open = true;
      const calls = bridge({ crypto_status: () => ({ unlocked: open }), crypto_lock: () => { open = false; return null; } });
      // A use at 0 starts the old timer.
      cryptoClose(null);
      mock.timers.tick(8 * min);
      await secSetMode('session', c.to);
      let lockedAt = null;
      for (let at = 9; at <= 5 * 60 && lockedAt === null; at++) {
        mock.timers.tick(min);
        await tick();
        if (!open) lockedAt = at;
      }
      assert.equal(lockedAt, c.lockAt, c.name);
      assert.deepEqual(argsOf(calls, 'crypto_lock'), c.lockAt === null ? [] : [{ forget: false }], c.name);
      stopRelock();
    }
  } finally {
    mock.timers.reset();
  }
});

test('first encryption: setup, then the recovery key that cannot be left before it is ticked', async () => {
  doc({});
  const calls = bridge({ crypto_setup: { crypto: META, recovery: 'ABCD-EFGH' } });
  const p = ensureCrypto(null);
  await until(() => xs && xs.kind === 'setup', 'setup question');
  dom.byId('cr-pw').value = '12345';
  dom.byId('cr-pw2').value = '12345';
  cryptoGo();
  assert.equal(dom.byId('cr-err').textContent, SHORT, 'five characters refused');
  assert.equal(xs.kind, 'setup', 'still open');
  dom.byId('cr-pw').value = 'geheim1';
  dom.byId('cr-pw2').value = 'geheim1';
  cryptoGo();
  await until(() => xs && xs.kind === 'recovery', 'recovery key shown');
  assert.deepEqual(argsOf(calls, 'crypto_setup'), [{ password: 'geheim1', remember: true }]);
  assert.deepEqual(state.data.settings.crypto, META);
  assert.ok(calls.some(x => x[0] === 'save_data'), 'saved before the key is shown');
  assert.match(dom.byId('x-body').innerHTML, /ABCD-EFGH/);
  assert.equal(dom.byId('x-cancel').hidden, true);
  assert.equal(dom.byId('x-go').disabled, true);
  assert.equal(xClose(), false, 'Esc and the backdrop are refused');
  assert.equal(await askCrypto('unlock'), null, 'a second question does not replace it');
  assert.equal(xs.kind, 'recovery');
  cryptoGo();
  assert.equal(xs.kind, 'recovery', '"Fertig" does nothing before the tick');
  xs.done = true;
  cryptoGo();
  assert.equal(await p, true);
  assert.equal(xs, null);
  assert.doesNotMatch(JSON.stringify(state), /ABCD-EFGH/, 'the key is not kept');
});

test('a failing setup reaches the caller and stores nothing', async () => {
  doc({});
  const calls = bridge({ crypto_setup: new Error('Schlüsselbund nicht verfügbar: kein Dienst') });
  await assert.rejects(answering(() => ensureCrypto(null), [{ pw: 'geheim1', pw2: 'geheim1' }]), /Schlüsselbund nicht verfügbar: kein Dienst/);
  assert.equal(state.data.settings.crypto, undefined);
  assert.equal(calls.some(x => x[0] === 'save_data'), false);
});

test('one first setup at a time: a second encryption waits for the first and takes its outcome', async () => {
  const cases = [
    { name: 'the first succeeds: the second uses its key', first: 'ok', calls: ['crypto_setup', 'crypto_status'], crypto: META, second: true },
    // Nothing was set up: the first caller tells why, the second adds nothing.
    { name: 'the first fails', first: 'fail', calls: ['crypto_setup'], crypto: undefined, second: false },
    { name: 'the first is cancelled', first: 'cancel', calls: [], crypto: undefined, second: false },
  ];
  for (const c of cases) {
    doc({});
    let finish = null;
    const calls = bridge({
      crypto_setup: () => new Promise((resolve, reject) => {
        finish = c.first === 'ok' ? () => resolve({ crypto: META, recovery: 'ERST-KEY1' }) : () => reject('kein Dienst');
      }),
      crypto_status: { unlocked: true },
    });
    const first = ensureCrypto(null);
    first.catch(() => {});
    await until(() => xs && xs.kind === 'setup', 'the setup question');
    let second = null;
    if (c.first === 'cancel') {
      second = ensureCrypto(null);
      xClose();
    } else {
      dom.byId('cr-pw').value = 'geheim1';
      dom.byId('cr-pw2').value = 'geheim1';
      cryptoGo();
      await until(() => finish, 'the first setup runs');
      second = ensureCrypto(null);
      for (let i = 0; i < 5; i++) await tick();
      assert.equal(xs, null, `${c.name}: no second question while the first setup runs`);
      finish();
    }
    second.catch(() => {});
    if (c.first === 'ok') {
      await until(() => xs && xs.kind === 'recovery', 'the recovery key');
      xs.done = true;
      cryptoGo();
      assert.equal(await first, true, c.name);
    } else if (c.first === 'fail') {
      await assert.rejects(first, /kein Dienst/, c.name);
    } else {
      assert.equal(await first, false, c.name);
    }
    assert.equal(await second, c.second, c.name);
    assert.deepEqual(names(calls), c.calls, c.name);
    assert.deepEqual(state.data.settings.crypto, c.crypto, c.name);
    assert.equal(xs, null, `${c.name}: no question left open`);
  }
});

test('the card buttons: change, recover as typed, forget', async () => {
  const cases = [
    { name: 'change', id: 'change', reply: { old: 'alt123', pw: 'neu1234', pw2: 'neu1234' }, answers: { crypto_change_password: NEW_META },
      calls: ['crypto_change_password', 'crypto_status'], args: { crypto: META, oldPassword: 'alt123', newPassword: 'neu1234' },
      crypto: NEW_META, toast: 'Master-Passwort geändert' },
    { name: 'change, wrong old', id: 'change', reply: { old: 'x', pw: 'neu1234', pw2: 'neu1234' },
      answers: { crypto_change_password: new Error('Falsches Master-Passwort') }, calls: ['crypto_change_password', 'crypto_status'],
      crypto: META, toast: 'Falsches Master-Passwort' },
    { name: 'change, cancelled', id: 'change', reply: null, calls: [], crypto: META },
    { name: 'recover in session mode', id: 'recover', security: { mode: 'session', minutes: 0 },
      reply: { rec: ' abcd efgh ', pw: 'neu1234', pw2: 'neu1234' }, answers: { crypto_recover: NEW_META },
      calls: ['crypto_recover', 'crypto_lock', 'crypto_status'],
      args: { crypto: META, recovery: ' abcd efgh ', newPassword: 'neu1234', remember: false }, crypto: NEW_META, toast: 'Master-Passwort zurückgesetzt' },
    { name: 'recover in remember mode', id: 'recover', reply: { rec: 'K', pw: 'neu1234', pw2: 'neu1234' }, answers: { crypto_recover: NEW_META },
      calls: ['crypto_recover', 'crypto_status'], args: { crypto: META, recovery: 'K', newPassword: 'neu1234', remember: true }, crypto: NEW_META },
    { name: 'forget', id: 'forget', calls: ['crypto_lock', 'crypto_status'], args: { forget: true }, crypto: META,
      toast: 'Auf diesem PC ist nichts mehr gemerkt.' },
  ];
  for (const c of cases) {
    doc({ crypto: META, security: c.security });
    const calls = bridge({ crypto_status: { unlocked: true }, ...(c.answers || {}) });
    await answering(() => secAction(c.id), c.reply === undefined ? [] : [c.reply]);
    assert.deepEqual(names(calls), c.calls, c.name);
    if (c.args) assert.deepEqual(calls.find(x => x[0] === c.calls[0])[1], c.args, c.name);
    assert.deepEqual(state.data.settings.crypto, c.crypto, c.name);
    assert.equal(calls.some(x => x[0] === 'save_data'), c.crypto !== META, c.name + ': saved only with new metadata');
    if (c.toast) assert.match(toastText(), new RegExp(c.toast), c.name);
  }
});

test('revealing a sealed snippet: its text, or null after a notice; the key is closed after use', async () => {
  const ENC = { n: 'n', c: 'c' };
  const sealed = { id: 's1', encrypted: true, enc: ENC };
  const cases = [
    { name: 'not sealed', s: { id: 's2', text: 'x' }, settings: { crypto: META }, want: null, calls: [] },
    { name: 'no master password', s: sealed, settings: {}, want: null, calls: [], toast: 'Es ist noch kein Master-Passwort eingerichtet' },
    { name: 'unlocked', s: sealed, settings: { crypto: META }, status: { unlocked: true }, want: 'Klartext', calls: ['crypto_status', 'crypto_decrypt'] },
    { name: 'always: asked, then locked again', s: sealed, settings: { crypto: META, security: { mode: 'always', minutes: 0 } },
      replies: [{ pw: 'geheim' }], want: 'Klartext', calls: ['crypto_unlock', 'crypto_decrypt', 'crypto_lock'] },
    { name: 'question cancelled', s: sealed, settings: { crypto: META }, status: { unlocked: false }, replies: [null], want: null,
      calls: ['crypto_status'] },
    { name: 'wrong key', s: sealed, settings: { crypto: META, security: { mode: 'always', minutes: 0 } }, replies: [{ pw: 'geheim' }],
      decrypt: new Error('Falsches Passwort oder beschädigte Daten'), want: null, calls: ['crypto_unlock', 'crypto_decrypt', 'crypto_lock'],
      toast: 'Falsches Passwort oder beschädigte Daten' },
  ];
  for (const c of cases) {
    doc(c.settings);
    state.data.snippets = [c.s];
    dom.byId('toast').innerHTML = '';
    const calls = bridge({ crypto_status: c.status, crypto_decrypt: c.decrypt || 'Klartext' });
    const got = await answering(() => revealSnippet(c.s), c.replies || []);
    await tick();
    assert.equal(got, c.want, c.name);
    assert.deepEqual(names(calls), c.calls, c.name);
    if (c.calls.includes('crypto_decrypt')) assert.deepEqual(argsOf(calls, 'crypto_decrypt'), [{ enc: ENC }], c.name);
    if (c.toast) assert.equal(toastText(), c.toast, c.name);
  }
});
