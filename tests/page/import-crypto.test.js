// Sealed texts in an import file or a backup: taken only in a form that
// this computer's own master password opens. Against a fake backend whose
// sealed values name the key they are sealed under.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { allSaved } from '../../src/frame/store.js';
import { register, hook } from '../../src/frame/register.js';
import { xov, xs, xClose } from '../../src/features/xov.js';
import { xImportOpen, xImportGo, xImportBackup, transferDialog, COMPARED_AGAIN } from '../../src/features/transfer-dialog.js';
import { syncApplyRows } from '../../src/features/sync.js';
import { fakeBridge, until } from './fake-bridge.js';
import { meta, sealedUnder, keyOf, fakeBackend, answerQuestion } from './fake-crypto.js';

const dom = installFakeDom();
register(xov);
register(transferDialog);

const T0 = '2026-01-01T00:00:00.000Z';
const MA = meta('A', 'pwA');
const MC = meta('C', 'pwC');
const MC2 = meta('C', 'pwC-alt');

const snip = (id, trigger, more) => ({ id, trigger, text: '', categoryId: null, mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null, ...more });
const sealedSnip = (id, trigger, key, text) => snip(id, trigger, { encrypted: true, enc: sealedUnder(key, text) });

// An export file: its sealed snippet "pina" under `key`, a plain one, and
// the settings with `crypto` when given.
function fileOf({ key = 'A', crypto = MA, theme = 'light' } = {}) {
  const settings = { theme };
  if (crypto) settings.crypto = crypto;
  return JSON.stringify({ app: 'velquor', format: 1, schemaVersion: 1, exportedAt: T0, data: {
    snippets: [sealedSnip('a-pin', 'pina', key, 'PIN von A'), snip('a-gruss', 'gruss', { text: 'Hallo von A' })],
    settings,
  } });
}

// Computer C: its own key (or none) and its own sealed snippet.
function computerC({ crypto = MC, security } = {}) {
  const snippets = crypto ? [sealedSnip('c-pin', 'pinc', 'C', 'PIN von C')] : [];
  state.data = {
    schemaVersion: 1, updatedAt: T0, categories: [], dateStrings: [], hotkeys: [], snippets,
    settings: { theme: 'light', pcId: 'c', pcs: { c: { name: 'C', color: '#4DA3FF' } }, ...(crypto ? { crypto } : {}), ...(security ? { security } : {}) },
  };
  state.docLoaded = true;
  state.cur = 'set';
  dom.byId('toast').innerHTML = '';
}

function world() {
  const k = fakeBackend({ A: 'pwA', C: 'pwC' });
  const saved = [];
  const answers = { ...k.answers, backup_now: null, save_data: ({ json }) => { saved.push(JSON.parse(json)); return null; } };
  fakeBridge(answers);
  return { k, saved, answers };
}

const answer = (kind, fields) => answerQuestion(dom, kind, fields);

// The sealed snippets of a document: trigger, key and text.
const sealedOf = d => d.snippets.filter(s => s.enc && !s.deletedAt).map(s => [s.trigger, keyOf(s.enc), s.enc.c.slice(2)]);
const toast = () => dom.byId('toast').innerHTML;

