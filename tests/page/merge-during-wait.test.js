// Every path of the page that waits (a question, sealing, a command) while a
// merge from another computer replaces the document's lists and settings:
// what it stores after the wait must land in the document as it is then.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { register } from '../../src/frame/register.js';
import { allSaved } from '../../src/frame/store.js';
import { formOf, winOf, catIndex } from '../../src/rules/snippets.js';
import { security, secAction, secSetMode } from '../../src/features/security.js';
import { xs } from '../../src/features/xov.js';
import { cryptoGo, revealSnippet } from '../../src/features/crypto.js';
import { snip } from '../../src/features/snippet-state.js';
import { SAVED_ANEW } from '../../src/rules/base.js';
import { saveSnippet, SEALED_GONE } from '../../src/features/snippet-editor.js';
import { syncApplyRows } from '../../src/features/sync.js';
import { xImportOpen, xImportGo, xImportSync } from '../../src/features/transfer-dialog.js';
import { fakeBridge as bridge, until } from './fake-bridge.js';

const dom = installFakeDom();
register(security);

const META = { v: 1, iter: 1000000, salt: 's', wrapPw: 'w', saltRec: 'r', wrapRec: 'x' };
const NEW_META = { ...META, wrapPw: 'neu' };
const SEALED = { n: 'bm9uY2U=', c: 'c2VhbGVk' };
const T0 = '2026-01-01T00:00:00.000Z';
const LATER = '2030-01-01T00:00:00.000Z';

function page(settings = {}) {
  const s = { id: 's1', trigger: 'pin', text: 'Pin 4711', categoryId: null, mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null };
  state.data = {
    schemaVersion: 1, updatedAt: T0, categories: [], snippets: [s], dateStrings: [], hotkeys: [],
    settings: { theme: 'light', pcId: 'me', pcs: { me: { name: 'Tisch', color: '#4DA3FF' } }, ...settings },
    sync: { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] },
  };
  state.docLoaded = true;
  state.cur = 'text';
  state.sel = 's1';
  dom.byId('toast').innerHTML = '';
}

function editing(settings, enc = true) {
  page(settings);
  const s = state.data.snippets[0];
  snip.ed = { ...formOf(s, catIndex(state.data)), enc, text: 'Pin 4711 neu' };
  snip.eWin = winOf(s);
  snip.edReveal = null;
}

// A row from the other computer: a new snippet; the merge replaces every list and `settings`.
function mergeFromOtherComputer(extra = []) {
  const before = { snippets: state.data.snippets, settings: state.data.settings };
  assert.equal(syncApplyRows([{ kind: 'snippet', id: 'other', updatedAt: LATER, deleted: false, body: { trigger: 'dort', text: 'vom anderen PC' } }, ...extra]), true);
  assert.notEqual(state.data.snippets, before.snippets, 'the merge replaced the lists');
  assert.notEqual(state.data.settings, before.settings, 'and the settings');
}

const stored = calls => JSON.parse(calls.filter(c => c[0] === 'save_data').at(-1)[1].json);
const answer = values => {
  for (const [k, v] of Object.entries(values)) dom.byId(k).value = v;
  cryptoGo();
};

