// Snippets and their categories: which rows the list shows and in what
// order, the next free trigger, category names, the placeholders in a text,
// and what saving the editor writes. Time and ids come from the caller.
import { isObj, isLive, liveCats, cpSlice } from './base.js';
import { groupRows } from './order.js';
import { triggerTaken } from './shortcuts.js';
import { setLocalOnly, setPc } from './model.js';

export const CURSOR = '{cursor}';
export const PH = {
  cursor: { name: 'Cursor-Marker', text: '{cursor}' },
  datum: { name: 'Datum', text: '{datum}' },
  clipboard: { name: 'Zwischenablage', text: '{zwischenablage}' },
};
export const PH_ACTIONS = Object.keys(PH);
export const NO_CAT = 'Ohne Kategorie';
export const CAT_MAX = 40;
export const ENC_LINE = '••••••• (verschlüsselt)';

export const SORT_KEYS = [['trigger', 'Shortcut'], ['text', 'Text'], ['cat', 'Kategorie']];

// ---- categories -------------------------------------------------------------

// Live categories by id, for lookups across long lists.
export function catIndex(d) { return new Map(liveCats(d).map(c => [c.id, c])); }

// The live category a snippet belongs to, or null.
export function catOf(s, cats) { return (s && s.categoryId && cats.get(s.categoryId)) || null; }
export function catName(cat) { return cat ? String(cat.name) : NO_CAT; }

// Names are compared ignoring case among the live categories.
function nameTaken(d, name, ownId) {
  const want = name.toLowerCase();
  return liveCats(d).some(c => c.id !== ownId && String(c.name).toLowerCase() === want);
}

// Adding: {skip} for an empty name, {error}, or {name}.
export function catAddCheck(d, raw) {
  const name = cpSlice(String(raw == null ? '' : raw).trim(), CAT_MAX);
  if (!name) return { skip: true };
  if (nameTaken(d, name, null)) return { error: 'Diese Kategorie gibt es schon' };
  return { name };
}

// Renaming category `id`: {error} or {name, same}.
export function catRenameCheck(d, id, raw) {
  const name = cpSlice(String(raw == null ? '' : raw).trim(), CAT_MAX);
  if (!name) return { error: 'Der Name darf nicht leer sein' };
  if (nameTaken(d, name, id)) return { error: 'Diese Kategorie gibt es schon' };
  const cat = liveCats(d).find(c => c.id === id);
  return { name, same: !!cat && cat.name === name };
}

// One more than the largest number among the live categories (none counts as 0).
export function nextCatOrder(d) {
  const cats = liveCats(d);
  if (!cats.length) return 0;
  return Math.max(0, ...cats.map(c => (Number.isFinite(c.sortOrder) ? c.sortOrder : 0))) + 1;
}

export function newCategory(d, name, id, nowIso) {
  return { id, name, sortOrder: nextCatOrder(d), updatedAt: nowIso, deletedAt: null };
}

export function countLabel(n) { return n + (n === 1 ? ' Baustein' : ' Bausteine'); }

// How many live, saved snippets each live category holds.
export function catCounts(d) {
  const cats = catIndex(d);
  const out = new Map();
  for (const s of d.snippets || []) {
    if (!isLive(s) || s.draft) continue;
    const c = catOf(s, cats);
    if (c) out.set(c.id, (out.get(c.id) || 0) + 1);
  }
  return out;
}

// ---- the list ---------------------------------------------------------------

export function draftOf(d) { return (d.snippets || []).find(s => isLive(s) && s.draft) || null; }

export function lineText(s) {
  if (s.encrypted) return ENC_LINE;
  return String(s.text || '').replace(/\r\n|\r|\n/g, ' ↵ ');
}

const collator = new Intl.Collator('de', { sensitivity: 'base', numeric: true });
const sortKey = {
  trigger: s => String(s.trigger || ''),
  text: s => (s.encrypted ? '' : String(s.text || '')),
  cat: (s, cats) => catName(catOf(s, cats)),
};

// A stored sort, or null when the text holds none.
export function parseSort(text) {
  let v = null;
  try { v = JSON.parse(text); } catch { return null; }
  if (!isObj(v) || !Object.hasOwn(sortKey, v.k) || (v.dir !== 1 && v.dir !== -1)) return null;
  return { k: v.k, dir: v.dir };
}

// A click on a sort button: ascending, descending, own order.
export function nextSort(cur, k) {
  if (!cur || cur.k !== k) return { k, dir: 1 };
  return cur.dir === 1 ? { k, dir: -1 } : null;
}