test('sealed texts of a file under another master key are sealed anew under this computer\'s key', async () => {
  const cases = [
    { name: 'remembered here: only the file\'s password', remembered: 'C', steps: [['importFile', { 'cr-pw': 'pwA' }]], after: { remembered: 'C', session: null } },
    { name: 'locked, asked at every use: both passwords, locked again', security: { mode: 'always', minutes: 0 },
      steps: [['importKey', { 'cr-old': 'pwC', 'cr-pw': 'pwA' }]], after: { remembered: null, session: null } },
    // A key.bin of an earlier setup opens none of this computer's texts: not its key.
    { name: 'a stale remembered key: both passwords', remembered: 'X', steps: [['importKey', { 'cr-old': 'pwC', 'cr-pw': 'pwA' }]], after: { remembered: 'C', session: 'C' } },
    { name: 'a wrong file password is named and asked again', remembered: 'C',
      steps: [['importFile', { 'cr-pw': 'pwC' }, 'Das Master-Passwort der Datei stimmt nicht.'], ['importFile', { 'cr-pw': 'pwA' }]], after: { remembered: 'C', session: null } },
    { name: 'a wrong password of this computer is named and asked again', security: { mode: 'session', minutes: 0 },
      steps: [['importKey', { 'cr-old': 'pwA', 'cr-pw': 'pwA' }, 'Das Master-Passwort dieses PCs stimmt nicht.'], ['importKey', { 'cr-old': 'pwC', 'cr-pw': 'pwA' }]],
      after: { remembered: null, session: 'C' } },
  ];
  for (const c of cases) {
    const { k, saved } = world();
    computerC({ security: c.security });
    k.remembered = c.remembered || null;
    assert.equal(xImportOpen(fileOf()), true, c.name);
    const going = xImportGo();
    for (const [kind, fields, said] of c.steps) {
      await answer(kind, fields);
      if (said) {
        assert.equal(toast(), said, c.name);
        assert.deepEqual(sealedOf(state.data), [['pinc', 'C', 'PIN von C']], c.name + ': nothing changed meanwhile');
      }
    }
    assert.equal(await going, true, c.name);
    await allSaved();
    const d = saved.at(-1);
    assert.deepEqual(d.settings.crypto, MC, c.name + ': this computer\'s metadata');
    assert.deepEqual(sealedOf(d), [['pinc', 'C', 'PIN von C'], ['pina', 'C', 'PIN von A']], c.name);
    assert.ok(!JSON.stringify(d).includes('rec-A'), c.name + ': nothing of the file\'s key is stored');
    assert.equal(toast(), 'Importiert: 2 neu, 0 ersetzt, 0 übersprungen. Das Master-Passwort dieses PCs bleibt: das aus der Datei wurde nicht übernommen.', c.name);
    assert.deepEqual({ remembered: k.remembered, session: k.session }, c.after, c.name + ': the key as the mode keeps it');
  }
});

test('sealed texts that cannot be sealed anew are left out, the notice says which and why, and the file\'s key never stays', async () => {
  const KEPT = 'Das Master-Passwort dieses PCs bleibt: das aus der Datei wurde nicht übernommen.';
  const cases = [
    { name: 'cancelled', reply: null, taken: [], note: 'Nicht übernommen (ohne das Master-Passwort der Datei nicht zu öffnen): pina, pinx.', added: 1 },
    { name: 'one not under the file\'s key', reply: { 'cr-pw': 'pwA' }, taken: [['pina', 'C', 'PIN von A']],
      note: 'Nicht übernommen (mit dem Master-Passwort der Datei nicht zu öffnen): pinx.', added: 2 },
    { name: 'opening fails', reply: { 'cr-pw': 'pwA' }, decrypt: 'Ungültiger Text', taken: [], note: 'Nicht übernommen (Ungültiger Text): pina, pinx.', added: 1 },
  ];
  for (const c of cases) {
    const { k, saved, answers } = world();
    const decrypt = answers.crypto_decrypt;
    // Only the file's values fail to open: this computer's own open as ever.
    if (c.decrypt) answers.crypto_decrypt = (args) => { if (keyOf(args.enc) !== 'C') throw c.decrypt; return decrypt(args); };
    computerC();
    k.remembered = 'C';
    const file = JSON.parse(fileOf());
    file.data.snippets.push(sealedSnip('x-pin', 'pinx', 'X', 'PIN von X'));
    xImportOpen(JSON.stringify(file));
    const going = xImportGo();
    await answer('importFile', c.reply);
    assert.equal(await going, true, c.name);
    await allSaved();
    const d = saved.at(-1);
    assert.deepEqual(sealedOf(d), [['pinc', 'C', 'PIN von C'], ...c.taken], c.name);
    assert.ok(d.snippets.some(s => s.trigger === 'gruss'), c.name + ': the rest is taken');
    assert.equal(toast(), `Importiert: ${c.added} neu, 0 ersetzt, 0 übersprungen. ${KEPT} ${c.note}`, c.name);
    assert.deepEqual({ remembered: k.remembered, session: k.session }, { remembered: 'C', session: null }, c.name + ': this computer\'s key again');
  }
});

