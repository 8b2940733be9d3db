// Sealed texts from an import file or a backup, taken only in a form that
// this computer's own master password opens: under another master key
// they are opened with the file's password and sealed anew under this
// computer's key, as taking the account's key does; the file's metadata is
// never stored where this computer has a key of its own.
import { errText, isObj } from '../rules/base.js';
import { secMode } from '../rules/crypto.js';
import { sameMasterKey, sealedSnippets } from '../rules/crypto-account.js';
import { Transfer } from '../transfer.js';
import { state } from '../frame/state.js';
import { io } from '../frame/io.js';
import { hold } from '../frame/hold.js';
import { toast } from '../frame/toast.js';
import { askCrypto, cryptoOpen, cryptoClose, cryptoLock, openAll, unlockWith } from './crypto.js';

export const FILE_WRONG = 'Das Master-Passwort der Datei stimmt nicht.';
export const OWN_WRONG = 'Das Master-Passwort dieses PCs stimmt nicht.';
const NOT_ASKED = 'ohne das Master-Passwort der Datei nicht zu öffnen';
const NOT_CHECKED = 'ohne das Master-Passwort dieses PCs nicht zu prüfen';
const NO_META = 'die Datei enthält kein Master-Passwort dazu';
const OTHER_KEY = 'mit dem Master-Passwort der Datei nicht zu öffnen';

// The file's metadata, or null.
export function fileCrypto(file) {
  const s = isObj(file) && isObj(file.data) ? file.data.settings : null;
  return isObj(s) && isObj(s.crypto) ? Transfer.clone(s.crypto) : null;
}

// The file for the comparison: where this computer has a key, the file's
// metadata is never taken, so it is no choice and counts for nothing.
export function withoutCrypto(file, settings) {
  if (!isObj(settings) || !isObj(settings.crypto)) return file;
  if (!isObj(file.data.settings) || !('crypto' in file.data.settings)) return file;
  const s = { ...file.data.settings };
  delete s.crypto;
  return { ...file, data: { ...file.data, settings: s } };
}

// Whether the file brought metadata that this computer's, which stays, is not.
export function otherCrypto(crypto, settings) {
  return isObj(crypto) && isObj(settings) && isObj(settings.crypto) && Transfer.stable(crypto) !== Transfer.stable(settings.crypto);
}

const ownCrypto = () => (isObj(state.data.settings.crypto) ? Transfer.clone(state.data.settings.crypto) : null);

const sealedValues = d => new Set(sealedSnippets(d).map(s => Transfer.stable(s.enc)));

// The items whose sealed value the choices would store anew: a dry run, so
// that what the choices resolve to is decided in one place only.
function sealedTaken(items, choice, opts) {
  const had = sealedValues(state.data);
  const after = sealedValues(Transfer.apply(state.data, items, choice, opts).data);
  return items.filter(it => it.kind === 'snippet' && it.status !== 'same' && isObj(it.inc) && it.inc.enc != null &&
    choice[it.id] && choice[it.id].take && after.has(Transfer.stable(it.inc.enc)) && !had.has(Transfer.stable(it.inc.enc)));
}

