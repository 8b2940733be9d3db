// The settings card "Sicherheit": this computer's security mode and the
// master-password buttons.
import { isObj, errText } from '../rules/base.js';
import { SEC_MODES, RELOCK_TIMES, MODE_NOTICE, secMode, secMinutes } from '../rules/crypto.js';
import { esc } from '../frame/markup.js';
import { state } from '../frame/state.js';
import { io } from '../frame/io.js';
import { saveData, toastSaved, refuseUnloaded } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import {
  askCrypto, cryptoOpen, cryptoLock, cryptoClose, ensureCrypto, revealSnippet, loadSecStatus, keyUnlocked, stopRelock,
  cryptoListeners, secUnlocked,
} from './crypto.js';

const FORGET_TIP = 'Löscht den auf diesem PC gemerkten Schlüssel. Danach fragt VELQUOR wieder nach dem Master-Passwort.';
const NO_PW = 'Es ist noch kein Master-Passwort eingerichtet. Du legst es fest, sobald du den ersten Baustein verschlüsselst.';

const settings = () => state.data.settings;
const hasPw = () => isObj(settings().crypto);

function statusLine() {
  if (!hasPw()) return esc(NO_PW);
  const word = secUnlocked === null ? '…' : secUnlocked ? 'entsperrt' : 'gesperrt';
  return `Master-Passwort eingerichtet. Auf diesem PC: <b>${word}</b>.`;
}

export function viewSecurity() {
  if (!io.bridge) return '';
  const mode = secMode(settings());
  const minutes = secMinutes(settings());
  const radios = SEC_MODES.map(m => {
    const times = m.id === 'session' && mode === 'session'
      ? `<div class="sec-times"><label for="sec-min">Wieder sperren nach</label><select id="sec-min">` +
        RELOCK_TIMES.map(([v, l]) => `<option value="${v}"${v === minutes ? ' selected' : ''}>${esc(l)}</option>`).join('') +
        '</select></div>' : '';
    return `<label class="sec-mode"><input type="radio" name="sec-mode" value="${m.id}"${m.id === mode ? ' checked' : ''}>` +
      `<span><span class="sec-label">${esc(m.label)}</span><span class="fld-help">${esc(m.help)}</span></span></label>${times}`;
  }).join('');
  const off = hasPw() ? '' : ' disabled';
  return `<section class="card" id="card-security"><h2 class="card-h">Sicherheit</h2>` +
    `<p class="sec-status" id="sec-status">${statusLine()}</p>` +
    `<div class="fld"><span class="fld-l">Master-Passwort abfragen</span>${radios}</div>` +
    '<p class="fld-help">Einzelne Bausteine können im Editor mit „Immer nach dem Master-Passwort fragen“ unabhängig davon immer fragen.</p>' +
    `<div class="sec-btns"><button type="button" class="btn" data-sec="change"${off}>Master-Passwort ändern …</button>` +
    `<button type="button" class="btn" data-sec="recover"${off}>Mit Wiederherstellungsschlüssel zurücksetzen …</button>` +
    `<button type="button" class="btn" data-sec="forget" data-tip="${esc(FORGET_TIP)}"${off}>Schlüssel auf diesem PC vergessen</button></div></section>`;
}

// A refused change: its notice, and the card redrawn from the backend's status.
async function refused(e) {
  toast(errText(e));
  await loadSecStatus();
  render();
}

export async function secSetMode(mode, minutes) {
  // The mode could not be stored, and leaving "remember" would delete key.bin.
  if (refuseUnloaded()) { render(); return; }
  const from = secMode(settings());
  if (mode === 'remember' && from !== 'remember' && hasPw()) {
    // "always" keeps the key closed between uses; a failed query counts as closed.
    const wasOpen = from !== 'always' && (await keyUnlocked()) === true;
    if (!wasOpen && !(await cryptoOpen(null))) { render(); return; }
    try {
      await io.call('crypto_remember', {});
    } catch (e) {
      // The key was opened only for this change: the old mode has it closed.
      if (!wasOpen) await cryptoLock(false).catch(() => {});
      await refused(e);
      return;
    }
  } else if (from === 'remember' && mode !== 'remember') {
    try {
      await cryptoLock(true);
    } catch (e) {
      await refused(e);
      return;
    }
  }
  // The key follows the new mode at once: "always" closes it, and a key
  // left open in "session" is locked the new time from now.
  let rearm = false;
  if (mode === 'always' && from !== 'remember') await cryptoLock(false).catch(() => {});
  else if (mode === 'session' && from === 'session') rearm = (await keyUnlocked()) === true;
  settings().security = { mode, minutes: mode === 'session' ? minutes : 0 };
  stopRelock();
  if (rearm) cryptoClose(null);
  saveData();
  await loadSecStatus();
  render();
  toastSaved(MODE_NOTICE[mode]);
}

// A merge during a question or a command replaces `settings`: the new
// metadata goes into the settings of that moment.
export async function secAction(id) {
  // Nothing could be stored, and key.bin must stay as the stored metadata has it.
  if (refuseUnloaded()) return;
  try {
    if (id === 'change') {
      const a = await askCrypto('change');
      if (!a) return;
      const next = await io.call('crypto_change_password', { crypto: settings().crypto, oldPassword: a.old, newPassword: a.pw });
      settings().crypto = next;
      saveData();
      toastSaved('Master-Passwort geändert');
    } else if (id === 'recover') {
      const a = await askCrypto('recover');
      if (!a) return;
      const mode = secMode(settings());
      const next = await io.call('crypto_recover', { crypto: settings().crypto, recovery: a.rec, newPassword: a.pw, remember: mode === 'remember' });
      settings().crypto = next;
      saveData();
      toastSaved('Master-Passwort zurückgesetzt');
      if (mode !== 'remember') await cryptoLock(false).catch(() => {});
    } else if (id === 'forget') {
      await cryptoLock(true);
      toast('Auf diesem PC ist nichts mehr gemerkt. Beim nächsten Gebrauch wird nach dem Master-Passwort gefragt.');
    } else {
      return;
    }
  } catch (e) {
    toast(errText(e));
  }
  await loadSecStatus();
}

function listeners(on) {
  cryptoListeners(on);
  on('change', 'input[name="sec-mode"]', el => secSetMode(el.value, secMinutes(settings())));
  on('change', '#sec-min', el => secSetMode('session', Number(el.value)));
  on('click', '[data-sec]', el => { if (!el.disabled) secAction(el.getAttribute('data-sec')); });
}

export const security = {
  name: 'security',
  listeners,
  hooks: {
    ensureCrypto, cryptoClose, revealSnippet,
    enterPage: { set: loadSecStatus },
    settingsCard: { security: viewSecurity },
  },
};
