// Saving a snippet with the encryption switch on, against a fake bridge:
// which commands run when setting up, sealing or the question fails, what
// the user is told, and that the record and the key stay as they were.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { register } from '../../src/frame/register.js';
import { formOf, winOf, catIndex } from '../../src/rules/snippets.js';
import { security } from '../../src/features/security.js';
import { xs, xClose } from '../../src/features/xov.js';
import { cryptoGo } from '../../src/features/crypto.js';
import { snip } from '../../src/features/snippet-state.js';
import { saveSnippet } from '../../src/features/snippet-editor.js';
import { snippets } from '../../src/features/snippets.js';
import { handleAction } from '../../src/features/actions.js';
import { allSaved } from '../../src/frame/store.js';
import { fakeBridge as bridge, tick, until } from './fake-bridge.js';

const dom = installFakeDom();
register(security);
register(snippets);

const META = { v: 1, iter: 1000000, salt: 's', wrapPw: 'w', saltRec: 'r', wrapRec: 'x' };
const T0 = '2026-01-01T00:00:00.000Z';
const NO_SERVICE = 'Der Schlüssel konnte mit dem Windows-Konto nicht ver- oder entschlüsselt werden';

// One plain snippet open in the editor with the switch turned on.
function editing(settings, ask) {
  const s = { id: 's1', trigger: 'pin', text: 'Pin 4711', categoryId: null, mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null };
  state.data = {
    schemaVersion: 1, updatedAt: T0, categories: [], snippets: [s], dateStrings: [], hotkeys: [],
    settings: { theme: 'light', pcId: 'me', pcs: { me: { name: 'Tisch', color: '#4DA3FF' } }, ...settings },
  };
  state.docLoaded = true;
  state.cur = 'text';
  state.sel = 's1';
  snip.ed = { ...formOf(s, catIndex(state.data)), enc: true, ask };
  snip.eWin = winOf(s);
  snip.edReveal = null;
  dom.byId('toast').innerHTML = '';
  return structuredClone(s);
}

test('a failing encryption tells why, stores nothing and leaves the key as the mode wants it', async () => {
  const always = { crypto: META, security: { mode: 'always', minutes: 0 } };
  const cases = [
    { name: 'no Secret Service: the setup fails', settings: {}, answers: { crypto_setup: new Error(NO_SERVICE) },
      replies: [{ pw: 'geheim1', pw2: 'geheim1' }], calls: ['crypto_setup'], toast: 'Verschlüsseln fehlgeschlagen: ' + NO_SERVICE },
    { name: 'always: sealing fails, the key is locked again', settings: always,
      answers: { crypto_encrypt: new Error('Gesperrt: bitte das Master-Passwort eingeben') }, replies: [{ pw: 'geheim1' }],
      calls: ['crypto_unlock', 'crypto_encrypt', 'crypto_lock'], lock: [{ forget: false }],
      toast: 'Verschlüsseln fehlgeschlagen: Gesperrt: bitte das Master-Passwort eingeben' },
    { name: 'session, ask always: sealing fails, the key is locked again', settings: { crypto: META, security: { mode: 'session', minutes: 0 } },
      ask: true, answers: { crypto_encrypt: new Error('kaputt') }, replies: [{ pw: 'geheim1' }],
      calls: ['crypto_unlock', 'crypto_encrypt', 'crypto_lock'], lock: [{ forget: false }], toast: 'Verschlüsseln fehlgeschlagen: kaputt' },
    { name: 'remember: sealing fails, the key stays open', settings: { crypto: META },
      answers: { crypto_status: { unlocked: true }, crypto_encrypt: new Error('kaputt') },
      calls: ['crypto_status', 'crypto_encrypt'], lock: [], toast: 'Verschlüsseln fehlgeschlagen: kaputt' },
    { name: 'the question cancelled', settings: always, replies: [null], calls: [], toast: '' },
  ];
  for (const c of cases) {
    const before = editing(c.settings, !!c.ask);
    const settingsBefore = structuredClone(state.data.settings);
    const calls = bridge(c.answers || {});
    const p = saveSnippet();
    for (const r of c.replies || []) {
      await until(() => xs && xs.mode === 'crypto', `${c.name}: a question`);
      if (r === null) {
        xClose();
      } else {
        for (const [k, v] of Object.entries(r)) dom.byId({ pw: 'cr-pw', pw2: 'cr-pw2' }[k]).value = v;
        cryptoGo();
      }
    }
    await p;
    await tick();
    assert.deepEqual(calls.map(x => x[0]), c.calls, c.name);
    if (c.lock) assert.deepEqual(calls.filter(x => x[0] === 'crypto_lock').map(x => x[1]), c.lock, c.name);
    assert.equal(dom.byId('toast').innerHTML.includes(c.toast), true, `${c.name}: ${dom.byId('toast').innerHTML}`);
    if (!c.toast) assert.equal(dom.byId('toast').innerHTML, '', c.name);
    assert.deepEqual(state.data.snippets[0], before, `${c.name}: the record unchanged`);
    assert.deepEqual(state.data.settings, settingsBefore, `${c.name}: the settings unchanged`);
    assert.equal(xs, null, `${c.name}: no question left open`);
    assert.deepEqual([state.sel, snip.ed && snip.ed.text, snip.ed && snip.ed.enc], ['s1', 'Pin 4711', true], `${c.name}: the form keeps its input`);
  }
});

