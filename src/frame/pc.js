// The choice "Gilt für" and the PC marks of list rows.
import { isColor } from '../rules/base.js';
import { pcOptions, pcInfo, isForeign } from '../rules/model.js';
import { esc } from './markup.js';
import { state } from './state.js';

export function pcSelect(attrs, current) {
  const opts = pcOptions(current, state.data);
  const chosen = opts.find(o => o.value === (current || '')) || opts[0];
  return `<span class="pc-sel"><span class="pc-dot" style="background:${chosen.color || 'transparent'}"></span>` +
    `<select ${attrs}>${opts.map(o => `<option value="${esc(o.value)}" data-color="${esc(o.color)}"${o === chosen ? ' selected' : ''}>${esc(o.label)}</option>`).join('')}</select></span>`;
}
export function pcSync(select) {
  const dot = select.previousElementSibling;
  const opt = select.options[select.selectedIndex];
  const color = opt ? opt.getAttribute('data-color') : '';
  if (dot) dot.style.background = isColor(color) ? color : 'transparent';
}
export function pcDot(rec) {
  if (!rec || !rec.pcId) return '';
  const p = pcInfo(rec.pcId, state.data);
  const tip = 'Nur für PC: ' + p.name + (isForeign(rec, state.data) ? ' (nicht dieser PC)' : '');
  return `<span class="pc-dot" style="background:${p.color}" data-tip="${esc(tip)}"></span>`;
}
export function pcCls(rec) { return isForeign(rec, state.data) ? 'foreign' : ''; }
