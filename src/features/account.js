// The page "Konto": signing in, registering or resetting by an e-mailed link
// or code, setting the password, signing out and deleting the account.
import { errText } from '../rules/base.js';
import { state } from '../frame/state.js';
import { io } from '../frame/io.js';
import { saveData, toastSaved } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { esc, hdr, $id } from '../frame/markup.js';
import { hook } from '../frame/register.js';
import { overlayOpen } from '../frame/overlay.js';
import { acct, run, readInfo, setAccount, syncLine, syncNow, syncStatusUpdate, isFirstSignIn, onStatusChange } from './sync.js';

const POLL_MS = 3000;
let polling = false; // a poll request is on its way

export function accStop() {
  clearInterval(acct.poll);
  acct.poll = 0;
}
// Counts the changes of the sign-in form (another mode, a reset): a code
// request asked from one form is given up once it has changed.
let formSeen = 0;

export function accReset() {
  formSeen++;
  accStop();
  Object.assign(acct, { step: 'form', mode: 'login', requestId: null, setupToken: null, error: '', confirmDel: false });
}

export function accField(id, label, type = 'text', value = '', attrs = '') {
  return `<label class="acc-field" for="${id}"><span>${esc(label)}</span>` +
    `<input id="${id}" type="${type}" value="${esc(value)}" ${attrs}></label>`;
}
export function accErr() {
  return acct.error ? `<p class="acc-err" role="alert">${esc(acct.error)}</p>` : '';
}
const btn = (id, label, cls = '') => `<button type="button" id="${id}" class="btn${cls ? ' ' + cls : ''}"${acct.busy ? ' aria-busy="true"' : ''}>${esc(label)}</button>`;
const card = (title, body) => `<section class="card acc-card"><h2 class="card-h">${esc(title)}</h2>${body}</section>`;

function signedIn() {
  const i = acct.info;
  const syncBtn = run.busy
    ? '<button type="button" id="acc-sync" class="btn" disabled><span class="spin"></span>Synchronisiere …</button>'
    : isFirstSignIn() ? btn('acc-sync', 'Jetzt abgleichen', 'primary') : btn('acc-sync', 'Jetzt synchronisieren');
  let del = accErr();
  if (acct.confirmDel) {
    del = accErr() + '<p>Das Konto und alle Serverdaten werden unwiderruflich gelöscht. Deine lokalen Daten auf diesem Gerät bleiben erhalten.</p>' +
      accField('acc-delpw', 'Passwort zur Bestätigung', 'password', '', 'autocomplete="current-password"') +
      `<div class="acc-btns">${btn('acc-del-go', 'Endgültig löschen', 'danger')}${btn('acc-del-cancel', 'Abbrechen')}</div>`;
  }
  return card(i.email,
    `<p>${i.online ? 'Angemeldet.' : 'Angemeldet (Server gerade nicht erreichbar).'}</p>` +
    `<p id="acc-line" class="acc-line">${syncLine()}</p>` +
    '<p class="hint">Lege keine Zugangsdaten in synchronisierte Bausteine. Vertrauliches kannst du bei einem Baustein mit „Geheim“ vom Sync ausnehmen.</p>' +
    `<div class="acc-btns">${syncBtn}${btn('acc-logout', 'Abmelden')}${acct.confirmDel ? '' : btn('acc-del', 'Konto löschen', 'danger')}</div>` + del);
}

function codeStep() {
  return card('E-Mail bestätigen',
    `<p>Wir haben eine Mail an <b>${esc(acct.email)}</b> geschickt. Klicke auf den Link darin oder gib hier den Code ein.</p>` +
    '<p class="hint">Die Mail kann ein paar Minuten brauchen, denn manche Mail-Anbieter prüfen neue Absender erst gründlich. Schau auch im Spam-Ordner nach. Lass VELQUOR so lange geöffnet: Sobald du auf den Link klickst oder den Code eingibst, geht es hier weiter. Code und Link gelten 30 Minuten.</p>' +
    accErr() + accField('acc-code', 'Code aus der Mail', 'text', '', 'inputmode="numeric" autocomplete="one-time-code" maxlength="6"') +
    `<div class="acc-btns">${btn('acc-verify', 'Bestätigen', 'primary')}${btn('acc-cancel', 'Abbrechen')}</div>`);
}