test('saving a sealed snippet stores it in the document of the moment, whatever the wait', async () => {
  const cases = [
    { name: 'first setup: merged while the recovery key is shown', settings: {},
      answers: { crypto_setup: { crypto: META, recovery: 'ABCD-EFGH' }, crypto_encrypt: SEALED },
      steps: async () => {
        await until(() => xs && xs.kind === 'setup', 'the setup question');
        answer({ 'cr-pw': 'geheim12', 'cr-pw2': 'geheim12' });
        await until(() => xs && xs.kind === 'recovery', 'the recovery key');
        mergeFromOtherComputer();
        xs.done = true;
        cryptoGo();
      } },
    { name: 'merged while the unlock question is open', settings: { crypto: META, security: { mode: 'always', minutes: 0 } },
      answers: { crypto_encrypt: SEALED },
      steps: async () => {
        await until(() => xs && xs.kind === 'unlock', 'the unlock question');
        mergeFromOtherComputer();
        answer({ 'cr-pw': 'geheim12' });
      } },
    { name: 'merged while the text is sealed', settings: { crypto: META },
      answers: { crypto_status: { unlocked: true }, crypto_encrypt: () => { mergeFromOtherComputer(); return SEALED; } },
      steps: async () => {} },
  ];
  for (const c of cases) {
    editing(c.settings);
    const calls = bridge({ save_data: null, ...c.answers });
    const p = saveSnippet();
    await c.steps();
    await p;
    await allSaved();
    assert.equal(dom.byId('toast').innerHTML, 'Gespeichert', c.name);
    for (const [where, d] of [['page', state.data], ['data.json', stored(calls)]]) {
      const s = d.snippets.find(x => x.id === 's1');
      assert.deepEqual([s.text, s.encrypted, s.enc], ['', true, SEALED], `${c.name}: sealed in the ${where}`);
      assert.ok(d.snippets.some(x => x.id === 'other'), `${c.name}: the merged row stays in the ${where}`);
      assert.deepEqual(d.settings.crypto, META, `${c.name}: the metadata in the ${where}`);
    }
  }
});

test('a merge during the wait that takes the trigger stops the save with the clash', async () => {
  editing({ crypto: META });
  bridge({ save_data: null, crypto_status: { unlocked: true }, crypto_encrypt: () => {
    syncApplyRows([{ kind: 'date', id: 'a-date', updatedAt: LATER, deleted: false, body: { trigger: 'pin', format: 'dd' } }]);
    return SEALED;
  } });
  await saveSnippet();
  assert.notEqual(dom.byId('toast').innerHTML, 'Gespeichert');
  const s = state.data.snippets.find(x => x.id === 's1');
  assert.equal(s.text, 'Pin 4711', 'nothing stored');
});

test('changing or resetting the master password stores the new metadata after a merge during the wait', async () => {
  const cases = [
    { name: 'change, merged during the question', id: 'change', question: 'change', fields: { 'cr-old': 'alt12345', 'cr-pw': 'neu12345', 'cr-pw2': 'neu12345' },
      answers: { crypto_change_password: NEW_META }, during: 'question', toast: 'Master-Passwort geändert' },
    { name: 'change, merged during the command', id: 'change', question: 'change', fields: { 'cr-old': 'alt12345', 'cr-pw': 'neu12345', 'cr-pw2': 'neu12345' },
      answers: { crypto_change_password: () => { mergeFromOtherComputer(); return NEW_META; } }, toast: 'Master-Passwort geändert' },
    { name: 'reset, merged during the question', id: 'recover', question: 'recover', fields: { 'cr-rec': 'ABCD', 'cr-pw': 'neu12345', 'cr-pw2': 'neu12345' },
      answers: { crypto_recover: NEW_META, crypto_status: { unlocked: true } }, during: 'question', toast: 'Master-Passwort zurückgesetzt' },
    { name: 'reset, merged during the command', id: 'recover', question: 'recover', fields: { 'cr-rec': 'ABCD', 'cr-pw': 'neu12345', 'cr-pw2': 'neu12345' },
      answers: { crypto_recover: () => { mergeFromOtherComputer(); return NEW_META; }, crypto_status: { unlocked: true } }, toast: 'Master-Passwort zurückgesetzt' },
  ];
  for (const c of cases) {
    page({ crypto: META });
    const calls = bridge({ save_data: null, ...c.answers });
    const p = secAction(c.id);
    await until(() => xs && xs.kind === c.question, c.name + ': the question');
    if (c.during === 'question') mergeFromOtherComputer();
    answer(c.fields);
    await p;
    await allSaved();
    assert.equal(dom.byId('toast').innerHTML, c.toast, c.name);
    assert.deepEqual(state.data.settings.crypto, NEW_META, c.name + ': in the page');
    assert.deepEqual(stored(calls).settings.crypto, NEW_META, c.name + ': in data.json');
    assert.ok(stored(calls).snippets.some(x => x.id === 'other'), c.name + ': the merged row kept');
  }
});

