// The editor of window-rule lists, shared by the window shortcuts, the snippet
// editor, the categories and the context menus. A scope names the list.
import { isObj } from '../rules/base.js';
import {
  TITLE_MODES, newRule, ruleText, sameRule, knownMode, rememberRule, suggestions, pickedRule, scopeKind, isTextScope, splitRowKey,
  ruleSeen, ruleIndex,
} from '../rules/windows.js';
import { esc, ic } from '../frame/markup.js';
import { hook } from '../frame/register.js';
import { render } from '../frame/render.js';
import { state } from '../frame/state.js';
import { saveData } from '../frame/store.js';
import { now } from '../frame/time.js';
import { toast } from '../frame/toast.js';
import { wPick } from './pick.js';

const SAVE_DELAY = 400;
let saveTimer = 0;

const live = r => isObj(r) && !r.deletedAt;
function listOf(owner, key) {
  if (!owner) return null;
  if (!Array.isArray(owner[key])) owner[key] = [];
  return owner[key];
}
function catById(id) { return (state.data.categories || []).find(c => live(c) && c.id === id) || null; }
function menuById(id) {
  const s = state.data.settings;
  if (!Array.isArray(s.ctxMenus)) s.ctxMenus = [];
  return s.ctxMenus.find(m => isObj(m) && m.id === id) || null;
}

// Per scope kind: the list (null when gone), whether the document holds it
// (then edits are saved), a stamp for its owner, and the redraw after a change.
const scopes = {
  g: { list: () => listOf(state.data.settings, 'winExclude'), saves: true, redraw: () => { if (state.cur === 'win') render(); } },
  c: {
    list: id => listOf(catById(id), 'windows'), saves: true,
    gone: 'Nicht gespeichert: Die Kategorie war inzwischen anderswo gelöscht worden',
    touch: id => { const c = catById(id); if (c) c.updatedAt = now(); },
    redraw: () => hook('redrawCats'),
  },
  k: {
    list: id => listOf(menuById(id), 'rules'), saves: true, redraw: () => render(),
    gone: 'Nicht gespeichert: Das Menü war inzwischen anderswo gelöscht worden',
  },
};

// Working copies (`e`: the snippet editor, `d`: the window dialog) are lent by
// their features: {list() → rules or null when closed, redraw()}.
export function registerScope(kind, provider) {
  if (kind !== 'e' && kind !== 'd') throw new Error(`rule scope ${kind}: only e and d are lent`);
  if (scopes[kind]) throw new Error(`rule scope ${kind}: already lent`);
  scopes[kind] = { list: provider.list, saves: false, redraw: provider.redraw || (() => {}) };
}

function scopeOf(scope) {
  const kind = scopeKind(scope);
  const s = kind && scopes[kind];
  return s ? { ...s, id: kind === 'c' || kind === 'k' ? scope.slice(2) : '' } : null;
}

export function xList(scope) {
  const s = scopeOf(scope);
  if (!s || !state.data) return null;
  const list = s.list(s.id);
  return Array.isArray(list) ? list : null;
}

function saveSoon() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(() => { saveTimer = 0; saveData(); }, SAVE_DELAY);
}

// Stores and redraws after an added, removed or suggested rule.
export function xChanged(scope) {
  const s = scopeOf(scope);
  if (!s) return;
  if (s.touch) s.touch(s.id);
  if (s.saves) { clearTimeout(saveTimer); saveTimer = 0; saveData(); }
  s.redraw(s.id);
}

export function rememberWin(rule) {
  if (rememberRule(state.data.settings, rule)) saveData();
}

function modeOptions(mode) {
  const cur = knownMode(mode);
  return TITLE_MODES.map(([v, name]) => `<option value="${v}"${v === cur ? ' selected' : ''}>${esc('Titel ' + name)}</option>`).join('');
}

// A row and a suggestion carry the rule they show: a merge may move or
// remove it while the list waits to be drawn again.
const seenAttr = r => esc(JSON.stringify(ruleSeen(r)));
function seenOf(el) {
  try {
    const v = JSON.parse(el.dataset.xseen || '');
    return isObj(v) ? v : null;
  } catch {
    return null;
  }
}

