// Export, import and backups: counting, labels, the import choices and the
// texts of the import dialog. Time comes from the caller.
import { isObj, cpSlice } from './base.js';
import { keysLabel } from './hotkeys.js';
import { hkName } from './shortcuts.js';
import { Transfer } from '../transfer.js';

const notDeleted = list => (Array.isArray(list) ? list.filter(e => isObj(e) && !e.deletedAt) : []);

export function modCount(data, id) {
  let n = 0;
  if (id === 'text') n += notDeleted(data.snippets).length;
  if (id === 'date') n += notDeleted(data.dateStrings).length;
  return n + notDeleted(data.hotkeys).filter(h => Transfer.hkModule(h) === id).length;
}

// The name the save dialog proposes: the export's UTC date.
export function exportName(nowIso) { return 'velquor-sicherung-' + String(nowIso).slice(0, 10) + '.velquor'; }

export function xDescribe(kind, e) {
  if (!isObj(e)) return '';
  if (kind === 'snippet') {
    const body = e.encrypted ? '(verschlüsselt)' : cpSlice(String(e.text == null ? '' : e.text).replace(/\s+/g, ' '), 50);
    return String(e.trigger || '') + ' – ' + body;
  }
  if (kind === 'date') return String(e.trigger || '') + ' – ' + String(e.format == null ? '' : e.format);
  if (kind === 'hotkey') {
    let s = hkName(e);
    if (isObj(e.target) && e.target.exe) s += ' (' + e.target.exe + ')';
    if (e.keys) s += ' · ' + keysLabel(e.keys);
    return s;
  }
  return '';
}

const isPlain = it => it.status === 'new' || it.kind === 'settings';

// A first sign-in (`sync`) starts each version of one record on the newer
// side: the account's where it is newer, this computer's otherwise. An
// import keeps what is here until the user says otherwise.
export function startChoice(items, sync = false) {
  const choice = {};
  for (const it of items) {
    const newer = sync && (it.status === 'diff' || it.one) && !it.noReplace && !it.seedLocal && it.local && !it.local.localOnly &&
      String(it.inc.updatedAt ?? '') > String(it.local.updatedAt ?? '');
    choice[it.id] = { take: it.status !== 'same', res: newer ? 'replace' : 'skip' };
  }
  return choice;
}
// "Alle übernehmen": everything, replacing where the item allows it.
export function chooseAll(items, choice) {
  for (const it of items) {
    const c = choice[it.id];
    c.take = true;
    if (!isPlain(it)) c.res = it.noReplace ? 'both' : 'replace';
  }
}
// "Alle neuen auswählen"
export function chooseNew(items, choice) {
  for (const it of items) if (!it.seedLocal) choice[it.id].take = isPlain(it);
}
// "Keine auswählen"
export function chooseNone(items, choice) {
  for (const it of items) {
    if (it.seedLocal) continue;
    choice[it.id].take = false;
    choice[it.id].res = 'skip';
  }
}

// What the dialog shows: the open items, how many are identical, how many conflict.
export function importCounts(items) {
  const open = items.filter(it => it.status !== 'same' && !it.seedLocal);
  return {
    open,
    same: items.filter(it => it.status === 'same').length,
    conflicts: open.filter(it => !isPlain(it)).length,
  };
}

export function importIntro(items, file, sync, fmt) {
  const { open, same } = importCounts(items);
  let s = '';
  if (sync) {
    s = 'Dein Konto enthält schon Daten. Wähle, was auf diesem Gerät übernommen wird. Was du lokal behältst, wird in dein Konto übertragen. ';
  } else if (file && file.exportedAt) {
    const ms = Date.parse(file.exportedAt);
    if (Number.isFinite(ms)) s = 'Sicherung vom ' + fmt(ms) + '. ';
  }
  s += open.length + ' Einträge zur Auswahl';
  if (same > 0) s += ', ' + same + ' sind schon identisch vorhanden';
  return s + '.';
}

// The note of an item under the policy "newer".
export function newerNote(it) {
  const inc = it.inc && it.inc.updatedAt != null ? String(it.inc.updatedAt) : '';
  const loc = it.local && it.local.updatedAt != null ? String(it.local.updatedAt) : '';
  return inc > loc && !it.noReplace ? 'Die Datei ist neuer: wird ersetzt.' : 'Lokal ist neuer oder gleich: bleibt unverändert.';
}

// The master-password metadata of this computer survives an import: a
// different one would leave the local sealed texts unreadable. Answers
// whether the incoming one was refused.
export function keepCrypto(before, after) {
  const mine = isObj(before) ? before.crypto : undefined;
  if (!isObj(mine) || !isObj(after)) return false;
  if (Transfer.stable(after.crypto) === Transfer.stable(mine)) return false;
  after.crypto = Transfer.clone(mine);
  if (isObj(after._st)) {
    const stamp = isObj(before._st) ? before._st.crypto : undefined;
    if (stamp === undefined) delete after._st.crypto;
    else after._st.crypto = Transfer.clone(stamp);
  }
  return true;
}

// German medium date and short time of a moment in ms.
export function fmtWhen(ms, timeZone) {
  const opts = { dateStyle: 'medium', timeStyle: 'short' };
  if (timeZone) opts.timeZone = timeZone;
  try { return new Intl.DateTimeFormat('de-DE', opts).format(new Date(ms)); } catch { return ''; }
}
