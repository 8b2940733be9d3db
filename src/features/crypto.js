// The master key in the page: the password questions, making the key
// available and locking it again by this computer's security mode, and
// revealing a sealed snippet in the editor.
import { isObj, errText } from '../rules/base.js';
import { KINDS, cryptoCheck, cryptoAnswer, secMode, secMinutes } from '../rules/crypto.js';
import { esc, $id } from '../frame/markup.js';
import { state } from '../frame/state.js';
import { io } from '../frame/io.js';
import { saveData, refuseUnloaded } from '../frame/store.js';
import { hold } from '../frame/hold.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { xs, xSet, xShow, xClose, xMode } from './xov.js';
import { liveSnippet } from './snippet-state.js';

export { secMode, secMinutes };

// The last status answer's `unlocked`; null before an answer or after a failure.
export let secUnlocked = null;
let relock = 0;

const settings = () => state.data.settings;
const meta = () => (isObj(settings().crypto) ? settings().crypto : null);

// --- the questions ---

// Asks one question; answers its values, true for a confirmed recovery key,
// or null when closed. A question already open stays and this one gets null.
// An engine action waits while the question is open.
export function askCrypto(kind, extra = {}) {
  if (xs && xs.mode === 'crypto') return Promise.resolve(null);
  const release = hold();
  return new Promise(resolve => {
    const answer = v => { release(); resolve(v); };
    const next = { mode: 'crypto', kind, answer, ...extra };
    if (kind === 'recovery') next.done = false;
    if (!xSet(next)) { answer(null); return; }
    $id('xov').firstElementChild.classList.remove('wide');
    xShow(KINDS[kind].title, KINDS[kind].button);
  });
}

function recoveryBody(key) {
  return '<p><b>Speichere diesen Schlüssel jetzt.</b></p>' +
    `<div class="cr-key" id="cr-key">${esc(key)}</div>` +
    '<p class="cr-text">Mit diesem Wiederherstellungsschlüssel kannst du ein vergessenes Master-Passwort ersetzen. Speichere oder drucke ihn und bewahre ihn sicher auf. ' +
    '<b>Wer Master-Passwort und Wiederherstellungsschlüssel verliert, verliert seine verschlüsselten Texte unwiederbringlich.</b> Auch der Server kann dann nicht helfen.</p>' +
    '<p><button type="button" class="btn" id="cr-copy">Kopieren</button></p>' +
    '<label class="x-check"><input type="checkbox" id="cr-saved"><span>Ich habe den Wiederherstellungsschlüssel sicher gespeichert.</span></label>';
}

export function cryptoRender() {
  const k = KINDS[xs.kind];
  const go = $id('x-go');
  if (xs.kind === 'recovery') {
    $id('x-body').innerHTML = recoveryBody(xs.key);
    go.disabled = !xs.done;
    return;
  }
  const fields = k.fields.map(([id, label]) => `<div class="fld"><label class="fld-l" for="${id}">${esc(label)}</label>` +
    `<input id="${id}" type="password" autocomplete="off" spellcheck="false"></div>`).join('');
  $id('x-body').innerHTML = `<p class="x-intro">${esc(k.intro)}</p>${fields}<div id="cr-err" class="cr-err" role="alert"></div>`;
  go.disabled = false;
}

function fieldValues() {
  const v = {};
  for (const [id, key] of [['cr-old', 'old'], ['cr-rec', 'rec'], ['cr-pw', 'pw'], ['cr-pw2', 'pw2']]) {
    const el = $id(id);
    if (el) v[key] = el.value;
  }
  return v;
}

export function cryptoGo() {
  if (!xs || xs.mode !== 'crypto') return;
  const mine = xs;
  if (mine.kind === 'recovery') {
    if (!mine.done) return;
    xClose(true);
    mine.answer(true);
    return;
  }
  const v = fieldValues();
  const error = cryptoCheck(mine.kind, v);
  if (error) {
    $id('cr-err').textContent = error;
    return;
  }
  xClose(true);
  mine.answer(cryptoAnswer(mine.kind, v));
}

async function copyKey() {
  const key = xs && xs.kind === 'recovery' ? xs.key : '';
  try {
    await globalThis.navigator.clipboard.writeText(key);
    toast('Kopiert');
  } catch {
    toast('Kopieren nicht möglich: bitte von Hand abschreiben');
  }
}

// --- the key ---

export function cryptoLock(forget) { return io.call('crypto_lock', { forget: !!forget }); }

export async function cryptoOpen(s) {
  const mode = secMode(settings());
  const every = mode === 'always' || !!(s && s.askAlways);
  if (!meta()) return false;
  // A failed status query asks.
  if (!every && (await keyUnlocked()) === true) return true;
  for (;;) {
    const a = await askCrypto('unlock');
    if (!a) return false;
    try {
      await io.call('crypto_unlock', { crypto: meta(), password: a.pw, remember: mode === 'remember' && !every });
      return true;
    } catch (e) {
      toast(errText(e));
    }
  }
}