function pwStep() {
  return card('Passwort festlegen',
    '<p>Deine E-Mail-Adresse ist bestätigt. Mit diesem Passwort meldest du dich auf weiteren Geräten an (mindestens 6 Zeichen, sonst frei wählbar).</p>' +
    accErr() + accField('acc-pw1', 'Passwort', 'password', '', 'autocomplete="new-password"') +
    accField('acc-pw2', 'Passwort wiederholen', 'password', '', 'autocomplete="new-password"') +
    `<div class="acc-btns">${btn('acc-setpw', 'Passwort speichern', 'primary')}${btn('acc-cancel', 'Abbrechen')}</div>`);
}

function registerForm() {
  return card('Registrieren oder Passwort vergessen',
    '<p>Wir schicken dir einen Code und einen Link zur Bestätigung deiner E-Mail-Adresse.</p>' +
    accErr() + accField('acc-email', 'E-Mail-Adresse', 'email', acct.email, 'autocomplete="email"') +
    `<div class="acc-btns">${btn('acc-send', 'Code senden', 'primary')}<button type="button" id="acc-to-login" class="btn link">Zurück zur Anmeldung</button></div>`);
}

function loginForm() {
  return card('Anmelden',
    '<p>Mit einem Konto stehen deine Einstellungen und Shortcuts auf allen deinen Geräten zur Verfügung.</p>' +
    accErr() + accField('acc-email', 'E-Mail-Adresse', 'email', acct.email, 'autocomplete="email"') +
    accField('acc-pw', 'Passwort', 'password', '', 'autocomplete="current-password"') +
    `<div class="acc-btns">${btn('acc-login', 'Anmelden', 'primary')}<button type="button" id="acc-to-register" class="btn link">Neu hier oder Passwort vergessen</button></div>`) +
    card('Ohne Konto nutzen', '<p>Du brauchst kein Konto. VELQUOR läuft dann komplett lokal auf diesem Gerät, mit allen Funktionen.</p>');
}

export function viewAcc() {
  let body;
  if (!io.bridge) body = card('Nur in der App', '<p>Ein Konto gibt es nur in der installierten VELQUOR-App.</p>');
  else if (acct.info) body = signedIn();
  else if (acct.step === 'code') body = codeStep();
  else if (acct.step === 'pw') body = pwStep();
  else if (acct.mode === 'register') body = registerForm();
  else body = loginForm();
  return hdr('Konto') + `<div class="scroll"><div class="acc-col">${body}</div></div>`;
}

const value = id => { const el = $id(id); return el ? el.value : ''; };
const redrawIfShown = () => { if (state.cur === 'acc') render(); };

// Runs one command of this view; clicks while it runs are ignored.
async function command(fn) {
  if (acct.busy) return;
  acct.busy = true;
  acct.error = '';
  try {
    await fn();
  } catch (e) {
    acct.error = errText(e);
  }
  acct.busy = false;
  redrawIfShown();
}

function signedInAs(info) {
  setAccount(readInfo(info));
  accReset();
  syncStatusUpdate();
  toast('Angemeldet');
  syncNow(false);
}

export function accStartPoll() {
  accStop();
  acct.poll = setInterval(async () => {
    if (polling) return;
    polling = true;
    const id = acct.requestId;
    try {
      const token = await io.call('account_poll', { requestId: id });
      // The answer of a request given up meanwhile changes nothing.
      if (acct.requestId !== id) return;
      if (typeof token === 'string' && token && acct.step === 'code') {
        accStop();
        Object.assign(acct, { setupToken: token, step: 'pw', error: '' });
        redrawIfShown();
      }
    } catch (e) {
      if (acct.requestId === id && acct.step === 'code') {
        accStop();
        Object.assign(acct, { step: 'form', mode: 'register', error: errText(e) });
        redrawIfShown();
      }
    } finally {
      polling = false;
    }
  }, POLL_MS);
}

