// Rules that import and synchronisation share: what is live, what clashes,
// and when two entries are the same.
import { isObj } from '../values.js';

export function clone(x) { return x === undefined ? undefined : JSON.parse(JSON.stringify(x)); }
export function live(list) {
  return Array.isArray(list) ? list.filter(e => e && typeof e === 'object' && !e.deletedAt && !e.draft) : [];
}
export function lc(s) { return String(s == null ? '' : s).toLowerCase(); }
// Entries bound to different computers never collide.
export function pcClash(a, b) { return !a || !b || a === b; }

export function hkModule(h) {
  const m = h && h.module;
  return m === 'google' || m === 'win' || m === 'date' || m === 'auto' ? m : 'text';
}

// The program an automation flow is bound to, or '' for none.
export function progRule(h) {
  const t = h && h.target;
  if (!t || typeof t !== 'object' || t.any) return '';
  const mode = t.titleMode || 'any';
  const hasTitle = mode !== 'any' && String(t.title || '') !== '';
  if (!String(t.exe || '') && !String(t.cls || '') && !hasTitle) return '';
  return [lc(t.exe), lc(t.cls), mode, lc(t.title)].join('|');
}

// Two flows on the same keys bound to different programs do not collide.
export function separateAutos(a, b) {
  if (!a || !b || a.module !== 'auto' || b.module !== 'auto') return false;
  const x = progRule(a), y = progRule(b);
  return !!x && !!y && x !== y;
}
export function keyClash(a, b) { return pcClash(a.pcId, b.pcId) && !separateAutos(a, b); }

// Canonical JSON: object keys sorted, undefined as null.
export function stable(v) {
  if (v === undefined || v === null) return 'null';
  if (Array.isArray(v)) return '[' + v.map(stable).join(',') + ']';
  if (typeof v === 'object') {
    return '{' + Object.keys(v).sort().map(k => JSON.stringify(k) + ':' + stable(v[k])).join(',') + '}';
  }
  return JSON.stringify(v);
}

// What a version taken over as another live record must not carry along:
// this computer's own marks and the links of the deletion it came from.
const NOT_CARRIED = ['localOnly', 'draft', 'seed', 'editedAt', 'joinedTo', 'wasJoinedTo'];
export function dropCarried(r) {
  for (const k of NOT_CARRIED) delete r[k];
  return r;
}

const BOOKKEEPING = ['id', 'updatedAt', 'deletedAt', 'draft', 'seed', 'seedKey', 'sortOrder', 'joinedTo', 'wasJoinedTo', 'editedAt', 'joined', 'yielded', 'keptOver'];
export function strip(e, drop = []) {
  const out = clone(e) || {};
  for (const k of BOOKKEEPING.concat(drop)) delete out[k];
  return out;
}

// The keys a hotkey gave up to another that held them (a collision, or a
// first sign-in that takes the account's record beside one holding its
// keys), noted with the version that gave them up: should the two turn out
// to be one record (a join that was not known yet), that version's keys
// are its user's. `before`: the time of the version the note carries on
// from. Older readers carry the member along unread.
export function noteYielded(e, before, gave) {
  const had = isObj(e.yielded) && e.yielded.at === before ? e.yielded : {};
  e.yielded = { ...had, ...gave, at: e.updatedAt };
}
// The version with the keys its own note says it gave up, without the note.
export function ownKeys(e) {
  const y = e.yielded;
  if (isObj(y) && y.at === e.updatedAt) for (const f of ['keys', 'keys2']) if (typeof y[f] === 'string' && !e[f]) e[f] = y[f];
  delete e.yielded;
  return e;
}

// A first sign-in's choice that a record holds its trigger or keys against
// another (`keptOver`: id → time of the choice): the time of x's choice over
// y, or '' for none. Of two choices the later holds.
export function keptOverAt(x, y) {
  const k = isObj(x) && isObj(x.keptOver) ? x.keptOver[y.id] : undefined;
  return typeof k === 'string' ? k : '';
}
export function holdsAgainst(x, y) { return keptOverAt(x, y) > keptOverAt(y, x); }
// Two versions' choices (`keptOver`) as one: of two over the same record the later.
export function laterChoices(a, b) {
  const out = isObj(a) ? { ...a } : {};
  if (isObj(b)) for (const [id, t] of Object.entries(b)) if (typeof t === 'string' && !(String(out[id] ?? '') >= t)) out[id] = t;
  return out;
}

