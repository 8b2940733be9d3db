// The account's master key on this computer. When the account holds another
// master key than this computer, this computer's sealed texts are sealed
// anew under the account's key before its metadata is taken, and the
// session and the remembered key follow. Until then this computer's
// metadata and sealed texts stay out of the passes.
import { errText, isObj } from '../rules/base.js';
import { secMode } from '../rules/crypto.js';
import { sealedSnippets, deletedSealed, takeCrypto, noteNewKey, keyId } from '../rules/crypto-account.js';
import { Transfer } from '../transfer.js';
import { justAfter } from '../transfer/shared.js';
import { state } from '../frame/state.js';
import { io } from '../frame/io.js';
import { saveData, toastSaved } from '../frame/store.js';
import { toast } from '../frame/toast.js';
import { now } from '../frame/time.js';
import { askCrypto, cryptoClose, cryptoLock, keyUnlocked, openAll, unlockWith } from './crypto.js';
import { syncState } from './sync.js';

export const KEY_KEPT = 'Dein Konto hat ein anderes Master-Passwort als dieser PC. Bis du es übernimmst, bleiben die verschlüsselten Bausteine dieses PCs vom Sync ausgenommen. Übernehmen: Konto → „Jetzt synchronisieren“.';
export const KEY_TAKEN = 'Master-Passwort deines Kontos übernommen';
const OLD_WRONG = 'Das bisherige Master-Passwort dieses PCs stimmt nicht.';
const ACCOUNT_WRONG = 'Das Master-Passwort deines Kontos stimmt nicht.';

// Answers whether the account's key was taken. `alive()` tells whether the
// account that asked is still signed in; after a wait under another one,
// nothing is written.
export async function adoptAccountKey(alive) {
  const waited = syncState().cryptoWait;
  if (!isObj(waited) || !isObj(waited.v)) return false;
  const wait = Transfer.clone(waited);
  const mine = Transfer.clone(state.data.settings.crypto);
  const sealed = sealedSnippets(state.data).map(s => ({ id: s.id, enc: Transfer.clone(s.enc) }));
  // Asked for anyway, this computer's key also opens its deleted texts: one
  // that a merge brings back then takes the new sealed value too.
  const gone = deletedSealed(state.data).map(s => ({ id: s.id, enc: Transfer.clone(s.enc) }));
  // This computer's texts are opened first, under its own key; the texts
  // that key does not open came from the account and are under its key.
  const plain = new Map();
  let opened = !sealed.length || !isObj(mine);
  // A key open or remembered here opens them without this computer's
  // password, which a user of mode "remember" may long have forgotten. One
  // that opens none of them is not this computer's key (a stale key.bin).
  if (!opened && (await keyUnlocked()) === true) {
    const got = await openAll(sealed.concat(gone)).catch(() => null);
    if (!alive()) return false;
    if (got && got.size) {
      for (const [id, text] of got) plain.set(id, text);
      opened = true;
    }
  }
  let session = false;
  const stop = async text => {
    // The session held a key only for this: the mode's own state comes back
    // with the next question (a remembered key stays as it was).
    if (session) await cryptoLock(false).catch(() => {});
    if (text && alive()) toast(text);
    return false;
  };
  for (;;) {
    const a = await askCrypto(opened ? 'adoptAccount' : 'adopt');
    if (!alive()) return stop('');
    if (!a) return stop(KEY_KEPT);
    try {
      if (!opened) {
        if (!(await unlockWith(mine, a.old, false, OLD_WRONG))) continue;
        session = true;
        for (const [id, text] of await openAll(sealed.concat(gone))) plain.set(id, text);
        opened = true;
      }
      if (!(await unlockWith(wait.v, a.pw, false, ACCOUNT_WRONG))) continue;
      session = true;
      break;
    } catch (e) {
      return stop(alive() ? errText(e) : '');
    }
  }
  const fresh = new Map();
  try {
    for (const [id, text] of plain) fresh.set(id, await io.call('crypto_encrypt', { text }));
  } catch (e) {
    return stop(alive() ? errText(e) : '');
  }
  if (!alive()) return stop('');
  commit(wait, sealed, gone, fresh);
  // key.bin follows only once the stored metadata is the account's: a
  // remembered key that no metadata holds would seal later texts unreadably.
  if (secMode(state.data.settings) === 'remember') {
    try {
      await io.call('crypto_remember', {});
    } catch (e) {
      // The old remembered key no longer fits: forgotten, the next use asks.
      await cryptoLock(true).catch(() => {});
      toast(errText(e));
      return true;
    }
  }
  cryptoClose(null);
  toastSaved(KEY_TAKEN);
  return true;
}

// Writes what the questions and commands brought, into the document of now.
function commit(wait, sealed, gone, fresh) {
  const d = state.data;
  const st = syncState();
  const out = [];
  const pairs = [];
  for (const s of sealed) {
    const enc = fresh.get(s.id);
    const cur = enc && d.snippets.find(x => isObj(x) && x.id === s.id);
    if (!cur || Transfer.stable(cur.enc) !== Transfer.stable(s.enc)) continue;
    cur.enc = enc;
    // Just after the version it seals anew: an edit made elsewhere before
    // it stays newer, and takes the new value when it arrives.
    cur.updatedAt = justAfter(cur.updatedAt, now());
    pairs.push({ from: s.enc, to: enc });
    if (!cur.localOnly) out.push({ kind: 'snippet', id: cur.id });
  }
  // A deletion carries the whole record, and a merge may bring it back from
  // that: it goes out again under the account's key.
  for (const s of gone) {
    const enc = fresh.get(s.id);
    if (!enc) continue;
    pairs.push({ from: s.enc, to: enc });
    const cur = d.snippets.find(x => isObj(x) && x.id === s.id);
    if (!cur || !cur.deletedAt || Transfer.stable(cur.enc) !== Transfer.stable(s.enc)) continue;
    cur.enc = enc;
    cur.updatedAt = justAfter(cur.updatedAt, now());
    if (!cur.localOnly) out.push({ kind: 'snippet', id: cur.id });
  }
  st.resealed = noteNewKey(st.resealed, pairs);
  if (!st.resealed.length) delete st.resealed;
  takeCrypto(d.settings, wait);
  st.keyShared = keyId(wait.v);
  // The texts sealed anew and those kept back go out with the pass.
  const held = Array.isArray(st.held) ? st.held : [];
  st.resend = (Array.isArray(st.resend) ? st.resend : []).concat(out, held);
  delete st.cryptoWait;
  delete st.held;
  saveData(true);
}