export function sortTip(cur, k, label) {
  if (cur && cur.k === k) {
    return cur.dir === 1 ? 'Aufsteigend sortiert, klicken für absteigend' : 'Absteigend sortiert, klicken für die eigene Reihenfolge';
  }
  return 'Nach ' + label + ' sortieren';
}

// Whether some live snippet has no live category.
export function hasUncategorised(d, cats = catIndex(d)) {
  return (d.snippets || []).some(s => isLive(s) && !catOf(s, cats));
}

// The rows of the list before the search: own order then the draft,
// filtered by category, sorted when asked (equal keys in their own order).
export function baseRows(d, filter = 'Alle', sort = null) {
  const cats = catIndex(d);
  const draft = draftOf(d);
  const all = groupRows(d, 'snip');
  if (draft) all.push(draft);
  const rows = filter === 'Alle' ? all
    : filter === 'none' ? all.filter(s => !catOf(s, cats))
      : all.filter(s => cats.has(filter) && s.categoryId === filter);
  if (!sort || !Object.hasOwn(sortKey, sort.k)) return rows;
  const key = sortKey[sort.k];
  return rows.map((s, i) => ({ s, i, k: key(s, cats) }))
    .sort((a, b) => (collator.compare(a.k, b.k) * sort.dir) || (a.i - b.i))
    .map(x => x.s);
}

// The lower-case trigger + text of a snippet, kept while both stay the same.
const hays = new WeakMap();
function hay(s) {
  const t = String(s.trigger || ''), x = String(s.text || '');
  const h = hays.get(s);
  if (h && h.t === t && h.x === x) return h.hay;
  const v = (t + x).toLowerCase();
  hays.set(s, { t, x, hay: v });
  return v;
}

// The rows whose trigger followed by its text contains the search text.
export function searchRows(rows, query) {
  const q = String(query || '').toLowerCase();
  return q ? rows.filter(s => hay(s).includes(q)) : rows;
}

export function snipRows(d, { filter = 'Alle', query = '', sort = null } = {}) {
  return searchRows(baseRows(d, filter, sort), query);
}

// ---- new snippets and triggers ----------------------------------------------

// "neu", else "neu2", "neu3", …: the first that no live snippet or date string takes on any computer.
export function nextTrigger(d) {
  const used = new Set((d.snippets || []).concat(d.dateStrings || [])
    .filter(r => isLive(r) && typeof r.trigger === 'string').map(r => r.trigger.toLowerCase()));
  if (!used.has('neu')) return 'neu';
  let n = 2;
  while (used.has('neu' + n)) n++;
  return 'neu' + n;
}

export function newSnippetRecord(d, { text = '', filter = 'Alle', id, nowIso }) {
  const cats = liveCats(d);
  const categoryId = cats.some(c => c.id === filter) ? filter : cats.length ? cats[0].id : null;
  return {
    id, trigger: nextTrigger(d), text: String(text == null ? '' : text), categoryId,
    mode: 'instant', enabled: false, draft: true, updatedAt: nowIso, deletedAt: null,
  };
}

export function normTrigger(t) { return String(t == null ? '' : t).replace(/\s+/gu, ''); }

// The trigger as saved, or the message that refuses it.
export function triggerCheck(d, raw, ownId, pcId) {
  const trigger = normTrigger(raw);
  if (!trigger) return { error: 'Bitte einen Shortcut eingeben' };
  if (triggerTaken(d, trigger, ownId, pcId)) return { error: 'Diesen Shortcut gibt es schon' };
  return { trigger };
}

// ---- placeholders -------------------------------------------------------------

function occurrences(text, mark) {
  const out = [];
  if (!mark) return out;
  for (let p = text.indexOf(mark); p >= 0; p = text.indexOf(mark, p + mark.length)) out.push(p);
  return out;
}

// Cuts the occurrences at `at` out of `text`; the caret keeps its place in what remains.
function cut(text, caret, at, len) {
  let out = '', from = 0, moved = 0;
  for (const p of at) {
    out += text.slice(from, p);
    from = p + len;
    moved += Math.max(0, Math.min(caret, p + len) - p);
  }
  return { text: out + text.slice(from), caret: caret - moved };
}

// Every occurrence of `mark` removed.
export function removeCursor(text, caret, mark = CURSOR) {
  return cut(text, caret, occurrences(text, mark), mark.length);
}

// One cursor mark: the one that ends at the caret stays, else the last.
export function dedupeCursor(text, caret) {
  const at = occurrences(text, CURSOR);
  if (at.length < 2) return { text, caret, changed: false };
  const keep = at.find(p => p + CURSOR.length === caret);
  const kept = keep === undefined ? at[at.length - 1] : keep;
  return { ...cut(text, caret, at.filter(p => p !== kept), CURSOR.length), changed: true };
}