function rowMarkup(scope, r, i) {
  const key = esc(scope + '.' + i);
  const rule = isObj(r) ? r : {};
  const off = knownMode(rule.titleMode) === 'any';
  return `<div class="xrow" data-x="${key}" data-xseen="${seenAttr(rule)}">` +
    `<input type="text" data-xf="exe" value="${esc(rule.exe)}" placeholder="Programm, z. B. Inventor.exe" aria-label="Programm" spellcheck="false">` +
    `<input type="text" data-xf="cls" value="${esc(rule.cls)}" placeholder="Fensterklasse (optional)" aria-label="Fensterklasse" spellcheck="false">` +
    `<select data-xf="titleMode" aria-label="Titel">${modeOptions(rule.titleMode)}</select>` +
    `<input type="text" data-xf="title" value="${esc(rule.title)}" placeholder="Titel" aria-label="Titel" spellcheck="false"${off ? ' disabled' : ''}>` +
    `<button type="button" class="btn icon ghost danger" data-xdel="${key}" aria-label="Ausnahme entfernen" data-tip="Ausnahme entfernen">${ic('trash')}</button>` +
    '</div>';
}

// The markup of a rule-list editor; without a list the scope's own is used.
export function exclEditor(list, scope) {
  const rules = Array.isArray(list) ? list : (xList(scope) || []);
  const text = isTextScope(scope);
  const s = esc(scope);
  const rows = rules.length
    ? rules.map((r, i) => rowMarkup(scope, r, i)).join('')
    : `<p class="xempty">${text ? 'Noch kein Fenster gewählt.' : 'Keine Ausnahmen.'}</p>`;
  let sug = '';
  if (text) {
    const known = suggestions(state.data.settings.winKnown, rules);
    if (known.length) {
      sug = '<div class="xsug"><span class="xsug-l">Schon gewählte Fenster:</span>' + known.map(k => {
        const key = esc(scope + '.' + k.index);
        const seen = seenAttr(k.rule);
        return `<span class="xchip"><button type="button" class="xchip-add" data-xsug="${key}" data-xseen="${seen}" data-tip="Dieses Fenster hinzufügen">${esc(ruleText(k.rule))}</button>` +
          `<button type="button" class="xchip-del" data-kdel="${key}" data-xseen="${seen}" aria-label="Aus der Vorschlagsliste entfernen" data-tip="Aus der Vorschlagsliste entfernen">×</button></span>`;
      }).join('') + '</div>';
    }
  }
  return `<div class="xed">${rows}<div class="xbtns">` +
    `<button type="button" class="btn" data-xpick="${s}" data-tip="Ein offenes Fenster anklicken">${ic('target')}Fenster auswählen …</button>` +
    `<button type="button" class="btn" data-xadd="${s}">${ic('plus')}Von Hand</button></div>${sug}</div>`;
}

// The row of a control and the rule it showed, found by that rule, not by
// the row's place: `list` is null when the list's owner is gone, `rule`
// null when the list no longer holds the rule.
function rowOf(el) {
  const row = el.closest && el.closest('[data-x]');
  const at = row && splitRowKey(row.dataset.x);
  if (!at) return null;
  const list = xList(at.scope);
  const index = list ? ruleIndex(list, at.index, seenOf(row)) : -1;
  return { ...at, row, list, index, rule: index < 0 ? null : list[index] };
}
function rowShows(at) {
  at.row.dataset.x = at.scope + '.' + at.index;
  at.row.dataset.xseen = JSON.stringify(ruleSeen(at.rule));
}
// The category or menu of the list was deleted elsewhere: nothing to store in.
function ownerGone(at) {
  const s = scopeOf(at.scope);
  if (!s || !s.gone) return;
  toast(s.gone);
  s.redraw(s.id);
}
export const ROW_KEPT = 'Als neue Zeile behalten: Die bisherige war inzwischen anderswo geändert oder entfernt worden';
export const ROW_MOVED = 'Nichts entfernt: Diese Zeile war inzwischen anderswo geändert oder entfernt worden';