test('an engine "add" during the question or the sealing waits: the save stores the snippet it began with', async () => {
  const SEALED = { n: 'bm9uY2U=', c: 'c2VhbGVk' };
  const pw = { pw: 'geheim1', pw2: 'geheim1' };
  const cases = [
    { name: 'during the setup question', settings: {}, at: 'setup', replies: [['setup', pw], ['recovery', true]] },
    { name: 'while the recovery key is shown', settings: {}, at: 'recovery', replies: [['setup', pw], ['recovery', true]] },
    { name: 'during the unlock question', settings: { crypto: META, security: { mode: 'always', minutes: 0 } }, at: 'unlock',
      replies: [['unlock', { pw: 'geheim1' }]] },
    { name: 'while the text is sealed', settings: { crypto: META }, at: 'seal', replies: [] },
  ];
  for (const c of cases) {
    editing(c.settings, false);
    // The engine's first text, a new snippet not saved yet.
    Object.assign(state.data.snippets[0], { draft: true, enabled: false });
    let sealed = null;
    const calls = bridge({
      save_data: null, crypto_status: { unlocked: true }, crypto_unlock: null, crypto_lock: null,
      crypto_setup: { crypto: META, recovery: 'ABCD-EFGH' },
      crypto_encrypt: () => new Promise(resolve => { sealed = () => resolve(SEALED); }),
    });
    const saving = saveSnippet();
    const engineAdds = () => handleAction({ action: 'add', text: 'zweiter Text' });
    for (const [kind, reply] of c.replies) {
      await until(() => xs && xs.kind === kind, `${c.name}: ${kind}`);
      if (kind === c.at) engineAdds();
      await tick();
      assert.deepEqual([state.sel, state.data.snippets.length], ['s1', 1], `${c.name}: the action waits`);
      if (reply === true) xs.done = true;
      else for (const [k, v] of Object.entries(reply)) dom.byId({ pw: 'cr-pw', pw2: 'cr-pw2' }[k]).value = v;
      cryptoGo();
    }
    await until(() => sealed, `${c.name}: sealing`);
    if (c.at === 'seal') engineAdds();
    await tick();
    assert.equal(state.sel, 's1', `${c.name}: still the snippet being saved`);
    sealed();
    await saving;
    await allSaved();
    const stored = JSON.parse(calls.filter(x => x[0] === 'save_data').at(-1)[1].json).snippets.find(s => s.id === 's1');
    assert.deepEqual([stored.trigger, stored.text, stored.encrypted, stored.enc, stored.draft], ['pin', '', true, SEALED, undefined], c.name);
    assert.match(dom.byId('toast').innerHTML, /Gespeichert/, c.name);
    await until(() => state.sel && state.sel !== 's1', `${c.name}: then the action's new snippet`);
    const next = state.data.snippets.find(s => s.id === state.sel);
    assert.deepEqual([next.text, next.draft], ['zweiter Text', true], c.name);
  }
});
