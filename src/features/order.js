// Reordering lists by dragging and by keys: rows of the record groups and
// context menus, categories, sidebar modules and automation steps.
import { ORDER_GROUPS, groupRows, rowMove, catMove, moduleMove, neighbourMove } from '../rules/order.js';
import { orderedModules } from '../rules/layout.js';
import { liveCats } from '../rules/base.js';
import { esc } from '../frame/markup.js';
import { state } from '../frame/state.js';
import { saveData } from '../frame/store.js';
import { render } from '../frame/render.js';
import { renderNav } from '../frame/nav.js';
import { now } from '../frame/time.js';
import { hook, hasHook } from '../frame/register.js';
import { capturing } from '../frame/capture.js';

// The attributes that make a row draggable within its group.
export function dragAttrs(group, id) {
  return `draggable="true" data-rg="${esc(group)}" data-rid="${esc(id)}"`;
}

export function moveRow(group, id, targetId, after) {
  if (!rowMove(state.data, group, id, targetId, after, now())) return false;
  saveData();
  render();
  return true;
}

// Only the chips and the open dialog list are redrawn, so that unsaved input
// in the snippet editor survives; the snippet feature provides that redraw.
export function moveCat(id, targetId, after) {
  if (!catMove(state.data, id, targetId, after, now())) return false;
  saveData();
  if (hasHook('redrawCats')) hook('redrawCats');
  else render();
  return true;
}

export function setModuleOrder(ids) {
  state.data.settings.moduleOrder = ids.slice();
  saveData();
  renderNav();
}

export function moveModule(mid, targetMid, after) {
  const ids = moduleMove(state.data.settings, mid, targetMid, after);
  if (!ids) return false;
  setModuleOrder(ids);
  return true;
}

// Steps live in the automation editor's working copy; the editor moves them.
export function moveStep(from, to, after, byKey = false) {
  return hook('moveStep', from, to, after, byKey) === true;
}

// Elements are found by comparing attributes, so that no id ever becomes a selector.
function marked(attrs, root = document) {
  const [first] = Object.keys(attrs);
  for (const el of root.querySelectorAll(`[${first}]`)) {
    if (Object.entries(attrs).every(([a, v]) => el.getAttribute(a) === v)) return el;
  }
  return null;
}
function focusFirstButton(el) {
  const b = el && el.querySelector('button');
  if (b) b.focus();
}

// ---- dragging -------------------------------------------------------------

const attr = (el, a) => el.getAttribute(a);

// Each kind: what starts a drag, where it may drop, which way the line goes,
// and what a drop does.
const KINDS = {
  row: {
    from: '[data-rg][data-rid]',
    to: '[data-rg][data-rid]',
    start: el => ({ group: attr(el, 'data-rg'), id: attr(el, 'data-rid'), look: el }),
    accepts: (d, el) => attr(el, 'data-rg') === d.group && attr(el, 'data-rid') !== d.id,
    orient: () => 'y',
    drop: (d, el, after) => moveRow(d.group, d.id, attr(el, 'data-rid'), after),
  },
  cat: {
    from: '[data-catdrag]',
    to: '[data-catdrop]',
    start: el => {
      const place = el.closest('[data-catdrop]');
      return { id: attr(el, 'data-catdrag'), look: place || el, image: place && place !== el ? place : null };
    },
    accepts: (d, el) => attr(el, 'data-catdrop') !== d.id,
    orient: el => (attr(el, 'data-orient') === 'x' ? 'x' : 'y'),
    drop: (d, el, after) => moveCat(d.id, attr(el, 'data-catdrop'), after),
  },
  mod: {
    from: '.nav-mod[data-mod]',
    to: '.nav-mod[data-mod]',
    start: el => ({ id: attr(el, 'data-mod'), look: el }),
    accepts: (d, el) => attr(el, 'data-mod') !== d.id,
    orient: () => 'y',
    drop: (d, el, after) => moveModule(d.id, attr(el, 'data-mod'), after),
  },
  step: {
    from: '[data-agrip]',
    to: '[data-arow]',
    start: el => {
      const row = el.closest('[data-arow]');
      return { id: attr(el, 'data-agrip'), look: row || el, image: row };
    },
    accepts: (d, el) => attr(el, 'data-arow') !== d.id,
    orient: () => 'y',
    drop: (d, el, after) => moveStep(Number(d.id), Number(attr(el, 'data-arow')), after),
  },
};

let drag = null;
let lined = null;

function unline() {
  if (lined) lined.classList.remove('drop-before', 'drop-after');
  lined = null;
}
function clearMarks() {
  unline();
  for (const el of document.querySelectorAll('.dragging')) el.classList.remove('dragging');
  drag = null;
}

// Past the middle (below for lists, to the right for chips) means after.
function pastMiddle(el, e, orient) {
  const r = el.getBoundingClientRect();
  return orient === 'x' ? e.clientX > r.left + r.width / 2 : e.clientY > r.top + r.height / 2;
}