// Typing stores at once; saved lists are written after a quiet moment.
function onInput(el) {
  const field = el.dataset.xf;
  if (!['exe', 'cls', 'title', 'titleMode'].includes(field)) return;
  const at = rowOf(el);
  if (!at) return;
  if (!at.list) { ownerGone(at); return; }
  if (!at.rule) {
    // What the row showed was changed or removed elsewhere: the typing is
    // kept in a rule of its own rather than written into another one.
    at.rule = { ...ruleSeen(seenOf(at.row)) };
    at.list.push(at.rule);
    at.index = at.list.length - 1;
    toast(ROW_KEPT);
  }
  at.rule[field] = el.value;
  rowShows(at);
  if (field === 'titleMode') {
    const title = at.row.querySelector('[data-xf="title"]');
    if (title) title.disabled = knownMode(el.value) === 'any';
  }
  const s = scopeOf(at.scope);
  if (s.saves) {
    if (s.touch) s.touch(s.id);
    saveSoon();
  }
}

function onChange(el) {
  const at = rowOf(el);
  if (at && at.rule && isTextScope(at.scope)) rememberWin(at.rule);
}

// Where a picked window goes for a rule list.
function takePick(scope, pick) {
  const list = xList(scope);
  if (!list) return false;
  if (!isTextScope(scope)) {
    list.push(pickedRule(pick, false));
  } else {
    const rule = pickedRule(pick, true);
    if (pick.exe && !list.some(r => sameRule(r, rule))) list.push(rule);
    rememberWin(rule);
  }
  xChanged(scope);
  return true;
}

const attrValue = v => v.replace(/["\\]/g, '\\$&');

// The buttons of a rule-list editor.
export function xAction(el) {
  if (el.dataset.xadd !== undefined) {
    const scope = el.dataset.xadd;
    const list = xList(scope);
    if (!list) { ownerGone({ scope }); return; }
    list.push(newRule());
    xChanged(scope);
    const field = document.querySelector(`[data-x="${attrValue(scope + '.' + (list.length - 1))}"] [data-xf="exe"]`);
    if (field) field.focus();
  } else if (el.dataset.xdel !== undefined) {
    const at = rowOf(el);
    if (!at) return;
    if (!at.list) { ownerGone(at); return; }
    if (!at.rule) {
      const s = scopeOf(at.scope);
      toast(ROW_MOVED);
      s.redraw(s.id);
      return;
    }
    at.list.splice(at.index, 1);
    xChanged(at.scope);
  } else if (el.dataset.xsug !== undefined) {
    // The window the suggestion showed, though a merge may have moved it in
    // the known list or taken it out.
    const at = splitRowKey(el.dataset.xsug);
    const list = at && xList(at.scope);
    const seen = seenOf(el);
    if (!at || !seen) return;
    if (!list) { ownerGone(at); return; }
    if (!list.some(r => sameRule(r, seen))) list.push(ruleSeen(seen));
    xChanged(at.scope);
  } else if (el.dataset.kdel !== undefined) {
    const at = splitRowKey(el.dataset.kdel);
    const known = state.data.settings.winKnown;
    const seen = seenOf(el);
    if (!at || !seen) return;
    const i = Array.isArray(known) ? known.findIndex(k => sameRule(k, seen)) : -1;
    if (i >= 0) known.splice(i, 1);
    saveData();
    if (scopes.e) scopes.e.redraw();
    hook('redrawCats');
    // The menus' page shows suggestions too and would keep the removed one.
    if (scopeKind(at.scope) === 'k') render();
  } else if (el.dataset.xpick !== undefined) {
    const scope = el.dataset.xpick;
    wPick({ kind: scope, take: p => takePick(scope, p) });
  }
}

export const ruleEditor = {
  name: 'rule-editor',
  listeners(on) {
    on('input', '[data-xf]', el => onInput(el));
    on('change', '[data-xf]', el => onChange(el));
    on('click', '[data-xadd], [data-xdel], [data-xsug], [data-kdel], [data-xpick]', el => xAction(el));
  },
};
