// The first sign-in of an account on this computer: pull the whole account,
// then push everything, merge without asking, or let the user choose in the
// import dialog in its sync mode.
import { Transfer } from '../transfer.js';
import { state } from '../frame/state.js';
import { io } from '../frame/io.js';
import { saveData, toastSaved } from '../frame/store.js';
import { toast } from '../frame/toast.js';
import { now } from '../frame/time.js';
import { xImportSync, xDescribe } from './transfer-dialog.js';
import { acct, run, syncState, syncRound, syncNow, passNote, readAnswer, checkAccount, sameAccount } from './sync.js';

const PUSHED = 'Deine Daten wurden in dein Konto übernommen';
const SEEDS_OFF = 'Standardeinträge ausgeblendet, wie in deinem Konto. Unter Einstellungen kannst du sie wieder aktivieren.';

function freshState(email, ignored = []) {
  Object.assign(syncState(), { userEmail: email, lastSeq: 0, lastPushAt: '', lastAt: '', ignored, purge: [] });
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
  const remote = Transfer.rowsToRemote(await pullAll());
  const d = state.data;
  if (Transfer.dropSeeds(d, remote.deletedSeeds, now())) saveData(true);
  if (remote.seedsOff && Transfer.removeSeeds(d, now())) {
    saveData(true);
    toastSaved(SEEDS_OFF);
  }
  if (!Transfer.countLive(remote) && !remote.settings) {
    freshState(email);
    await syncRound();
    toast(PUSHED);
    return PUSHED;
  }
  const items = Transfer.compare(d, remote, xDescribe, { exact: true });
  if (Transfer.dropUnmatchedSeeds(d, remote, items, now())) saveData(true);
  const open = items.filter(it => it.status !== 'same');
  if (!open.length) {
    freshState(email);
    return passNote(await syncRound());
  }
  run.prompted = email;
  const direct = open.every(it => it.seedLocal) || !Transfer.hasOwn(d);
  // The import step sets the fresh sync state before its save and starts a
  // manual run after its notice. Without the dialog nobody declined
  // anything: what the step skipped comes in with that run, a clash
  // renamed as in any pass.
  await xImportSync(remote, {
    email,
    // The import step waits for its backup, and the dialog for the user.
    alive: () => sameAccount(gen),
    onApplied: r => freshState(email, direct ? [] : r.summary.ignoredIds || []),
    onDone: () => syncNow(true),
  }, !direct);
  return null;
}