test('the security mode chosen lands in the settings of the moment', async () => {
  page({ crypto: META, security: { mode: 'session', minutes: 5 } });
  const calls = bridge({ save_data: null, crypto_status: { unlocked: true }, crypto_remember: () => { mergeFromOtherComputer(); return null; } });
  await secSetMode('remember', 0);
  await allSaved();
  assert.deepEqual(state.data.settings.security, { mode: 'remember', minutes: 0 });
  assert.deepEqual(stored(calls).settings.security, { mode: 'remember', minutes: 0 });
});

test('revealing a sealed snippet opens the version a merge brought during the question', async () => {
  page({ crypto: META, security: { mode: 'always', minutes: 0 } });
  Object.assign(state.data.snippets[0], { text: '', encrypted: true, enc: { n: 'alt', c: 'alt' } });
  const calls = bridge({ crypto_decrypt: ({ enc }) => (enc.c === 'neu' ? 'neuer Text' : 'alter Text') });
  const p = revealSnippet(state.data.snippets[0]);
  await until(() => xs && xs.kind === 'unlock', 'the unlock question');
  syncApplyRows([{ kind: 'snippet', id: 's1', updatedAt: LATER, deleted: false, body: { trigger: 'pin', text: '', encrypted: true, enc: { n: 'neu', c: 'neu' } } }]);
  answer({ 'cr-pw': 'geheim12' });
  assert.equal(await p, 'neuer Text');
  assert.deepEqual(calls.find(c => c[0] === 'crypto_decrypt')[1].enc, { n: 'neu', c: 'neu' });
});

test('an import keeps what a merge brought while its backup was made', async () => {
  page();
  const file = JSON.stringify({ app: 'velquor', format: 1, schemaVersion: 1, exportedAt: T0,
    data: { snippets: [{ id: 'imp', trigger: 'imp', text: 'importiert', updatedAt: T0, deletedAt: null }], settings: null } });
  const calls = bridge({ save_data: null, backup_now: () => { mergeFromOtherComputer(); return null; } });
  assert.equal(xImportOpen(file), true);
  xs.choice.i0 = { take: true, res: 'skip' };
  assert.equal(await xImportGo(), true);
  await allSaved();
  const ids = stored(calls).snippets.map(s => s.id).sort();
  assert.deepEqual(ids, ['imp', 'other', 's1']);
});

// A step nobody saw takes the comparison as it starts: with a merge during
// its backup, the comparison of the document the merge left, as if the
// merge had come first (never a stale one that would rename the account's
// snippet beside the merged one of the same trigger).
test('a first sign-in taken without its dialog applies the comparison of the document its backup left', async () => {
  const incoming = () => ({ snippets: [{ id: 'acc', trigger: 'dort', text: 'vom Konto', updatedAt: T0, deletedAt: null }] });
  const outcome = async during => {
    page();
    if (!during) mergeFromOtherComputer();
    const calls = bridge({ save_data: null, backup_now: () => { if (during) mergeFromOtherComputer(); return null; } });
    const applied = [];
    assert.equal(await xImportSync(incoming(), { email: 'a@b.de', alive: () => true, onApplied: r => applied.push(r.summary), onDone() {} }, false), true);
    await allSaved();
    const live = stored(calls).snippets.filter(x => !x.deletedAt).map(x => [x.id, x.trigger, x.text]);
    return { live, applied };
  };
  const first = await outcome(false);
  const during = await outcome(true);
  assert.ok(first.live.some(([id]) => id === 'other'), 'the merged snippet is there');
  assert.deepEqual(during, first);
});

// The other computer deletes the snippet; the merge clears the selection, as a pass does.
function deletedElsewhere() {
  const s = state.data.snippets.find(x => x.id === 's1');
  assert.equal(syncApplyRows([{ kind: 'snippet', id: 's1', updatedAt: LATER, deleted: true, body: { ...s, deletedAt: LATER } }]), true);
  state.sel = null;
}