const actions = {
  'acc-to-register': () => switchMode('register'),
  'acc-to-login': () => switchMode('login'),
  'acc-login': () => command(async () => {
    acct.email = value('acc-email').trim();
    const info = await io.call('account_login', { email: acct.email, password: value('acc-pw') });
    signedInAs(info);
  }),
  'acc-send': () => command(async () => {
    acct.email = value('acc-email').trim();
    const asked = formSeen;
    const id = await io.call('account_request_link', { email: acct.email });
    // Away from this form meanwhile, even if back at it: the user gave the request up.
    if (acct.info || formSeen !== asked || acct.step !== 'form' || acct.mode !== 'register') return;
    Object.assign(acct, { requestId: id, step: 'code' });
    accStartPoll();
  }),
  'acc-verify': () => {
    const code = value('acc-code').trim();
    const id = acct.requestId;
    accStop();
    return command(async () => {
      // A request cancelled meanwhile takes neither the token nor the refusal.
      const mine = () => acct.requestId === id && acct.step === 'code';
      try {
        const token = await io.call('account_verify_code', { requestId: id, code });
        if (mine()) Object.assign(acct, { setupToken: token, step: 'pw' });
      } catch (e) {
        if (mine()) throw e;
      } finally {
        if (mine() && !acct.poll) accStartPoll();
      }
    });
  },
  'acc-setpw': () => {
    if (acct.busy) return undefined;
    const pw = value('acc-pw1');
    if (pw !== value('acc-pw2')) {
      acct.error = 'Die Passwörter stimmen nicht überein.';
      redrawIfShown();
      return undefined;
    }
    return command(async () => {
      const info = await io.call('account_set_password', { setupToken: acct.setupToken, email: acct.email, password: pw });
      signedInAs(info);
    });
  },
  'acc-cancel': () => { accReset(); redrawIfShown(); },
  'acc-sync': () => {
    // The button asks again for what was declined in this page run.
    run.keyAsked = '';
    syncNow(true);
    hook('checkUpdate', false, true);
  },
  'acc-logout': () => command(async () => {
    await io.call('account_logout', {});
    setAccount(null);
    saveData();
    accReset();
    syncStatusUpdate();
    toastSaved('Abgemeldet');
  }),
  'acc-del': () => { acct.confirmDel = true; acct.error = ''; redrawIfShown(); },
  'acc-del-cancel': () => { acct.confirmDel = false; acct.error = ''; redrawIfShown(); },
  'acc-del-go': () => command(async () => {
    await io.call('account_delete', { password: value('acc-delpw') });
    setAccount(null);
    delete state.data.sync;
    saveData();
    accReset();
    syncStatusUpdate();
    toastSaved('Konto gelöscht');
  }),
};

function switchMode(mode) {
  formSeen++;
  const typed = value('acc-email').trim();
  acct.mode = mode;
  acct.error = '';
  if (typed) acct.email = typed;
  redrawIfShown();
}

// Answers whether the click was one of this view's.
export function accAction(id) {
  const fn = Object.hasOwn(actions, id) ? actions[id] : null;
  if (!fn) return false;
  fn();
  return true;
}

// After a status change the shown page follows, unless the user is at work on it.
function statusRedraw() {
  if (state.cur !== 'acc' || acct.confirmDel || acct.busy) return;
  if (overlayOpen()) return;
  const a = document.activeElement;
  if (a && ['INPUT', 'TEXTAREA', 'SELECT'].includes(a.tagName)) return;
  render();
}

export const account = {
  name: 'account',
  views: { acc: viewAcc },
  listeners(on) {
    onStatusChange(statusRedraw);
    on('click', '[id^="acc-"]', el => accAction(el.id));
  },
};