// Makes the sealed texts of an import fit this computer's key before they
// are stored. `mine`: the import's dialog state with `crypto`, the file's
// metadata; `opts`: the options of its apply.
// Answers {items, choice, left: [{trigger, why}], crypto: metadata the
// document takes with the texts, or null; asked: a question may have taken
// the dialog}.
export async function sealImport(mine, opts) {
  const out = { items: mine.items, choice: mine.choice, left: [], crypto: null };
  const taken = sealedTaken(mine.items, mine.choice, opts);
  if (!taken.length) return out;
  const own = ownCrypto();
  const theirs = isObj(mine.crypto) ? mine.crypto : null;
  if (own && theirs && sameMasterKey(own, theirs)) return out;
  const leave = (list, why) => {
    const off = new Set(list.map(it => it.id));
    out.choice = Object.fromEntries(Object.entries(out.choice).map(([id, c]) => [id, off.has(id) ? { ...c, take: false } : c]));
    for (const it of list) out.left.push({ trigger: String(it.inc.trigger || ''), why });
  };
  if (!own) {
    // No key here yet: the file's key comes with its texts.
    if (theirs) out.crypto = theirs;
    else leave(taken, NO_META);
    return out;
  }
  const list = taken.map(it => ({ id: it.id, enc: it.inc.enc }));
  if (!theirs) {
    // Without the file's metadata, only texts this computer's key opens can
    // ever be opened here.
    let opened = null;
    out.asked = true;
    try {
      if (await cryptoOpen(null)) opened = await openAll(list);
    } catch (e) {
      toast(errText(e));
    } finally {
      cryptoClose(null);
    }
    if (!opened) leave(taken, NOT_CHECKED);
    else leave(taken.filter(it => !opened.has(it.id)), NO_META);
    return out;
  }
  out.asked = true;
  const fresh = await sealAnew(own, theirs, list);
  if (!isObj(fresh)) {
    leave(taken, fresh || NOT_ASKED);
    return out;
  }
  out.items = mine.items.map(it => (fresh.sealed.has(it.id) ? { ...it, inc: { ...it.inc, enc: fresh.sealed.get(it.id) } } : it));
  leave(taken.filter(it => !fresh.sealed.has(it.id)), OTHER_KEY);
  return out;
}

// Opens the texts under the file's key and seals them under this
// computer's: answers {sealed: id → sealed value}, or for none of them ''
// (cancelled) or the error's text. This computer's password is asked where
// its key is not remembered: opening the file's key replaces the session's.
async function sealAnew(own, theirs, list) {
  let status = null;
  try {
    status = await io.call('crypto_status', {});
  } catch {
    status = null;
  }
  // A remembered key that opens none of this computer's texts is not its key
  // (a key.bin of an earlier setup): sealing under it would lock them away.
  const needOwn = !(isObj(status) && status.remembered === true) || !(await opensOwn());
  const remember = secMode(state.data.settings) === 'remember';
  // An engine action waits while the session holds the file's key.
  const release = hold();
  let foreign = false;
  try {
    for (;;) {
      const a = await askCrypto(needOwn ? 'importKey' : 'importFile');
      if (!a) return '';
      // A merge during the question may have brought this computer's key
      // under a new password: the answer is for the metadata of now.
      const mine = ownCrypto() || own;
      if (needOwn && !(await unlockWith(mine, a.old, remember, OWN_WRONG))) continue;
      foreign = true;
      if (!(await unlockWith(theirs, a.pw, false, FILE_WRONG))) {
        // The file's key was refused: the session holds this computer's, or nothing.
        foreign = false;
        continue;
      }
      const plain = await openAll(list);
      if (needOwn) await io.call('crypto_unlock', { crypto: mine, password: a.old, remember });
      else await cryptoLock(false);
      foreign = false;
      const sealed = new Map();
      for (const [id, text] of plain) sealed.set(id, await io.call('crypto_encrypt', { text }));
      cryptoClose(null);
      return { sealed };
    }
  } catch (e) {
    toast(errText(e));
    return errText(e);
  } finally {
    // Never left holding the file's key: what this computer seals next would
    // open nowhere else.
    if (foreign) await cryptoLock(false).catch(() => {});
    release();
  }
}

// Whether the key available now opens one of this computer's sealed texts,
// or there is none to tell.
async function opensOwn() {
  const own = sealedSnippets(state.data).map(s => ({ id: s.id, enc: s.enc }));
  if (!own.length) return true;
  try {
    return (await openAll(own)).size > 0;
  } catch {
    return false;
  }
}

// The notice's sentences for the texts left out, one per reason.
export function leftNotes(left) {
  const by = new Map();
  for (const { trigger, why } of left) by.set(why, [...(by.get(why) || []), trigger]);
  return [...by].map(([why, triggers]) => `Nicht übernommen (${why}): ${triggers.join(', ')}`);
}