test('a merge that deletes the snippet before or during the save keeps the edit as a new snippet and says so', async () => {
  const cases = [
    { name: 'deleted while the form stays open', enc: false, answers: {}, before: deletedElsewhere },
    { name: 'deleted while the text is sealed', enc: true, settings: { crypto: META },
      answers: { crypto_status: { unlocked: true }, crypto_encrypt: () => { deletedElsewhere(); return SEALED; } } },
  ];
  for (const c of cases) {
    editing(c.settings, c.enc);
    const calls = bridge({ save_data: null, ...c.answers });
    if (c.before) c.before();
    await saveSnippet();
    await allSaved();
    assert.equal(dom.byId('toast').innerHTML, 'Gespeichert' + SAVED_ANEW, c.name);
    for (const [where, d] of [['page', state.data], ['data.json', stored(calls)]]) {
      assert.ok(d.snippets.find(x => x.id === 's1').deletedAt, `${c.name}: the deleted one stays deleted in the ${where}`);
      const live = d.snippets.filter(x => x.trigger === 'pin' && !x.deletedAt);
      assert.equal(live.length, 1, `${c.name}: one live snippet in the ${where}`);
      assert.deepEqual([live[0].text, live[0].enc || null], c.enc ? ['', SEALED] : ['Pin 4711 neu', null], `${c.name}: the edit in the ${where}`);
    }
  }
});

test('a sealed text left locked goes with the edit when the deleted record still holds it; else the save says why it cannot', async () => {
  for (const [what, body, kept] of [['full row', s => ({ ...s }), true], ['purge row', s => ({ id: s.id }), false]]) {
    page({ crypto: META });
    const s = state.data.snippets[0];
    Object.assign(s, { text: '', encrypted: true, enc: SEALED });
    snip.ed = { ...formOf(s, catIndex(state.data)), trigger: 'pin2' };
    snip.eWin = winOf(s);
    assert.equal(snip.ed.locked, true);
    const calls = bridge({ save_data: null });
    assert.equal(syncApplyRows([{ kind: 'snippet', id: 's1', updatedAt: LATER, deleted: true, body: { ...body(s), deletedAt: LATER } }]), true);
    state.sel = null;
    await saveSnippet();
    await allSaved();
    const made = state.data.snippets.filter(x => !x.deletedAt);
    if (kept) {
      assert.deepEqual(made.map(x => [x.trigger, x.encrypted, x.enc]), [['pin2', true, SEALED]], what);
      assert.equal(dom.byId('toast').innerHTML, 'Gespeichert' + SAVED_ANEW, what);
    } else {
      assert.deepEqual(made, [], what);
      assert.equal(dom.byId('toast').innerHTML, SEALED_GONE, what);
      assert.equal(calls.filter(c => c[0] === 'save_data').length, 0, what + ': nothing saved');
    }
  }
});

// The editor holds the snippet filed under "Privat" (c-b); while the text is
// sealed, a merge brings a category of that name (joined: c-b goes into c-a)
// or another computer's deletion of c-b. The choice follows the join; a
// deleted category leaves the snippet without one.
test('the category chosen in the editor follows a join a merge during the wait made of it', async () => {
  const cases = [
    { name: 'joined into one of its name', rows: [{ kind: 'category', id: 'c-a', updatedAt: LATER, deleted: false, body: { name: 'privat', sortOrder: 1 } }], want: 'c-a' },
    { name: 'deleted elsewhere', rows: [{ kind: 'category', id: 'c-b', updatedAt: LATER, deleted: true, body: null }], want: null },
  ];
  for (const c of cases) {
    editing({ crypto: META });
    state.data.categories = [{ id: 'c-b', name: 'Privat', sortOrder: 0, updatedAt: T0, deletedAt: null }];
    state.data.snippets[0].categoryId = 'c-b';
    snip.ed = { ...formOf(state.data.snippets[0], catIndex(state.data)), enc: true, text: 'Pin 4711 neu' };
    assert.equal(snip.ed.cat, 'c-b', c.name + ': the editor shows the category');
    const calls = bridge({ save_data: null, crypto_status: { unlocked: true }, crypto_encrypt: () => { assert.equal(syncApplyRows(c.rows), true); return SEALED; } });
    await saveSnippet();
    await allSaved();
    assert.equal(dom.byId('toast').innerHTML, 'Gespeichert', c.name);
    for (const [where, d] of [['page', state.data], ['data.json', stored(calls)]]) {
      assert.equal(d.snippets.find(x => x.id === 's1').categoryId, c.want, `${c.name}: filed in the ${where}`);
    }
  }
});
