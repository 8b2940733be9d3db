// The settings card "Sicherung": export, import, undo of the last import and
// the backups the program keeps.
import { fmtWhen } from '../rules/exchange.js';
import { esc } from '../frame/markup.js';
import { state } from '../frame/state.js';
import { io } from '../frame/io.js';
import { render } from '../frame/render.js';
import { xExportOpen, xImportPick, xImportBackup, xUndoImport, importUndo } from './transfer-dialog.js';

export { fmtWhen };

// The last `list_backups` answer; empty when it failed.
export let backupList = [];

const INTRO = 'Exportiere deine Shortcuts in eine Datei oder importiere sie wieder. Vor dem Importieren wählst du, was übernommen wird. VELQUOR sichert außerdem einmal täglich automatisch (die letzten 5) und vor jedem Import.';

export async function loadBackups() {
  if (!io.bridge) return;
  try {
    const list = await io.call('list_backups', {});
    backupList = Array.isArray(list) ? list : [];
  } catch {
    backupList = [];
  }
  if (state.cur === 'set') render();
}

export function viewBackup() {
  if (!io.bridge) return '';
  const undo = importUndo != null
    ? '<button type="button" class="btn" data-bk="undo">Letzten Import rückgängig machen</button>' : '';
  const rows = backupList.slice(0, 6).map(b => `<tr><td>${esc(fmtWhen(Number(b.modified) || 0))}</td>` +
    `<td>${b.kind === 'auto' ? 'automatisch' : 'vor einem Import'}</td>` +
    `<td class="bk-act"><button type="button" class="btn" data-bk="restore" data-bk-name="${esc(b.name)}">Importieren …</button></td></tr>`).join('');
  return `<section class="card" id="card-backup"><h2 class="card-h">Sicherung</h2><p class="card-t">${esc(INTRO)}</p>` +
    '<div class="bk-btns"><button type="button" class="btn" data-bk="export">Exportieren …</button>' +
    `<button type="button" class="btn" data-bk="import">Importieren …</button>${undo}</div>` +
    (rows ? `<table class="bk-table"><tbody>${rows}</tbody></table>` : '') + '</section>';
}

// One dispatcher for the card's buttons.
export function bkAction(el) {
  const what = el.getAttribute('data-bk');
  if (what === 'export') xExportOpen();
  else if (what === 'import') xImportPick();
  else if (what === 'undo') xUndoImport();
  else if (what === 'restore') xImportBackup(el.getAttribute('data-bk-name') || '');
}

export const backups = {
  name: 'backups',
  listeners: on => on('click', '[data-bk]', el => bkAction(el)),
  hooks: {
    loadBackups,
    enterPage: { set: loadBackups },
    settingsCard: { backup: viewBackup },
  },
};
