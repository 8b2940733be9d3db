// The page's frame: document model, start sequence, saving, navigation,
// notices, tooltips and theme. Pages plug in through `views`, `on` and `hooks`.
// Nothing here touches the DOM until start() runs, so Node can load the file.
'use strict';

const T = typeof Transfer !== 'undefined' ? Transfer : require('./transfer.js');

// ---- Tables -------------------------------------------------------------

const MODULE_DEFS = [
  { mid: 'google', label: 'Google-Funktionen', icon: 'globe', pages: [{ id: 'google', label: 'Google-Funktionen', icon: 'globe' }] },
  { mid: 'win', label: 'Fenster', icon: 'win', pages: [{ id: 'win', label: 'Fenster', icon: 'win' }] },
  { mid: 'auto', label: 'Automation (Beta)', icon: 'auto', pages: [{ id: 'auto', label: 'Automation (Beta)', icon: 'auto' }] },
  { mid: 'ctx', label: 'Kontextmenü', icon: 'menu', pages: [{ id: 'ctx', label: 'Kontextmenü', icon: 'menu' }] },
  { mid: 'date', label: 'Datum & Zeit', icon: 'cal', group: true,
    pages: [{ id: 'dates', label: 'Datum-Shortcut', icon: 'cal' }, { id: 'rename', label: 'Umbenennen', icon: 'edit' }] },
  { mid: 'text', label: 'Textbausteine', icon: 'text', group: true,
    pages: [{ id: 'text', label: 'Bausteine', icon: 'text' }, { id: 'keys', label: 'Shortcuts', icon: 'key' }] },
];
const BOTTOM_PAGES = [{ id: 'acc', label: 'Konto', icon: 'user' }, { id: 'set', label: 'Einstellungen', icon: 'gear' }];

const PC_COLORS = ['#4DA3FF', '#FF9F43', '#B07CFF', '#FF6B8B', '#F2D13B', '#46D6A8'];
const UNKNOWN_PC = { name: 'Unbekannter PC', color: '#8A8F98' };
const DRAG_TIP = 'Ziehen, um die Reihenfolge zu ändern';
const NOT_A_DOCUMENT = 'Die Datei enthält kein gültiges Datendokument.';

// ---- Page state ---------------------------------------------------------

let data = null;
let cur = 'text';
let sel = null;
let filter = 'Alle';
let query = '';
let scOff = false;
let themePref = 'system';
let defaults = {};
let pcNameDefault = '';
let saveChain = Promise.resolve();
let docLoaded = false;
let loadError = '';
let loading = true;
let background = false;
let lastDrawn = null;
// The platform: the backend bridge or the plain browser. start() sets it.
let io = null;

// Seams for the page features that plug into the frame; each is optional and
// set by the feature that owns it.
const hooks = {
  requestLayout: null, // ask for the keyboard layout
  checkUpdate: null,   // update check at start (and its own repetition)
  handleAction: null,  // act on a pending action from the engine
  beforeSave: null,    // bring derived labels up to date before a write
  scheduleSync: null,  // (delayMs) a synchronisation after a save
  loadAcct: null,      // account information after the first draw
  loadBackups: null,   // backup list after the first draw
  bgSync: null,        // synchronise in a background run and end the program
  enterSet: null,      // refresh what the settings page shows when it is entered
};
// Seeds and migrations, run in order after a successful load.
const afterLoad = [];

// ---- Small helpers ------------------------------------------------------

function esc(s) {
  return String(s == null ? '' : s).replace(/&/g, '&amp;').replace(/</g, '&lt;')
    .replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}