// A placeholder toggles: all of it removed when present, else it replaces the selection.
export function togglePh(text, start, end, mark) {
  if (text.includes(mark)) return { ...removeCursor(text, start, mark), removed: true };
  return { text: text.slice(0, start) + mark + text.slice(end), caret: start + mark.length, removed: false };
}

export function phTip(action, hasShortcut) {
  const p = PH[action];
  return p.name + (action === 'cursor' ? '' : '-Platzhalter') +
    ' setzen. Gibt es schon einen, nimmt ein weiterer Klick ihn heraus; danach setzt der nächste ihn an die aktuelle Stelle.\n' +
    'Rechtsklick: Shortcut ' + (hasShortcut ? 'ändern' : 'festlegen') + '.\n' +
    'Der Shortcut gilt nur im geöffneten Editor.';
}

// ---- the editor's form ----------------------------------------------------------

export function modeOf(s) { return s && s.mode === 'confirm' ? 'confirm' : 'instant'; }

export function ruleCopy(r) {
  const x = isObj(r) ? r : {};
  const str = v => (typeof v === 'string' ? v : '');
  return { ...x, exe: str(x.exe), cls: str(x.cls), title: str(x.title), titleMode: typeof x.titleMode === 'string' && x.titleMode ? x.titleMode : 'any' };
}

export function winModeOf(s) { return s && (s.winMode === 'any' || s.winMode === 'own') ? s.winMode : 'inherit'; }

// The editor's working copies of a snippet: its form and its window scope.
export function formOf(s, cats) {
  const cat = catOf(s, cats);
  return {
    id: s.id, trigger: String(s.trigger || ''), text: s.encrypted ? '' : String(s.text || ''), locked: !!s.encrypted,
    mode: modeOf(s), cat: cat ? cat.id : '', pc: s.pcId || '', enc: !!s.encrypted, ask: !!s.askAlways, local: !!s.localOnly,
  };
}
export function winOf(s) {
  return { id: s.id, mode: winModeOf(s), rules: Array.isArray(s.windows) ? s.windows.map(ruleCopy) : [] };
}

const ruleTuple = r => { const c = ruleCopy(r); return [c.exe, c.cls, c.title, c.titleMode]; };

// Whether the form differs from the stored snippet. `revealed` is the
// decrypted text when the editor holds one.
export function formDirty(s, form, win, cats, revealed = null) {
  if (s.draft) return true;
  const stored = revealed != null ? revealed : s.encrypted ? '' : String(s.text || '');
  const cat = catOf(s, cats);
  if (normTrigger(form.trigger) !== String(s.trigger || '') || form.text !== stored || form.enc !== !!s.encrypted ||
    form.ask !== !!s.askAlways || form.cat !== (cat ? cat.id : '') || form.mode !== modeOf(s) ||
    form.local !== !!s.localOnly || form.pc !== (s.pcId || '')) return true;
  if (win.mode !== winModeOf(s)) return true;
  if (win.mode !== 'own') return false;
  const have = Array.isArray(s.windows) ? s.windows : [];
  return JSON.stringify(win.rules.map(ruleTuple)) !== JSON.stringify(have.map(ruleTuple));
}

// Writes a checked form into the snippet. `sealed` is a new sealed text, or
// null to keep the stored one; `counts` tells a rule that counts.
export function applyForm(d, s, { trigger, form, win, sealed, counts, nowIso }) {
  if (s.draft) { s.enabled = true; delete s.draft; }
  s.trigger = trigger;
  s.text = form.enc ? '' : form.text;
  s.categoryId = form.cat || null;
  s.mode = form.mode === 'confirm' ? 'confirm' : 'instant';
  s.updatedAt = nowIso;
  if (form.enc) {
    s.encrypted = true;
    if (sealed) s.enc = sealed;
    if (form.ask) s.askAlways = true; else delete s.askAlways;
  } else {
    delete s.encrypted; delete s.enc; delete s.askAlways;
  }
  setLocalOnly(s, 'snippet', !!form.local, d);
  setPc(s, form.pc);
  if (win.mode === 'inherit') {
    delete s.winMode; delete s.windows;
  } else {
    s.winMode = win.mode;
    if (win.mode === 'own') {
      s.windows = win.rules.filter(counts).map(r => ({ ...r, exe: r.exe.trim(), cls: r.cls.trim(), title: r.title, titleMode: r.titleMode || 'any' }));
    } else {
      delete s.windows;
    }
  }
}
