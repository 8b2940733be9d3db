// The page "Fenster": window switches, keep-on-top and file extensions, and
// the exclusions that switch all of them off in chosen windows.
import { isObj } from '../rules/base.js';
import { keysLabel } from '../rules/hotkeys.js';
import { groupRows } from '../rules/order.js';
import { wRowTitle, wKeysSub, wBehaviour } from '../rules/windows-shortcuts.js';
import { esc, ic, hdr, infoHead, infoBody } from '../frame/markup.js';
import { pcDot, pcCls } from '../frame/pc.js';
import { state } from '../frame/state.js';
import { dragAttrs } from './order.js';
import { switchCell, delCell } from './shortcut-rows.js';
import { exclEditor } from './rule-editor.js';
import { wOpen, wClose, dialogKeys, dialogListeners } from './windows-dialog.js';

export { wOpen, wSave, wSaveTop, wRemove, wClose, wState, wRender } from './windows-dialog.js';
export { wPick, wPicked, pickContext as pickCtx } from './pick.js';
export { rememberWin, exclEditor, xAction, xChanged } from './rule-editor.js';
export { launchSig, launchApproved, approveLaunch } from '../rules/windows-shortcuts.js';

const HINT = 'Mit „Wechseln“ springst du per Shortcut direkt zu einem Fenster, „Fenster im Vordergrund halten“ heftet das aktive Fenster oben an. ' +
  'Beides legst du unten an und änderst es mit einem Klick auf die Zeile.';
const JUMP = 'Wähle ein offenes Fenster aus und lege fest, woran es erkannt wird: Programm, Fensterklasse oder Titel. Läuft das Programm nicht, ' +
  'kann VELQUOR es starten. Gibt es mehrere passende Fenster, schaltet dieselbe Kombination durch.';
const EXCL_HINT = 'In diesen Fenstern sind alle Shortcuts dieses Bereichs abgeschaltet. Die Taste kommt dann ganz normal im Programm an, zum Beispiel F5 in einem CAD-Programm.';

export function wTable() {
  const rows = groupRows(state.data, 'win');
  if (!rows.length) return '<p class="hk-empty">Noch kein Fenster-Shortcut. Mit „Hinzufügen“ legst du den ersten Wechsel an.</p>';
  const settings = state.data.settings;
  const body = rows.map(h => {
    const [name, sub] = wRowTitle(h);
    const label = keysLabel(h.keys);
    const behaviour = wBehaviour(h, settings).map(p => (p.strong ? `<b class="w-wait">${esc(p.text)}</b>` : esc(p.text))).join('');
    const cls = pcCls(h);
    return `<tr class="hk-row${cls ? ' ' + cls : ''}" data-rowedit="${esc(h.id)}" ${dragAttrs('win', h.id)}>` +
      `<td><div class="hk-act">${pcDot(h)}<span class="hk-aico">${ic('win')}</span>` +
      `<div class="hk-name"><div class="cut">${esc(name)}</div><div class="sub cut">${esc(sub)}</div></div></div></td>` +
      `<td><button type="button" class="keybox${h.keys ? '' : ' unset'}" data-wedit="${esc(h.id)}" data-tip="${esc(label + ' – zum Bearbeiten klicken')}">${esc(label)}</button>` +
      `<div class="sub w-ksub">${esc(wKeysSub(h))}</div></td>` +
      `<td class="hk-res">${behaviour}</td><td>${switchCell(h)}</td><td class="hk-del">${delCell(h)}</td></tr>`;
  }).join('');
  return '<table class="hk-table w-table"><thead><tr><th>Fenster</th><th>Shortcut</th><th>Verhalten</th><th>Aktiv</th><th></th></tr></thead>' +
    `<tbody>${body}</tbody></table>`;
}

export function viewWin() {
  const add = `<button type="button" id="w-add" class="btn primary" data-tip="Neuen Wechsel-Shortcut anlegen" data-sc="Strg + N">${ic('plus')}Hinzufügen</button>`;
  const hint = esc(HINT) + `<h3 class="w-subh">Zu einem Fenster springen</h3><p class="w-jump">${esc(JUMP)}</p>`;
  return hdr('Fenster', add, 'win', hint) +
    `<div class="scroll">${wTable()}<p class="hk-note">Klicke auf eine Zeile, um sie zu bearbeiten.</p>` +
    `<section class="card w-excl">${infoHead('win-excl', 'Ausnahmen für alle Fenster-Shortcuts')}${infoBody('win-excl', esc(EXCL_HINT))}` +
    `${exclEditor(null, 'g')}</section></div>`;
}

const winById = id => (state.data.hotkeys || []).find(h => isObj(h) && h.id === id && !h.deletedAt) || null;

function listeners(on) {
  dialogListeners(on);
  on('click', '#w-add', () => wOpen(null));
  on('click', '[data-wedit]', el => {
    const h = winById(el.getAttribute('data-wedit'));
    if (h) wOpen(h);
  });
}

export const windows = {
  name: 'windows',
  views: { win: viewWin },
  listeners,
  hooks: {
    newEntry: { win: () => wOpen(null) },
    openHotkey: { win: h => wOpen(h) },
    overlayKeys: { wov: dialogKeys },
    closeBeside: { wov: () => wClose() },
  },
};