function now() { return new Date().toISOString(); }
function uuid() {
  const b = new Uint8Array(16);
  globalThis.crypto.getRandomValues(b);
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = Array.from(b, x => x.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}
function $id(id) { return document.getElementById(id); }
function ic(name) { return `<svg class="ic" aria-hidden="true"><use href="#i-${esc(name)}"/></svg>`; }
function isObj(v) { return v !== null && typeof v === 'object' && !Array.isArray(v); }
function errText(e) {
  if (typeof e === 'string') return e;
  if (e && typeof e.message === 'string') return e.message;
  return String(e);
}
function isColor(c) { return typeof c === 'string' && /^#[0-9a-fA-F]{6}$/.test(c); }

// Local storage; the page works on when the storage refuses.
const store = {
  get(key, fallback) {
    try {
      const v = globalThis.localStorage.getItem(key);
      return v === null ? fallback : v;
    } catch { return fallback; }
  },
  set(key, value) {
    try { globalThis.localStorage.setItem(key, value); } catch { /* storage full or off */ }
  },
};

// ---- Document model -----------------------------------------------------

function emptyData(theme = themePref) {
  return {
    schemaVersion: 1,
    updatedAt: now(),
    categories: [],
    snippets: [],
    dateStrings: [],
    hotkeys: [],
    settings: { theme, language: 'de', autostart: true, tooltips: true, editorWidth: 440 },
  };
}

// What the page needs to work on a stored document without losing anything.
function usableDoc(v) {
  return isObj(v) && Array.isArray(v.categories) && Array.isArray(v.snippets) &&
    Array.isArray(v.hotkeys) && isObj(v.settings) &&
    (v.dateStrings == null || Array.isArray(v.dateStrings));
}

function isLive(r) { return isObj(r) && !r.deletedAt; }
function liveSnippets(d = data) { return (d.snippets || []).filter(isLive); }
function liveKeys(d = data) { return (d.hotkeys || []).filter(isLive); }
function liveDates(d = data) { return (d.dateStrings || []).filter(isLive); }
function liveCats(d = data) {
  const key = c => (Number.isFinite(c.sortOrder) ? c.sortOrder : Infinity);
  return (d.categories || []).filter(isLive).sort((a, b) => {
    const x = key(a), y = key(b);
    return x === y ? 0 : x < y ? -1 : 1;
  });
}

// Gives this computer its id and its entry in the PC list.
function ensurePc(d = data, computerName = pcNameDefault) {
  const s = d.settings;
  if (typeof s.pcId !== 'string' || !s.pcId) s.pcId = uuid();
  if (!isObj(s.pcs)) s.pcs = {};
  if (!isObj(s.pcs[s.pcId])) {
    const used = new Set(Object.values(s.pcs).map(p => (isObj(p) && typeof p.color === 'string' ? p.color.toUpperCase() : '')));
    const name = Array.from(computerName || 'Dieser PC').slice(0, 40).join('');
    s.pcs[s.pcId] = { name, color: PC_COLORS.find(c => !used.has(c)) || PC_COLORS[0] };
  }
  return s.pcs[s.pcId];
}

function pcInfo(id, d = data) {
  const p = d && d.settings && isObj(d.settings.pcs) ? d.settings.pcs[id] : null;
  if (!isObj(p)) return { ...UNKNOWN_PC };
  // Colours arrive from other computers; only a plain hex colour reaches a style.
  return { name: typeof p.name === 'string' ? p.name : UNKNOWN_PC.name, color: isColor(p.color) ? p.color : UNKNOWN_PC.color };
}
function myPcId(d = data) { return (d && d.settings && d.settings.pcId) || ''; }
function isForeign(rec, d = data) { return !!(rec && rec.pcId) && rec.pcId !== myPcId(d); }
function pcClash(a, b) { return !a || !b || a === b; }
function setPc(rec, id) { if (id) rec.pcId = id; else delete rec.pcId; }

// Marking a record local-only while signed in asks the next synchronisation
// to delete the copy the account already holds.
function setLocalOnly(rec, kind, on, d = data) {
  if (on && !rec.localOnly && isObj(d.sync) && d.sync.userEmail) {
    if (!Array.isArray(d.sync.purge)) d.sync.purge = [];
    d.sync.purge.push({ kind, id: rec.id });
  }
  if (on) rec.localOnly = true; else delete rec.localOnly;
}

// Options of the choice "Gilt für": all PCs, this PC, the others, then an unknown current value.
function pcOptions(current, d = data) {
  const me = myPcId(d);
  const pcs = isObj(d.settings.pcs) ? d.settings.pcs : {};
  const out = [{ value: '', label: 'Alle PCs', color: '' }];
  const ids = Object.keys(pcs);
  if (ids.includes(me)) out.push({ value: me, label: pcInfo(me, d).name + ' (dieser PC)', color: pcInfo(me, d).color });
  for (const id of ids) if (id !== me) out.push({ value: id, label: pcInfo(id, d).name, color: pcInfo(id, d).color });
  if (current && !ids.includes(current)) out.push({ value: current, label: UNKNOWN_PC.name, color: UNKNOWN_PC.color });
  return out;
}
function pcSelect(attrs, current) {
  const opts = pcOptions(current);
  const chosen = opts.find(o => o.value === (current || '')) || opts[0];
  return `<span class="pc-sel"><span class="pc-dot" style="background:${chosen.color || 'transparent'}"></span>` +
    `<select ${attrs}>${opts.map(o => `<option value="${esc(o.value)}" data-color="${esc(o.color)}"${o === chosen ? ' selected' : ''}>${esc(o.label)}</option>`).join('')}</select></span>`;
}
function pcSync(select) {
  const dot = select.previousElementSibling;
  const opt = select.options[select.selectedIndex];
  const color = opt ? opt.getAttribute('data-color') : '';
  if (dot) dot.style.background = isColor(color) ? color : 'transparent';
}
function pcDot(rec) {
  if (!rec || !rec.pcId) return '';
  const p = pcInfo(rec.pcId);
  const tip = 'Nur für PC: ' + p.name + (isForeign(rec) ? ' (nicht dieser PC)' : '');
  return `<span class="pc-dot" style="background:${p.color}" data-tip="${esc(tip)}"></span>`;
}
function pcCls(rec) { return isForeign(rec) ? 'foreign' : ''; }

// ---- Pure frame rules ---------------------------------------------------

function orderedModules(settings = data && data.settings) {
  const stored = settings && Array.isArray(settings.moduleOrder) ? settings.moduleOrder : [];
  const seen = new Set();
  const out = [];
  for (const id of stored) {
    const m = MODULE_DEFS.find(x => x.mid === id);
    if (m && !seen.has(m.mid)) { seen.add(m.mid); out.push(m); }
  }
  for (const m of MODULE_DEFS) if (!seen.has(m.mid)) out.push(m);
  return out;
}
function firstPage(settings) { return orderedModules(settings)[0].pages[0].id; }

function toastMs(text, undo) {
  if (undo) return 6000;
  return Math.min(9000, Math.max(1800, 1500 + 55 * String(text).length));
}

function normTheme(pref) { return pref === 'dark' || pref === 'light' ? pref : 'system'; }
// systemLight: true, false, or null when the system cannot be asked.
function effectiveTheme(pref, systemLight) {
  const p = normTheme(pref);
  if (p !== 'system') return p;
  return systemLight === true ? 'light' : 'dark';
}

// Tooltip position: centred under the element, 8 px from it and from the
// window's sides; above the element when it would leave the window below.
function tipPosition(r, w, h, vw, vh) {
  const gap = 8;
  let left = r.left + r.width / 2 - w / 2;
  left = Math.max(gap, Math.min(left, vw - gap - w));
  let top = r.bottom + gap;
  if (top + h > vh - gap) top = Math.max(gap, r.top - gap - h);
  return { left, top };
}

// ---- Loading and saving -------------------------------------------------

// Reads defaults and the stored document. Answers {defaults, pcName, doc, fresh}
// or, when the stored document cannot be used, {defaults, pcName, error}.
async function loadStored(env, theme) {
  let defs = {};
  try {
    const d = await env.fetchDefaults();
    if (isObj(d)) defs = d;
  } catch { /* the seeds then do nothing */ }
  let pcName = '';
  if (env.bridge) {
    try {
      const n = await env.call('computer_name', {});
      if (typeof n === 'string') pcName = n;
    } catch { /* a nameless PC is called "Dieser PC" */ }
  }
  const base = { defaults: defs, pcName };
  let text;
  try {
    text = env.bridge ? await env.call('load_data', {}) : env.localGet('vq-data');
  } catch (e) {
    return { ...base, error: errText(e) };
  }
  if (text == null) text = '';
  if (typeof text !== 'string') return { ...base, error: NOT_A_DOCUMENT };
  const fresh = text === '';
  let doc;
  if (fresh) {
    doc = emptyData(theme);
  } else {
    try { doc = JSON.parse(text); } catch (e) { return { ...base, error: errText(e) }; }
    if (!usableDoc(doc)) return { ...base, error: NOT_A_DOCUMENT };
  }
  if (doc.dateStrings == null) doc.dateStrings = [];
  // A snippet that was never saved is not kept across a start.
  doc.snippets = doc.snippets.filter(s => !(isObj(s) && s.draft));
  if (fresh) {
    let chosen = '';
    if (env.bridge) {
      try { chosen = await env.call('install_theme', {}); } catch { chosen = ''; }
    }
    if (!['system', 'dark', 'light'].includes(chosen)) {
      const t = isObj(defs.settings) ? defs.settings.theme : '';
      chosen = ['system', 'dark', 'light'].includes(t) ? t : 'system';
    }
    doc.settings.theme = chosen;
  }
  return { ...base, doc, fresh };
}

// Loads the document into the page. A document that cannot be read puts the
// page into the not-loaded state for this run: it works on an empty document
// and never writes, so the stored file stays as it is.
async function loadDocument() {
  const r = await loadStored(io, themePref);
  defaults = r.defaults;
  pcNameDefault = r.pcName;
  if (r.error !== undefined) {
    docLoaded = false;
    loadError = r.error;
    data = emptyData();
    io.notify('Daten konnten nicht geladen werden: ' + r.error);
    return r;
  }
  data = r.doc;
  docLoaded = true;
  loadError = '';
  ensurePc();
  for (const step of afterLoad) step();
  if (r.fresh) saveData();
  return r;
}

// Stores the whole document. Writes run one after another in call order, and
// each carries the document as it was at its call.
function saveData(fromSync = false) {
  if (!docLoaded) {
    io.notify('Speichern fehlgeschlagen: ' + loadError);
    return Promise.resolve();
  }
  data.updatedAt = now();
  if (hooks.beforeSave) hooks.beforeSave();
  ensurePc();
  T.stampSettings(data.settings, data.updatedAt);
  const text = JSON.stringify(data);
  if (!io.bridge) {
    io.localSet('vq-data', text);
    return Promise.resolve();
  }
  if (!fromSync && hooks.scheduleSync) hooks.scheduleSync(3000);
  saveChain = saveChain
    .then(() => io.call('save_data', { json: text }))
    .then(() => undefined, e => { io.notify('Speichern fehlgeschlagen: ' + errText(e)); });
  return saveChain;
}

// ---- Markup helpers for pages -------------------------------------------

function infoClosed(key) {
  const m = data && data.settings && data.settings.infoClosed;
  return isObj(m) && m[key] === 1;
}
function infoButton(key, title) {
  const open = !infoClosed(key);
  return `<button type="button" class="info-btn${open ? '' : ' folded'}" data-info="${esc(key)}" aria-expanded="${open}"` +
    ` data-tip="${open ? 'Hinweis zuklappen' : 'Hinweis aufklappen'}">${esc(title)}${ic('chev')}</button>`;
}
function hdr(title, right = '', key = '', hint = '', mid = '') {
  const head = key ? infoButton(key, title) : esc(title);
  const body = key && hint && !infoClosed(key) ? `<div class="hint">${hint}</div>` : '';
  return `<header class="hdr"><div class="hdr-bar"><h1 class="hdr-title">${head}</h1>` +
    `<div class="hdr-mid">${mid}</div><div class="hdr-right">${right}</div></div>${body}</header>`;
}
function infoHead(key, title) { return `<h2 class="card-h">${infoButton(key, title)}</h2>`; }
function infoBody(key, markup) { return infoClosed(key) ? '' : `<div class="hint">${markup}</div>`; }
function infoToggle(key) {
  const s = data.settings;
  const closed = infoClosed(key);
  s.infoClosed = { ...(isObj(s.infoClosed) ? s.infoClosed : {}), [key]: closed ? 0 : 1 };
  saveData();
  render();
}

// ---- Views --------------------------------------------------------------

function pageLabel(id) {
  for (const m of MODULE_DEFS) for (const p of m.pages) if (p.id === id) return p.label;
  const b = BOTTOM_PAGES.find(p => p.id === id);
  return b ? b.label : id;
}
// Each page's drawing function; a page whose features are not built yet shows its header.
const views = {};
for (const id of ['text', 'keys', 'google', 'win', 'dates', 'rename', 'auto', 'ctx', 'acc', 'set']) {
  views[id] = () => hdr(pageLabel(id)) + '<div class="scroll"></div>';
}

// ---- Drawing ------------------------------------------------------------

function navButton(p, tip) {
  const on = p.id === cur;
  return `<button type="button" class="nav-btn${on ? ' cur' : ''}" data-go="${p.id}" aria-label="${esc(p.label)}"${on ? ' aria-current="page"' : ''}` +
    `${tip ? ` data-tip="${esc(tip)}"` : ''}>${ic(p.icon)}<span class="nav-txt">${esc(p.label)}</span></button>`;
}
function renderNav() {
  $id('nav-modules').innerHTML = orderedModules().map(m => {
    const inner = m.group
      ? `<div class="nav-group" data-tip="${esc(DRAG_TIP)}">${ic(m.icon)}<span class="nav-group-t">${esc(m.label)}</span></div>` +
        `<div class="nav-sub">${m.pages.map(p => navButton(p)).join('')}</div>`
      : navButton(m.pages[0], DRAG_TIP);
    return `<div class="nav-mod" draggable="true" data-mod="${m.mid}">${inner}</div>`;
  }).join('');
  let bottom = BOTTOM_PAGES.map(p => navButton(p)).join('');
  if (io && io.bridge) {
    const label = scOff ? 'Alle Shortcuts einschalten' : 'Alle Shortcuts ausschalten';
    const tip = scOff ? 'Shortcuts sind ausgeschaltet – hier wieder einschalten'
      : 'Alle Shortcuts sofort ausschalten – hilft, wenn einer in einem Programm stört';
    bottom += `<button type="button" id="sc-toggle" class="nav-btn sc-toggle${scOff ? ' on' : ''}" aria-pressed="${scOff}" aria-label="${label}"` +
      ` data-tip="${esc(tip)}">${ic(scOff ? 'play' : 'stop')}<span class="nav-txt">${label}</span></button>`;
  }
  $id('nav-bottom').innerHTML = bottom;
}

function render() {
  renderNav();
  const main = $id('main');
  const flt = $id('flt');
  const fltFocused = !!flt && document.activeElement === flt;
  let pos = null;
  if (cur === lastDrawn) {
    const pane = main.querySelector('.scroll');
    if (pane) pos = [pane.scrollTop, pane.scrollLeft];
  }
  main.innerHTML = (views[cur] || views.text)();
  lastDrawn = cur;
  if (pos) {
    const pane = main.querySelector('.scroll');
    if (pane) { pane.scrollTop = pos[0]; pane.scrollLeft = pos[1]; }
  }
  if (fltFocused) {
    const f = $id('flt');
    if (f) {
      f.focus();
      const n = f.value.length;
      try { f.setSelectionRange(n, n); } catch { /* not a text field */ }
    }
  }
  if (tip.el && tip.shownFor && !tip.shownFor.isConnected) tipHide();
}

// A new snippet that was never saved does not survive leaving it.
function discardDraft() {
  if (!data) return;
  const before = data.snippets.length;
  data.snippets = data.snippets.filter(s => !(isObj(s) && s.draft));
  if (data.snippets.length !== before && sel && !data.snippets.some(s => s.id === sel)) sel = null;
}
function go(page) {
  discardDraft();
  cur = page;
  if (page === 'set' && hooks.enterSet) hooks.enterSet();
  render();
}

function applyEditorWidth() {
  const w = Number.isFinite(data.settings.editorWidth) ? data.settings.editorWidth : 440;
  document.documentElement.style.setProperty('--editor-w', w + 'px');
}

// ---- Notices ------------------------------------------------------------

let toastTimer = 0;
function toast(text, undo = false) {
  const el = $id('toast');
  text = String(text);
  el.innerHTML = esc(text) + (undo ? '<button type="button" id="undo">Rückgängig</button>' : '');
  el.classList.toggle('undo', !!undo);
  el.classList.add('show');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => el.classList.remove('show', 'undo'), toastMs(text, undo));
}

// ---- Tooltips -----------------------------------------------------------

const tip = { el: null, timer: 0, pending: null, shownFor: null };
function tipsOn() { return !(data && data.settings && data.settings.tooltips === false); }
function tipOwner(node) { return node && node.closest ? node.closest('[data-tip],[data-sc]') : null; }
function tipHide() {
  clearTimeout(tip.timer);
  tip.pending = null;
  tip.shownFor = null;
  if (tip.el) tip.el.hidden = true;
}
function tipShow(target) {
  clearTimeout(tip.timer);
  tip.pending = null;
  const text = target.getAttribute('data-tip') || '';
  const sc = target.getAttribute('data-sc') || '';
  if (!tipsOn() || !target.isConnected || (!text && !sc)) return tipHide();
  tip.el.innerHTML = (sc ? `<span class="tip-sc">${esc(sc)}</span>` : '') + (text ? `<span class="tip-t">${esc(text)}</span>` : '');
  tip.el.hidden = false;
  const r = target.getBoundingClientRect();
  const p = tipPosition(r, tip.el.offsetWidth, tip.el.offsetHeight, window.innerWidth, window.innerHeight);
  tip.el.style.left = p.left + 'px';
  tip.el.style.top = p.top + 'px';
  tip.shownFor = target;
}
function tipInit() {
  tip.el = document.createElement('div');
  tip.el.id = 'tip';
  tip.el.className = 'tip';
  tip.el.setAttribute('role', 'tooltip');
  tip.el.hidden = true;
  document.body.appendChild(tip.el);
  document.addEventListener('mouseover', e => {
    const t = tipOwner(e.target);
    if (!t || t === tip.pending || t === tip.shownFor) return;
    tipHide();
    tip.pending = t;
    tip.timer = setTimeout(() => tipShow(t), 450);
  });
  document.addEventListener('mouseout', e => {
    const t = tipOwner(e.target);
    if (!t || (t !== tip.pending && t !== tip.shownFor)) return;
    if (e.relatedTarget && t.contains(e.relatedTarget)) return;
    tipHide();
  });
  document.addEventListener('focusin', e => {
    const t = tipOwner(e.target);
    let keyboard = true;
    try { keyboard = e.target.matches(':focus-visible'); } catch { /* older engines */ }
    if (t && keyboard) tipShow(t);
  });
  document.addEventListener('focusout', () => tipHide());
  // Any press, key, scroll or context menu hides the tip before the page reacts.
  for (const type of ['mousedown', 'keydown', 'scroll', 'wheel', 'contextmenu']) {
    document.addEventListener(type, () => { if (tip.shownFor || tip.pending) tipHide(); }, true);
  }
}

// ---- Theme --------------------------------------------------------------

function systemLight() {
  try { return globalThis.matchMedia('(prefers-color-scheme: light)').matches; } catch { return null; }
}
function setTheme(pref) {
  themePref = normTheme(pref);
  document.documentElement.setAttribute('data-theme', effectiveTheme(themePref, systemLight()));
  store.set('vq-theme', themePref);
}
function watchSystemTheme() {
  try {
    globalThis.matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
      if (themePref === 'system') setTheme('system');
    });
  } catch { /* no system preference to follow */ }
}