// One millisecond after t; a record without a readable time takes `fallback`.
export function justAfter(t, fallback) {
  const ms = typeof t === 'string' ? Date.parse(t) : NaN;
  return Number.isFinite(ms) ? new Date(ms + 1).toISOString() : fallback;
}

// An unchanged default entry.
export function isSeed(e) { return !!e && !!e.seed && e.seed === e.updatedAt && !e.deletedAt; }

const modeOf = e => e.mode || 'confirm';
export function sameSnippet(a, b) {
  return lc(a.trigger) === lc(b.trigger) && a.text === b.text && modeOf(a) === modeOf(b) &&
    !!a.encrypted === !!b.encrypted && stable(a.enc === undefined ? null : a.enc) === stable(b.enc === undefined ? null : b.enc);
}
export function sameDate(a, b) {
  return lc(a.trigger) === lc(b.trigger) && a.format === b.format && modeOf(a) === modeOf(b) && !!a.ask === !!b.ask;
}
export function sameHotkey(a, b) { return stable(strip(a)) === stable(strip(b)); }

// Twins for synchronisation: equal in everything the user can edit, "Aktiv",
// the computer and the category included; the category by its name
// (`ca`, `cb`), as each computer may hold "Privat" under an id of its own.
// Triggers compare as they collide, in any case.
// Two records that differ in any of it are two records, or two versions
// of one where the newer wins: a join would lose the other's edit.
const enabledOf = e => e.enabled !== false;
const textOf = v => (v == null ? '' : String(v));
function editsOf(kind, e) {
  const common = [lc(e.trigger), modeOf(e), enabledOf(e), textOf(e.pcId)];
  if (kind === 'date') return stable([...common, textOf(e.format), !!e.ask]);
  return stable([...common, textOf(e.text), !!e.encrypted, e.enc === undefined ? null : e.enc, !!e.askAlways,
    textOf(e.winMode) || 'inherit', Array.isArray(e.windows) ? e.windows : []]);
}
export function sameEdits(kind, a, b, ca = '', cb = '') {
  if (kind === 'hotkey') return sameHotkey(a, b);
  if (kind === 'snippet' && ca !== cb) return false;
  return editsOf(kind, a) === editsOf(kind, b);
}
export function keyless(h) { return hkModule(h) + '|' + h.action + '|' + stable(h.params === undefined ? null : h.params); }

// One record now stands for another (identical twins become one): what
// referred to the dropped id refers to the kept one. `kept(kind, id)` gives
// the id a reference must name now (itself when it stands). No user changed
// the menus: their change stamp keeps its time and only follows the value,
// so that the save does not stamp them anew and beat a menu edit made
// elsewhere; every computer moves its references itself along the joins.
export function followRefs(settings, kept) {
  if (!settings || typeof settings !== 'object') return false;
  let moved = false;
  for (const m of Array.isArray(settings.ctxMenus) ? settings.ctxMenus : []) {
    for (const it of m && Array.isArray(m.items) ? m.items : []) {
      if (!it || it.kind !== 'ref' || typeof it.ref !== 'string') continue;
      const to = kept(it.src, it.ref);
      if (to !== it.ref) { it.ref = to; moved = true; }
    }
  }
  const st = settings._st && typeof settings._st === 'object' ? settings._st.ctxMenus : null;
  if (moved && st && typeof st === 'object') st.v = JSON.stringify(settings.ctxMenus);
  // This computer's approvals follow the shortcut they were given to.
  for (const k of ['launchOk', 'autoOk']) {
    const ok = settings[k];
    if (!ok || typeof ok !== 'object') continue;
    for (const from of Object.keys(ok)) {
      const to = kept('hotkey', from);
      if (to === from) continue;
      if (!Object.hasOwn(ok, to)) ok[to] = ok[from];
      delete ok[from];
    }
  }
  return moved;
}
export function renameRefs(settings, kind, from, to) {
  if (from === to) return false;
  return followRefs(settings, (k, id) => (k === kind && id === from ? to : id));
}
