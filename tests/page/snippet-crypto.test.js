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
import { fakeBridge as bridge, tick, until } from './fake-bridge.js';

const dom = installFakeDom();
register(security);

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