// ---- Document-wide listeners -------------------------------------------

const EVENT_TYPES = ['click', 'input', 'change', 'keydown', 'contextmenu', 'dragstart', 'dragover',
  'dragenter', 'dragleave', 'drop', 'dragend', 'pointerdown', 'dblclick'];
const handlers = {};
// Registers a handler for the elements matching `selector` (the element hit or its nearest match).
function on(type, selector, fn) { (handlers[type] = handlers[type] || []).push({ selector, fn }); }
function installListeners() {
  for (const type of EVENT_TYPES) {
    document.addEventListener(type, e => {
      for (const h of handlers[type] || []) {
        const el = e.target && e.target.closest ? e.target.closest(h.selector) : null;
        if (el) h.fn(el, e);
      }
    });
  }
}

async function toggleShortcuts() {
  const want = !scOff;
  try {
    await io.call('suspend_shortcuts', { suspend: want });
    scOff = want;
    render();
  } catch (e) {
    toast('Das hat nicht geklappt: ' + errText(e));
  }
}

async function autostartChange(el) {
  const want = el.checked;
  if (io.bridge) {
    try {
      await io.call('set_autostart', { enabled: want });
    } catch (e) {
      el.checked = !want;
      toast('Autostart konnte nicht geändert werden: ' + errText(e));
      return;
    }
  }
  data.settings.autostart = want;
  saveData();
  render();
  if (!want) toast('Autostart ist aus: VELQUOR und seine Shortcuts funktionieren nur, solange das Programm läuft. Empfohlen: mit Windows starten.');
}

