// The first sign-in of an account on this computer: pull the whole account,
// then push everything, merge without asking, or let the user choose in the
// import dialog in its sync mode.
import { Transfer } from '../transfer.js';
import { state } from '../frame/state.js';
import { io } from '../frame/io.js';
import { saveData, toastSaved } from '../frame/store.js';
import { toast } from '../frame/toast.js';
import { now } from '../frame/time.js';
import { overlayOpen } from '../frame/overlay.js';
import { xImportSync, xDescribe } from './transfer-dialog.js';
import { isObj } from '../rules/base.js';
import { cryptoOf, localCrypto, sameMasterKey, wins, takeCrypto, keyId } from '../rules/crypto-account.js';
import { acct, run, syncState, syncRound, syncNow, scheduleSync, passNote, readAnswer, checkAccount, sameAccount, settleKey } from './sync.js';

const PUSHED = 'Deine Daten wurden in dein Konto übernommen';
const SEEDS_OFF = 'Standardeinträge ausgeblendet, wie in deinem Konto. Unter Einstellungen kannst du sie wieder aktivieren.';

// `key`: the account's master-key metadata to take, or to wait for.
// `gaveUp`: this computer's records that became the account's identical ones, with the time.
function freshState(email, ignored = [], key = {}, gaveUp = []) {
  const st = syncState();
  Object.assign(st, { userEmail: email, lastSeq: 0, lastPushAt: '', lastAt: '', ignored, purge: [] });
  // When: a deletion made after it of the one it became took this record too.
  if (gaveUp.length) { const at = now(); st.gaveUp = gaveUp.map(g => ({ ...g, at })); }
  else delete st.gaveUp;
  delete st.held;
  delete st.keyShared;
  if (key.wait) st.cryptoWait = key.wait;
  else delete st.cryptoWait;
  if (key.take) {
    takeCrypto(state.data.settings, key.take);
    st.keyShared = keyId(key.take.v);
  }
}

// The account's master-key metadata is no choice of the comparison: the
// account's key is the key of every computer. When this computer has none,
// or the same key, the account's is taken (the newer password wins);
// another master key is taken only with this computer's sealed texts sealed
// anew under it, which the user is asked for now.
async function accountKey(rows, remote, gen) {
  if (isObj(remote.settings)) delete remote.settings.crypto;
  const acc = cryptoOf(rows);
  const mine = localCrypto(state.data.settings);
  if (!acc) return {};
  if (!mine) return { take: acc };
  if (sameMasterKey(acc.v, mine.v)) return wins(acc, mine) ? { take: acc } : {};
  syncState().cryptoWait = acc;
  await settleKey(gen);
  const wait = syncState().cryptoWait;
  return isObj(wait) ? { wait } : {};
}

// A record this computer holds deleted is no new one of the account's, to be
// added under another id: the pass after the comparison merges the two, and
// the newer of the deletion and the account's version wins, as in any pass.
const LIST_OF = { snippet: 'snippets', date: 'dateStrings', hotkey: 'hotkeys' };
function leaveDeleted(remote, items, d) {
  const gone = new Set(Object.entries(LIST_OF).flatMap(([kind, list]) =>
    (Array.isArray(d[list]) ? d[list] : []).filter(e => isObj(e) && e.deletedAt).map(e => kind + '\n' + e.id)));
  for (const [kind, list] of Object.entries(LIST_OF)) remote[list] = remote[list].filter(e => !gone.has(kind + '\n' + e.id));
  return items.filter(it => !it.inc || !gone.has(it.kind + '\n' + it.inc.id));
}

export async function pullAll() {
  const gen = acct.gen;
  const rows = [];
  let since = 0;
  for (;;) {
    const answer = await io.call('sync_request', { body: { since, changes: [] } });
    checkAccount(gen);
    const a = readAnswer(answer, since);
    for (const r of a.changes) rows.push(r);
    since = a.seq;
    if (!a.more) return rows;
  }
}

// Answers the notice for the run, or null when the dialog took over.
export async function syncFirst() {
  const gen = acct.gen;
  const email = acct.info.email;
  const rows = await pullAll();
  const remote = Transfer.rowsToRemote(rows);
  const key = await accountKey(rows, remote, gen);
  const d = state.data;
  if (Transfer.dropSeeds(d, remote.deletedSeeds, now())) saveData(true);
  if (remote.seedsOff && Transfer.removeSeeds(d, now())) {
    saveData(true);
    toastSaved(SEEDS_OFF);
  }
  if (!Transfer.countLive(remote) && !remote.settings) {
    freshState(email, [], key);
    await syncRound();
    toast(PUSHED);
    return PUSHED;
  }
  const all = Transfer.compare(d, remote, xDescribe, { exact: true });
  if (Transfer.dropUnmatchedSeeds(d, remote, all, now())) saveData(true);
  const items = leaveDeleted(remote, all, d);
  const open = items.filter(it => it.status !== 'same');
  if (!open.length) {
    freshState(email, [], key);
    return passNote(await syncRound());
  }
  const direct = open.every(it => it.seedLocal) || !Transfer.hasOwn(d);
  // The comparison takes the general dialog: over an open question or
  // dialog it would end it unanswered. It is asked once that one is closed.
  if (!direct && overlayOpen()) {
    scheduleSync(5000);
    return null;
  }
  run.prompted = email;
  // The import step sets the fresh sync state before its save and starts a
  // manual run after its notice. Without the dialog nobody declined
  // anything: what the step skipped comes in with that run, a clash
  // renamed as in any pass.
  await xImportSync(remote, {
    email,
    // The import step waits for its backup, and the dialog for the user.
    alive: () => sameAccount(gen),
    onApplied: r => freshState(email, direct ? [] : r.summary.ignoredIds || [], key, r.summary.gaveUp || []),
    onDone: () => syncNow(true),
  }, !direct);
  return null;
}
