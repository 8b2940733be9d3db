// The first sign-in of an account on this computer: pull the whole account,
// then push everything, merge without asking, or let the user choose in the
// import dialog in its sync mode. The import feature owns that dialog
// (hook `syncImport`); until it is there a small dialog of our own asks.
import { Transfer } from '../transfer.js';
import { errText } from '../rules/base.js';
import { dropDrafts } from '../rules/model.js';
import { state } from '../frame/state.js';
import { io } from '../frame/io.js';
import { saveData } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { setTheme } from '../frame/theme.js';
import { now, uuid } from '../frame/time.js';
import { esc, $id } from '../frame/markup.js';
import { hook, hasHook } from '../frame/register.js';
import { acct, run, syncState, syncRound, syncNow, passNote, readAnswer } from './sync.js';

const PUSHED = 'Deine Daten wurden in dein Konto übernommen';
const SEEDS_OFF = 'Standardeinträge ausgeblendet, wie in deinem Konto. Unter Einstellungen kannst du sie wieder aktivieren.';
const INTRO = 'Dein Konto enthält schon Daten. Wähle, was auf diesem Gerät übernommen wird. Was du lokal behältst, wird in dein Konto übertragen. ';

function freshState(email, ignored = []) {
  Object.assign(syncState(), { userEmail: email, lastSeq: 0, lastPushAt: '', lastAt: '', ignored, purge: [] });
}

export async function pullAll() {
  const rows = [];
  let since = 0;
  for (;;) {
    const a = readAnswer(await io.call('sync_request', { body: { since, changes: [] } }), since);
    for (const r of a.changes) rows.push(r);
    since = a.seq;
    if (!a.more) return rows;
  }
}

// Answers the notice for the run, or null when the dialog took over.
export async function syncFirst() {
  const email = acct.info.email;
  const remote = Transfer.rowsToRemote(await pullAll());
  const d = state.data;
  if (Transfer.dropSeeds(d, remote.deletedSeeds, now())) saveData(true);
  if (remote.seedsOff && Transfer.removeSeeds(d, now())) {
    saveData(true);
    toast(SEEDS_OFF);
  }
  if (!Transfer.countLive(remote) && !remote.settings) {
    freshState(email);
    await syncRound();
    toast(PUSHED);
    return PUSHED;
  }
  const describe = hasHook('xDescribe') ? (kind, e) => hook('xDescribe', kind, e) : undefined;
  const items = Transfer.compare(d, remote, describe);
  if (Transfer.dropUnmatchedSeeds(d, remote, items, now())) saveData(true);
  const open = items.filter(it => it.status !== 'same');
  if (!open.length) {
    freshState(email);
    return passNote(await syncRound());
  }
  run.prompted = email;
  const xs = {
    mode: 'import', file: { exportedAt: '', data: remote }, items,
    choice: Object.fromEntries(items.map(it => [it.id, { take: it.status !== 'same', res: 'skip' }])),
    policy: 'ask', disabled: false, sync: { email },
  };
  const direct = open.every(it => it.seedLocal) || !Transfer.hasOwn(d);
  if (hasHook('syncImport')) hook('syncImport', xs, direct);
  else if (direct) await importStep(xs);
  else openDialog(xs);
  return null;
}

// The import step in sync mode: a backup first, then the choices, then a
// sync state that continues from the account's beginning.
export async function importStep(xs) {
  if (state.data && dropDrafts(state.data)) state.sel = null;
  try {
    await io.call('backup_now', { kind: 'vor-import' });
  } catch (e) {
    toast('Sicherung fehlgeschlagen, Import abgebrochen: ' + errText(e));
    return false;
  }
  const r = Transfer.apply(state.data, xs.items, xs.choice,
    { policy: xs.policy, disabled: xs.disabled, incoming: xs.file.data, now, uuid, sync: true });
  state.data = r.data;
  freshState(xs.sync.email, r.summary.ignoredIds || []);
  setTheme(state.data.settings.theme || 'system');
  state.sel = null;
  saveData();
  closeDialog();
  render();
  hook('loadBackups');
  toast('Abgeglichen: ' + r.summary.added + ' neu, ' + r.summary.replaced + ' ersetzt');
  syncNow(true);
  return true;
}

let dialog = null;
const BADGE = { new: 'Neu', diff: 'Unterschiedlich', clash: 'Shortcut vergeben', settings: 'Einstellungen' };

function openDialog(xs) {
  dialog = xs;
  const open = xs.items.filter(it => it.status !== 'same');
  const same = xs.items.length - open.length;
  const intro = INTRO + open.length + ' Einträge zur Auswahl' + (same ? ', ' + same + ' sind schon identisch vorhanden' : '') + '.';
  $id('x-h').textContent = 'Mit deinem Konto abgleichen';
  $id('x-go').textContent = 'Abgleichen';
  $id('x-go').disabled = false;
  $id('x-body').innerHTML = `<p>${esc(intro)}</p><ul class="x-items">` + open.map(it =>
    `<li><b>${esc(it.label)}</b> <span class="badge">${esc(it.kind === 'settings' ? BADGE.settings : BADGE[it.status])}</span></li>`).join('') + '</ul>';
  $id('xov').hidden = false;
  $id('x-go').focus();
}
function closeDialog() {
  if (!dialog) return;
  dialog = null;
  $id('xov').hidden = true;
}

export function firstListeners(on) {
  on('click', '#x-go', () => { if (dialog) importStep(dialog); });
  on('click', '#x-cancel', () => closeDialog());
}