function editPcs(el, field) {
  const id = el.getAttribute(field === 'color' ? 'data-pcc' : 'data-pcn');
  const pcs = isObj(data.settings.pcs) ? data.settings.pcs : {};
  const entry = isObj(pcs[id]) ? { ...pcs[id] } : { ...UNKNOWN_PC };
  if (field === 'color') {
    if (!isColor(el.value)) return;
    entry.color = el.value;
  } else {
    const name = el.value.trim();
    if (name) entry.name = Array.from(name).slice(0, 40).join('');
  }
  data.settings.pcs = { ...pcs, [id]: entry };
  saveData();
}

function frameHandlers() {
  on('click', '[data-go]', el => go(el.getAttribute('data-go')));
  on('click', '[data-info]', el => infoToggle(el.getAttribute('data-info')));
  on('click', '#sc-toggle', () => toggleShortcuts());
  on('change', '#autostart', el => autostartChange(el));
  on('change', '#tips', el => {
    data.settings.tooltips = el.checked;
    if (!el.checked) tipHide();
    saveData();
  });
  on('change', '#theme', el => {
    setTheme(el.value);
    data.settings.theme = themePref;
    saveData();
  });
  on('input', '[data-pcc]', el => editPcs(el, 'color'));
  on('input', '[data-pcn]', el => editPcs(el, 'name'));
}