export function cryptoClose(s) {
  clearTimeout(relock);
  relock = 0;
  const mode = secMode(settings());
  if (mode === 'always' || (mode !== 'remember' && s && s.askAlways)) {
    cryptoLock(false).catch(() => {});
    return;
  }
  const minutes = secMinutes(settings());
  if (mode === 'session' && minutes > 0) {
    relock = setTimeout(() => {
      relock = 0;
      cryptoLock(false).then(() => loadSecStatus(), () => {});
    }, minutes * 60000);
  }
}

export function stopRelock() {
  clearTimeout(relock);
  relock = 0;
}

// Sets the master password up first when there is none. A failing setup
// reaches the caller. One setup at a time: a second one would make another
// key and replace the metadata under which the first caller seals. A caller
// that comes meanwhile waits and takes the first one's outcome.
let setupRun = null;

export async function ensureCrypto(s) {
  if (setupRun) {
    await setupRun.catch(() => {});
    return meta() ? cryptoOpen(s) : false;
  }
  if (meta()) return cryptoOpen(s);
  // A new key would replace key.bin for metadata that is never stored.
  if (refuseUnloaded()) return false;
  const run = setUp(s);
  setupRun = run;
  try {
    return await run;
  } finally {
    setupRun = null;
  }
}

// A pass may bring the account's metadata while the question or the setup
// waits: then that is the master password of this computer too, and the key
// just made, which no metadata holds, is dropped from the session and from
// this computer's memory.
const ACCOUNT_PW = 'Dein Konto hat schon ein Master-Passwort. Bitte gib dieses ein.';

async function setUp(s) {
  const a = await askCrypto('setup');
  if (!a) return false;
  if (meta()) {
    toast(ACCOUNT_PW);
    return cryptoOpen(s);
  }
  const remember = secMode(settings()) === 'remember';
  const r = await io.call('crypto_setup', { password: a.pw, remember });
  if (meta()) {
    await cryptoLock(remember).catch(() => {});
    toast(ACCOUNT_PW);
    return cryptoOpen(s);
  }
  settings().crypto = r.crypto;
  saveData();
  await askCrypto('recovery', { key: r.recovery });
  return true;
}

// The decrypted text of a sealed snippet, or null after its notice. The
// editor holds the text and checks that the snippet is still the one open.
export async function revealSnippet(s) {
  if (!s || !s.encrypted) return null;
  try {
    if (!(await cryptoOpen(s))) {
      if (!meta()) toast('Es ist noch kein Master-Passwort eingerichtet');
      return null;
    }
    try {
      // The question may have let a merge bring a newer version.
      const cur = liveSnippet(s.id);
      if (!cur || !cur.encrypted) return null;
      return await io.call('crypto_decrypt', { enc: cur.enc });
    } finally {
      cryptoClose(s);
    }
  } catch (e) {
    toast(errText(e));
    return null;
  }
}

// What the backend says for a text sealed under another key.
const OTHER_KEY = 'Falsches Passwort oder beschädigte Daten';

// The texts of sealed values ({id, enc}) that the key available now opens,
// by id; a value sealed under another key is left out.
export async function openAll(list) {
  const plain = new Map();
  for (const s of list) {
    try {
      plain.set(s.id, await io.call('crypto_decrypt', { enc: s.enc }));
    } catch (e) {
      if (errText(e) !== OTHER_KEY) throw e;
    }
  }
  return plain;
}

// What the backend says for a password that does not open the metadata.
const WRONG = 'Falsches Master-Passwort';

// Unlocks metadata with a password; a wrong password is named (`wrong`) and
// answers false, so that the caller asks again.
export async function unlockWith(crypto, password, remember, wrong) {
  try {
    await io.call('crypto_unlock', { crypto, password, remember });
    return true;
  } catch (e) {
    if (errText(e) !== WRONG) throw e;
    toast(wrong);
    return false;
  }
}

// --- status ---

// Whether the backend holds the key open; null when the query fails or
// answers no yes or no.
export async function keyUnlocked() {
  try {
    const st = await io.call('crypto_status', {});
    return st && typeof st.unlocked === 'boolean' ? st.unlocked : null;
  } catch {
    return null;
  }
}

export async function loadSecStatus() {
  if (!io.bridge) return;
  secUnlocked = await keyUnlocked();
  if (state.cur === 'set') render();
}

xMode('crypto', { render: cryptoRender, go: cryptoGo });

export function cryptoListeners(on) {
  on('change', '#cr-saved', el => {
    if (!xs || xs.kind !== 'recovery') return;
    xs.done = el.checked;
    $id('x-go').disabled = !el.checked;
  });
  on('click', '#cr-copy', () => copyKey());
}