function onDragStart(kind, el, e) {
  // Nested marks: only the element being dragged starts its own kind.
  if (e.target.closest('[draggable="true"]') !== el) return;
  clearMarks();
  drag = { kind, ...KINDS[kind].start(el) };
  const dt = e.dataTransfer;
  if (dt) {
    dt.effectAllowed = 'move';
    try { dt.setData('text/plain', drag.id); } catch { /* some engines refuse data here */ }
    if (drag.image && dt.setDragImage) dt.setDragImage(drag.image, 12, 12);
  }
  drag.look.classList.add('dragging');
}

function target(kind, el) {
  return drag && drag.kind === kind && KINDS[kind].accepts(drag, el);
}

function onDragOver(kind, el, e) {
  if (!target(kind, el)) return;
  e.preventDefault();
  if (e.dataTransfer) e.dataTransfer.dropEffect = 'move';
  const after = pastMiddle(el, e, KINDS[kind].orient(el));
  if (lined !== el) unline();
  lined = el;
  el.classList.toggle('drop-after', after);
  el.classList.toggle('drop-before', !after);
}

function onDragLeave(kind, el, e) {
  if (lined === el && !(e.relatedTarget && el.contains(e.relatedTarget))) unline();
}

function onDrop(kind, el, e) {
  if (!target(kind, el)) return;
  e.preventDefault();
  const d = drag;
  const after = pastMiddle(el, e, KINDS[kind].orient(el));
  clearMarks();
  KINDS[kind].drop(d, el, after);
}

// ---- keys -----------------------------------------------------------------

const ARROWS = { ArrowUp: -1, ArrowDown: 1 };
const altArrow = e => e.altKey && !e.ctrlKey && !e.shiftKey && e.key in ARROWS;
// A press that a key capture took never reaches here; the checks keep it so.
const taken = e => e.defaultPrevented || capturing();

function rowKey(el, e) {
  if (taken(e) || !altArrow(e)) return;
  const group = attr(el, 'data-rg');
  if (!Object.hasOwn(ORDER_GROUPS, group)) return;
  e.preventDefault();
  const id = attr(el, 'data-rid');
  const to = neighbourMove(groupRows(state.data, group).map(r => r.id), id, ARROWS[e.key]);
  if (to && moveRow(group, id, to.target, to.after)) focusFirstButton(marked({ 'data-rg': group, 'data-rid': id }));
}

function moduleKey(el, e) {
  if (taken(e) || !altArrow(e)) return;
  e.preventDefault();
  const mid = attr(el, 'data-mod');
  const to = neighbourMove(orderedModules(state.data.settings).map(m => m.mid), mid, ARROWS[e.key]);
  if (to && moveModule(mid, to.target, to.after)) focusFirstButton(marked({ 'data-mod': mid }, document.getElementById('nav-modules')));
}

// Only the grips of the dialog's list (vertical) move by arrow keys.
function catKey(el, e) {
  if (taken(e) || !(e.key in ARROWS) || e.ctrlKey || e.shiftKey || e.metaKey) return;
  const place = el.closest('[data-catdrop]');
  if (!place || attr(place, 'data-orient') !== 'y') return;
  e.preventDefault();
  const id = attr(el, 'data-catdrag');
  // The page behind the dialog has a chip of the same category: the grip is
  // looked up again inside the dialog, whose list the move redraws.
  const dialog = el.closest('[role="dialog"]') || document;
  const to = neighbourMove(liveCats(state.data).map(c => c.id), id, ARROWS[e.key]);
  if (!to || !moveCat(id, to.target, to.after)) return;
  const grip = marked({ 'data-catdrag': id }, dialog);
  if (grip) grip.focus();
}

function stepKey(el, e) {
  if (taken(e) || !altArrow(e)) return;
  e.preventDefault();
  const from = Number(attr(el, 'data-agrip'));
  const to = from + ARROWS[e.key];
  if (to < 0 || to >= document.querySelectorAll('[data-agrip]').length) return;
  if (!moveStep(from, to, to > from, true)) return;
  const grip = marked({ 'data-agrip': String(to) });
  if (grip) grip.focus();
}

export const order = {
  name: 'order',
  listeners(on) {
    for (const [kind, k] of Object.entries(KINDS)) {
      on('dragstart', k.from, (el, e) => onDragStart(kind, el, e));
      on('dragover', k.to, (el, e) => onDragOver(kind, el, e));
      on('dragleave', k.to, (el, e) => onDragLeave(kind, el, e));
      on('drop', k.to, (el, e) => onDrop(kind, el, e));
      on('dragend', k.from, () => clearMarks());
    }
    on('keydown', '[data-rg][data-rid]', rowKey);
    on('keydown', '.nav-mod[data-mod]', moduleKey);
    on('keydown', '[data-catdrag]', catKey);
    on('keydown', '[data-agrip]', stepKey);
  },
};
