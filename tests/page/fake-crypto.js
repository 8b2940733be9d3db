// The backend's master keys as the page sees them, without cryptography:
// metadata and sealed values name the key they belong to, so a test reads
// under which key a text was sealed.

import { xs, xClose } from '../../src/features/xov.js';
import { cryptoGo } from '../../src/features/crypto.js';
import { tick, until } from './fake-bridge.js';

// Metadata of master key `key` under the password `pw`.
export const meta = (key, pw = key) => ({ v: 1, iter: 1000000, salt: 'salz-' + pw, saltRec: 'rec-' + key, wrapPw: { n: 'n', c: key + '|' + pw }, wrapRec: { n: 'r', c: 'rec|' + key } });
export const sealedUnder = (key, text) => ({ n: 'nonce', c: key + ':' + text });
export const keyOf = enc => enc.c.split(':')[0];

// The backend's key handling as far as the page sees it: a session key, a
// remembered key, and sealed values that open only under their own key.
export function fakeBackend(passwords) {
  const k = { session: null, remembered: null, calls: [] };
  const key = () => k.session || k.remembered;
  k.answers = {
    crypto_status: () => ({ unlocked: !!key(), remembered: !!k.remembered }),
    crypto_unlock: ({ crypto, password, remember }) => {
      const kk = crypto.wrapPw.c.split('|')[0];
      if (passwords[kk] !== password) throw 'Falsches Master-Passwort';
      k.session = kk;
      if (remember) k.remembered = kk;
      return null;
    },
    crypto_setup: ({ remember }) => {
      k.session = 'NEU';
      if (remember) k.remembered = 'NEU';
      return { crypto: meta('NEU', 'pwNeu'), recovery: 'AAAA-BBBB' };
    },
    crypto_lock: ({ forget }) => { k.session = null; if (forget) k.remembered = null; return null; },
    crypto_remember: () => { if (!key()) throw 'Gesperrt: bitte das Master-Passwort eingeben'; k.remembered = key(); return null; },
    crypto_encrypt: ({ text }) => { if (!key()) throw 'Gesperrt: bitte das Master-Passwort eingeben'; return sealedUnder(key(), text); },
    crypto_decrypt: ({ enc }) => {
      if (!key()) throw 'Gesperrt: bitte das Master-Passwort eingeben';
      if (keyOf(enc) !== key()) throw 'Falsches Passwort oder beschädigte Daten';
      return enc.c.slice(2);
    },
  };
  return k;
}


// Answers the master-password question of `kind` as a user does: the fields
// by id, or closing it for null. `dom` is the fake page.
export async function answerQuestion(dom, kind, fields) {
  await until(() => xs && xs.mode === 'crypto' && xs.kind === kind, 'the question ' + kind);
  if (fields === null) { xClose(); return; }
  for (const [id, v] of Object.entries(fields)) dom.byId(id).value = v;
  cryptoGo();
  for (let i = 0; i < 40; i++) await tick();
}