test('sealed texts that need no new seal, and those nothing here could ever open', async () => {
  const cases = [
    { name: 'no key here: the file\'s key comes with its texts, the settings left out', crypto: null, file: fileOf(), untick: 'settings',
      want: [['pina', 'A', 'PIN von A']], meta: MA, toast: 'Importiert: 2 neu, 0 ersetzt, 0 übersprungen' },
    { name: 'no key here, none in the file', crypto: null, file: fileOf({ crypto: null }),
      want: [], meta: undefined, toast: 'Importiert: 1 neu, 0 ersetzt, 0 übersprungen. Nicht übernommen (die Datei enthält kein Master-Passwort dazu): pina.' },
    { name: 'this computer\'s key under another password', file: fileOf({ key: 'C', crypto: MC2 }),
      want: [['pinc', 'C', 'PIN von C'], ['pina', 'C', 'PIN von A']], meta: MC, toast: 'Importiert: 2 neu, 0 ersetzt, 0 übersprungen. Das Master-Passwort dieses PCs bleibt: das aus der Datei wurde nicht übernommen.' },
    { name: 'no metadata in the file, sealed under this computer\'s key', file: fileOf({ key: 'C', crypto: null }),
      want: [['pinc', 'C', 'PIN von C'], ['pina', 'C', 'PIN von A']], meta: MC, toast: 'Importiert: 2 neu, 0 ersetzt, 0 übersprungen' },
    { name: 'no metadata in the file, sealed under another key', file: fileOf({ key: 'A', crypto: null }),
      want: [['pinc', 'C', 'PIN von C']], meta: MC, toast: 'Importiert: 1 neu, 0 ersetzt, 0 übersprungen. Nicht übernommen (die Datei enthält kein Master-Passwort dazu): pina.' },
  ];
  for (const c of cases) {
    const { k, saved } = world();
    computerC({ crypto: c.crypto === undefined ? MC : c.crypto });
    if (c.crypto !== null) k.remembered = 'C';
    assert.equal(xImportOpen(c.file), true, c.name);
    if (c.untick) xs.choice[xs.items.find(it => it.kind === c.untick).id].take = false;
    assert.equal(await xImportGo(), true, c.name);
    await allSaved();
    assert.equal(xs, null, c.name + ': no question');
    const d = saved.at(-1);
    assert.deepEqual(sealedOf(d), c.want, c.name);
    assert.deepEqual(d.settings.crypto, c.meta, c.name + ': the metadata');
    assert.equal(toast(), c.toast, c.name);
  }
});

test('the file\'s metadata is no choice where this computer has a key, and not counted', async () => {
  const { k } = world();
  computerC();
  k.remembered = 'C';
  // The file's settings differ from this computer's only in their key.
  xImportOpen(fileOf());
  assert.deepEqual(xs.items.map(it => [it.kind, it.status]), [['snippet', 'new'], ['snippet', 'new'], ['settings', 'same']]);
  xClose();
  xImportOpen(fileOf({ theme: 'dark' }));
  const settings = xs.items.find(it => it.kind === 'settings');
  assert.deepEqual(Object.keys(settings.inc), ['theme']);
  xClose();
});

test('a backup made on another computer: its sealed texts come sealed anew under this computer\'s key', async () => {
  const { k, saved, answers } = world();
  computerC();
  k.remembered = 'C';
  // A backup is a bare copy of data.json, the other computer's metadata in its settings.
  const file = JSON.parse(fileOf());
  answers.read_backup = () => JSON.stringify({ schemaVersion: 1, updatedAt: T0, ...file.data });
  await xImportBackup('auto-20260101.json');
  assert.equal(xs && xs.mode, 'import');
  const going = xImportGo();
  await answer('importFile', { 'cr-pw': 'pwA' });
  assert.equal(await going, true);
  await allSaved();
  const d = saved.at(-1);
  assert.deepEqual(d.settings.crypto, MC);
  assert.deepEqual(sealedOf(d), [['pinc', 'C', 'PIN von C'], ['pina', 'C', 'PIN von A']]);
});

