// The sidebar: the modules in their order, the bottom entries and the
// emergency switch.
import { orderedModules, BOTTOM_PAGES } from '../rules/layout.js';
import { esc, ic, $id } from './markup.js';
import { state } from './state.js';
import { io } from './io.js';

export const DRAG_TIP = 'Ziehen, um die Reihenfolge zu ändern';

function navButton(p, tip) {
  const on = p.id === state.cur;
  return `<button type="button" class="nav-btn${on ? ' cur' : ''}" data-go="${p.id}" aria-label="${esc(p.label)}"${on ? ' aria-current="page"' : ''}` +
    `${tip ? ` data-tip="${esc(tip)}"` : ''}>${ic(p.icon)}<span class="nav-txt">${esc(p.label)}</span></button>`;
}
export function renderNav() {
  $id('nav-modules').innerHTML = orderedModules(state.data && state.data.settings).map(m => {
    const inner = m.group
      ? `<div class="nav-group" data-tip="${esc(DRAG_TIP)}">${ic(m.icon)}<span class="nav-group-t">${esc(m.label)}</span></div>` +
        `<div class="nav-sub">${m.pages.map(p => navButton(p)).join('')}</div>`
      : navButton(m.pages[0], DRAG_TIP);
    return `<div class="nav-mod" draggable="true" data-mod="${m.mid}">${inner}</div>`;
  }).join('');
  let bottom = BOTTOM_PAGES.map(p => navButton(p)).join('');
  if (io.bridge) {
    const scOff = state.scOff;
    const label = scOff ? 'Alle Shortcuts einschalten' : 'Alle Shortcuts ausschalten';
    const tip = scOff ? 'Shortcuts sind ausgeschaltet – hier wieder einschalten'
      : 'Alle Shortcuts sofort ausschalten – hilft, wenn einer in einem Programm stört';
    bottom += `<button type="button" id="sc-toggle" class="nav-btn sc-toggle${scOff ? ' on' : ''}" aria-pressed="${scOff}" aria-label="${label}"` +
      ` data-tip="${esc(tip)}">${ic(scOff ? 'play' : 'stop')}<span class="nav-txt">${label}</span></button>`;
  }
  $id('nav-bottom').innerHTML = bottom;
}