// ---- Start --------------------------------------------------------------

function browserIo() {
  const bridge = globalThis.__velquor || null;
  return {
    bridge: !!bridge,
    call: (name, args) => bridge.invoke(name, args || {}),
    localGet: key => store.get(key, null),
    localSet: (key, value) => store.set(key, value),
    fetchDefaults: () => fetch('defaults.json').then(r => (r.ok ? r.json() : {})),
    notify: text => toast(text),
  };
}

function onAction() {
  // While loading, the action stays pending with the backend; the start takes it.
  if (loading || !hooks.handleAction) return;
  io.call('take_pending_action', {}).then(a => hooks.handleAction(a), () => {});
}

async function start() {
  io = browserIo();
  setTheme(store.get('vq-theme', 'system'));
  watchSystemTheme();
  frameHandlers();
  installListeners();
  tipInit();
  if (hooks.requestLayout) hooks.requestLayout();
  if (io.bridge) globalThis.__velquor.listen('velquor-action', onAction);
  if (hooks.checkUpdate) hooks.checkUpdate();

  await loadDocument();

  setTheme(data.settings.theme || 'system');
  applyEditorWidth();
  sel = null;
  cur = firstPage(data.settings);

  background = false;
  if (io.bridge) {
    try { background = (await io.call('is_background', {})) === true; } catch { background = false; }
    try { scOff = (await io.call('shortcuts_suspended', {})) === true; } catch { /* keep false */ }
  }
  render();
  if (hooks.loadAcct) hooks.loadAcct();
  if (hooks.loadBackups) hooks.loadBackups();
  loading = false;
  if (!io.bridge) return;
  if (background) {
    if (hooks.bgSync) hooks.bgSync();
    return;
  }
  if (hooks.handleAction) {
    io.call('take_pending_action', {}).then(a => hooks.handleAction(a), () => {});
  }
  if (data.settings.autostart === true) io.call('set_autostart', { enabled: true }).catch(() => {});
}

if (typeof module !== 'undefined' && module.exports) {
  module.exports = {
    MODULE_DEFS, PC_COLORS, esc, now, uuid, emptyData, usableDoc, ensurePc, pcInfo, isForeign, pcClash,
    setPc, setLocalOnly, pcOptions, liveSnippets, liveKeys, liveDates, liveCats, orderedModules, firstPage,
    toastMs, effectiveTheme, tipPosition, loadStored, loadDocument, saveData,
    // Lets tests run the loading and saving paths against a fake backend.
    useIo(fake) { io = fake; },
    state: () => ({ data, docLoaded, loadError, defaults, pcNameDefault }),
  };
} else {
  start();
}