// Another computer's rows merged while the question for the file's password
// is open: the merge's own redraw skips the busy dialog, so the step must
// look again itself before it applies anything.
test('a merge while the file\'s password is asked: the new comparison is shown again, nothing stale is applied', async () => {
  const LATER = '2030-01-01T00:00:00.000Z';
  const cases = [
    // A snippet of the file's trigger came meanwhile: taken as "new" it would get a renamed trigger.
    { name: 'a clash came meanwhile', local: [],
      rows: [{ kind: 'snippet', id: 'o-gruss', updatedAt: LATER, deleted: false, body: { trigger: 'gruss', text: 'Hallo von dort' } }],
      status: 'clash', live: [['gruss', 'Hallo von dort'], ['pina', ''], ['pinc', '']] },
    // The record the user chose to replace was deleted elsewhere: replacing it would bring it back.
    { name: 'the record chosen for replacing was deleted meanwhile', local: [snip('a-gruss', 'gruss', { text: 'alt' })], res: 'replace',
      rows: [{ kind: 'snippet', id: 'a-gruss', updatedAt: LATER, deleted: true, body: null }],
      // Shown again as new and ticked: taken after the user saw it so.
      status: 'new', live: [['gruss', 'Hallo von A'], ['pina', ''], ['pinc', '']] },
    { name: 'a clash came meanwhile, the dialog closed after a look', local: [], closeAfter: true,
      rows: [{ kind: 'snippet', id: 'o-gruss', updatedAt: LATER, deleted: false, body: { trigger: 'gruss', text: 'Hallo von dort' } }],
      status: 'clash' },
  ];
  for (const c of cases) {
    const { k, saved, answers } = world();
    computerC();
    state.data.snippets.push(...c.local);
    state.data.sync = { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] };
    k.remembered = 'C';
    assert.equal(xImportOpen(fileOf()), true, c.name);
    const mine = xs;
    const gruss = () => mine.items.find(it => it.label.includes('gruss') || (it.inc && it.inc.trigger === 'gruss'));
    if (c.res) mine.choice[gruss().id].res = c.res;
    const pinaId = mine.items.find(it => it.inc && it.inc.trigger === 'pina').id;
    mine.choice[pinaId].take = true;
    const going = xImportGo();
    await until(() => xs && xs.mode === 'crypto', c.name + ': the question');
    assert.equal(syncApplyRows(c.rows), true, c.name + ': merged');
    hook('afterMerge');
    await answer('importFile', { 'cr-pw': 'pwA' });
    assert.equal(await going, false, c.name + ': nothing applied');
    await allSaved();
    assert.equal(saved.length, 0, c.name + ': nothing stored');
    assert.equal(toast(), COMPARED_AGAIN, c.name);
    assert.equal(xs, mine, c.name + ': the comparison is shown again');
    assert.equal(dom.byId('xov').hidden, false, c.name + ': and visible');
    assert.equal(gruss().status, c.status, c.name + ': as the document is now');
    assert.equal(mine.choice[mine.items.find(it => it.inc && it.inc.trigger === 'pina').id].take, true, c.name + ': the choice for the same item kept');
    if (c.closeAfter) {
      // Shown again, the dialog is the user's as at first: without a
      // question this time, closing it during the backup takes nothing.
      mine.choice[mine.items.find(it => it.inc && it.inc.trigger === 'pina').id].take = false;
      answers.backup_now = () => { xClose(); return null; };
      assert.equal(await xImportGo(), false, c.name + ': closed during the backup');
      await allSaved();
      assert.equal(saved.length, 0, c.name + ': still nothing stored');
      continue;
    }
    // Taken again after a look: the file's password is asked again, and what is stored matches the new comparison.
    const again = xImportGo();
    await answer('importFile', { 'cr-pw': 'pwA' });
    assert.equal(await again, true, c.name + ': taken the second time');
    await allSaved();
    const d = saved.at(-1);
    const live = d.snippets.filter(s => !s.deletedAt).map(s => [s.trigger, s.text]).sort((a, b) => a[0].localeCompare(b[0]));
    assert.deepEqual(live, c.live, c.name + ': what the document holds');
    assert.deepEqual(sealedOf(d).map(s => s.slice(0, 2)), [['pinc', 'C'], ['pina', 'C']], c.name + ': sealed under this computer\'s key');
    xClose();
  }
});

