// Markup helpers shared by every view.
import { isObj } from '../rules/base.js';
import { state } from './state.js';

export function esc(s) {
  return String(s == null ? '' : s).replace(/&/g, '&amp;').replace(/</g, '&lt;')
    .replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}
// A text area with its text: the parser drops a line break right after the
// opening tag, so one goes there and the text's own first line break stays.
export function textArea(attrs, text) { return `<textarea ${attrs}>\n${esc(text)}</textarea>`; }
export function ic(name) { return `<svg class="ic" aria-hidden="true"><use href="#i-${esc(name)}"/></svg>`; }
export function $id(id) { return document.getElementById(id); }

export function infoClosed(key) {
  const m = state.data && state.data.settings && state.data.settings.infoClosed;
  return isObj(m) && m[key] === 1;
}
function infoButton(key, title) {
  const open = !infoClosed(key);
  return `<button type="button" class="info-btn${open ? '' : ' folded'}" data-info="${esc(key)}" aria-expanded="${open}"` +
    ` data-tip="${open ? 'Hinweis zuklappen' : 'Hinweis aufklappen'}">${esc(title)}${ic('chev')}</button>`;
}
export function hdr(title, right = '', key = '', hint = '', mid = '') {
  const head = key ? infoButton(key, title) : esc(title);
  const body = key && hint && !infoClosed(key) ? `<div class="hint">${hint}</div>` : '';
  return `<header class="hdr"><div class="hdr-bar"><h1 class="hdr-title">${head}</h1>` +
    `<div class="hdr-mid">${mid}</div><div class="hdr-right">${right}</div></div>${body}</header>`;
}
export function infoHead(key, title) { return `<h2 class="card-h">${infoButton(key, title)}</h2>`; }
export function infoBody(key, markup) { return infoClosed(key) ? '' : `<div class="hint">${markup}</div>`; }