// This computer's password changed elsewhere while the question was open:
// the answer belongs to the metadata as it is now, not as it was asked.
test('a new password of this computer\'s key merged while both passwords are asked: the answer unlocks the metadata of now', async () => {
  const LATER = '2030-01-01T00:00:00.000Z';
  const MC3 = meta('C', 'pwC-neu');
  const { k, saved, answers } = world();
  // The password opens only the metadata that wraps the key under it.
  const unlock = answers.crypto_unlock;
  answers.crypto_unlock = args => {
    if (args.crypto.wrapPw.c.split('|')[1] !== args.password) throw 'Falsches Master-Passwort';
    return unlock({ ...args, password: 'pw' + args.crypto.wrapPw.c.split('|')[0] });
  };
  computerC({ security: { mode: 'always', minutes: 0 } });
  state.data.sync = { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] };
  assert.equal(xImportOpen(fileOf()), true);
  const going = xImportGo();
  await until(() => xs && xs.mode === 'crypto' && xs.kind === 'importKey', 'the question');
  assert.equal(syncApplyRows([{ kind: 'setting', id: 'crypto', updatedAt: LATER, deleted: false, body: { v: MC3 } }]), true, 'merged');
  assert.deepEqual(state.data.settings.crypto, MC3, 'the new password is this computer\'s now');
  await answer('importKey', { 'cr-old': 'pwC-neu', 'cr-pw': 'pwA' });
  const askedAgain = !!(xs && xs.mode === 'crypto');
  const said = toast();
  if (askedAgain) xClose();
  assert.equal(askedAgain, false, 'the password of now is not refused: ' + said);
  assert.equal(await going, true);
  await allSaved();
  const d = saved.at(-1);
  assert.deepEqual(d.settings.crypto, MC3);
  assert.deepEqual(sealedOf(d), [['pinc', 'C', 'PIN von C'], ['pina', 'C', 'PIN von A']]);
  assert.deepEqual({ remembered: k.remembered, session: k.session }, { remembered: null, session: null }, 'locked again, as the mode keeps it');
});

// A computer without a key of its own takes the file's with its texts; a
// pass that brings the account's key during the backup ends that: the
// comparison is shown again, and taken again the texts are sealed anew
// under the key that came, the file's key neither stored nor counted.
test('a key that comes by a pass during the backup: shown again, then the file\'s texts sealed under it', async () => {
  const cases = [
    { name: 'the file\'s settings differ only in their key', theme: 'light', counts: '2 neu, 0 ersetzt, 0 übersprungen' },
    { name: 'the file brings another theme too', theme: 'dark', counts: '2 neu, 1 ersetzt, 0 übersprungen' },
  ];
  for (const c of cases) {
    const { saved, answers } = world();
    computerC({ crypto: null });
    state.data.sync = { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] };
    assert.equal(xImportOpen(fileOf({ theme: c.theme })), true, c.name);
    const mine = xs;
    answers.backup_now = () => {
      answers.backup_now = null;
      assert.equal(syncApplyRows([{ kind: 'setting', id: 'crypto', updatedAt: '2030-01-01T00:00:00.000Z', deleted: false, body: { v: MC } }]), true);
      hook('afterMerge');
      return null;
    };
    assert.equal(await xImportGo(), false, c.name + ': nothing applied under the file\'s key');
    await allSaved();
    assert.equal(saved.length, 0, c.name);
    assert.equal(xs, mine, c.name + ': shown again');
    assert.equal(toast(), COMPARED_AGAIN, c.name);
    const again = xImportGo();
    await answer('importKey', { 'cr-old': 'pwC', 'cr-pw': 'pwA' });
    assert.equal(await again, true, c.name);
    await allSaved();
    const d = saved.at(-1);
    assert.deepEqual(sealedOf(d), [['pina', 'C', 'PIN von A']], c.name);
    assert.deepEqual(d.settings.crypto, MC, c.name + ': the key that came stays');
    assert.equal(d.settings.theme, c.theme, c.name);
    assert.equal(toast(), `Importiert: ${c.counts}. Das Master-Passwort dieses PCs bleibt: das aus der Datei wurde nicht übernommen.`, c.name);
  }
});
