// Default entries: the seeds that fill a document once per computer and the
// one-time migrations of older documents. Each changes the document in place
// and answers whether it must be saved now. Time and ids come from the caller.
import { isObj, isLive, liveKeys, liveSnippets, liveCats } from './base.js';
import { approveLaunch } from './windows-shortcuts.js';
import { hkTaken } from './shortcuts.js';
import { ctxRefreshLabels, CTX_SEED_STAMP } from './ctxmenu.js';

const moduleOf = h => (isObj(h) && h.module) || 'text';
const lower = s => String(s == null ? '' : s).toLowerCase();
const listOf = (defs, key) => (isObj(defs) && Array.isArray(defs[key]) ? defs[key].filter(isObj) : null);
// Copies only the members an element has: a missing field stays missing.
function pick(el, keys) {
  const out = {};
  for (const k of keys) if (el[k] !== undefined) out[k] = el[k];
  return out;
}

// A migration's change stamps the record; an unchanged default entry stays
// one, so that switching the defaults off or a first sign-in still knows it.
function restamp(rec, t) {
  const unchanged = !!rec.seed && rec.seed === rec.updatedAt;
  rec.updatedAt = t;
  if (unchanged) rec.seed = t;
}

export function hasSeed(list, seedKey) {
  return Array.isArray(list) && list.some(r => isLive(r) && r.seedKey === seedKey);
}

// A new default shortcut; keys already taken anywhere are left empty.
export function seedRec(d, seedKey, fields, t, newId) {
  const rec = { id: newId(), keys: '', ...fields, seedKey, seed: t, updatedAt: t, deletedAt: null };
  if (rec.keys && hkTaken(d, rec.keys, '', '')) rec.keys = '';
  return rec;
}

// Seed keys of the defaults' elements.
export const googleKey = el => 'g:' + el.action + (isObj(el.params) ? ':' + el.params.from + '-' + el.params.to : '');
export const winKey = name => 'w:' + String(name || '').replace(/ wechseln$/, '');

// Adds the entries of `list` whose seed key has no live record yet.
function addKeys(d, list, keyOf, fieldsOf, t, newId, after = () => {}) {
  for (const el of list) {
    const key = keyOf(el);
    if (hasSeed(d.hotkeys, key)) continue;
    const rec = seedRec(d, key, fieldsOf(el), t, newId);
    d.hotkeys.push(rec);
    after(rec);
  }
}

export function seedText(d, defs, t, newId, force = false) {
  const s = d.settings;
  if (s.textSeeded && !force) return false;
  const list = listOf(defs, 'textKeys');
  if (!list) return false;
  if (force || !liveKeys(d).some(h => moduleOf(h) === 'text')) {
    addKeys(d, list, el => 't:' + el.action, el => ({ module: 'text', ...pick(el, ['action', 'keys', 'enabled']) }), t, newId);
  }
  s.textSeeded = true;
  return true;
}

export function seedGoogle(d, defs, t, newId, force = false) {
  const s = d.settings;
  const list = listOf(defs, 'google');
  if ((s.googleSeeded && !force) || !list) return false;
  // Deleted ones count: a user who removed them all does not get them back.
  if (force || !d.hotkeys.some(h => moduleOf(h) === 'google')) {
    addKeys(d, list, googleKey,
      el => ({ module: 'google', ...pick(el, ['action', 'keys', 'enabled']), ...(isObj(el.params) ? { params: { ...el.params } } : {}) }),
      t, newId);
  }
  s.googleSeeded = true;
  return true;
}

function winFields(el) {
  return {
    module: 'win', action: 'wswitch', ...pick(el, ['keys']), keys2: '', prefer: 'auto', tabKey: 'next', ...pick(el, ['name']),
    target: { exe: el.exe, cls: '', title: '', titleMode: 'any', useExe: true, useCls: false },
    launch: { on: true, path: el.path, args: '' },
    whenActive: 'next', exclude: [], ...pick(el, ['enabled']),
  };
}

export function seedWin(d, defs, t, newId, force = false) {
  const s = d.settings;
  const list = listOf(defs, 'win');
  if ((s.winSeeded && !force) || !list) return false;
  if (force || !liveKeys(d).some(h => moduleOf(h) === 'win')) {
    addKeys(d, list, el => winKey(el.name), winFields, t, newId, rec => approveLaunch(d.settings, rec));
  }
  s.winSeeded = true;
  return true;
}

const TOP_GROUPS = [
  { list: 'winTop', action: 'wtop', marker: 'winTopSeeded', seedKey: 'w:top' },
  { list: 'winExt', action: 'wext', marker: 'winExtSeeded', seedKey: 'w:ext' },
];

export function seedWinTop(d, defs, t, newId, force = false) {
  const s = d.settings;
  let ran = false;
  for (const g of TOP_GROUPS) {
    const list = listOf(defs, g.list);
    if (!list || (s[g.marker] && !force)) continue;
    ran = true;
    if (!liveKeys(d).some(h => h.action === g.action)) {
      addKeys(d, list, () => g.seedKey,
        el => ({ module: 'win', action: g.action, ...pick(el, ['keys', 'name']), exclude: [], ...pick(el, ['enabled']) }), t, newId);
    }
    s[g.marker] = true;
  }
  return ran;
}

export function seedDate(d, defs, t, newId, force = false) {
  if (!Array.isArray(d.dateStrings)) d.dateStrings = [];
  const s = d.settings;
  const list = listOf(defs, 'dates');
  if ((s.dateSeeded && !force) || !list) return false;
  // Deleted ones count in both lists.
  if (force || d.dateStrings.length === 0) {
    for (const el of list) {
      const key = 'd:' + el.trigger;
      if (hasSeed(d.dateStrings, key)) continue;
      d.dateStrings.push({
        id: newId(), ...pick(el, ['trigger', 'format']), mode: 'instant', ...pick(el, ['ask', 'enabled']),
        seedKey: key, seed: t, updatedAt: t, deletedAt: null,
      });
    }
  }
  const renames = listOf(defs, 'renames');
  if (renames && (force || !d.hotkeys.some(h => moduleOf(h) === 'date'))) {
    addKeys(d, renames, el => 'r:' + el.keys,
      el => ({ module: 'date', action: 'rename', ...pick(el, ['keys', 'fn', 'format', 'enter', 'ask', 'outside', 'enabled']) }), t, newId);
  }
  s.dateSeeded = true;
  return true;
}

function nextSortOrder(d) {
  const cats = liveCats(d);
  if (!cats.length) return 0;
  return Math.max(0, ...cats.map(c => (Number.isFinite(c.sortOrder) ? c.sortOrder : 0))) + 1;
}

export function seedSnippets(d, defs, t, newId, force = false) {
  const s = d.settings;
  const list = listOf(defs, 'snippets');
  if ((s.snippetsSeeded && !force) || !list) return false;
  if (list.length && (force || liveSnippets(d).length === 0)) {
    for (const el of list) {
      const key = 's:' + lower(el.trigger);
      const live = liveSnippets(d);
      if (live.some(x => x.seedKey === key)) continue;
      if (force && live.some(x => lower(x.trigger) === lower(el.trigger))) continue;
      let categoryId = null;
      if (typeof el.category === 'string' && el.category) {
        let cat = liveCats(d).find(c => lower(c.name) === lower(el.category));
        if (!cat) {
          cat = { id: newId(), name: el.category, sortOrder: nextSortOrder(d), seedKey: 'c:' + lower(el.category), seed: t, updatedAt: t, deletedAt: null };
          d.categories.push(cat);
        }
        categoryId = cat.id;
      }
      d.snippets.push({
        id: newId(), ...pick(el, ['trigger', 'text']), categoryId, ...pick(el, ['mode']), enabled: true,
        seedKey: key, seed: t, updatedAt: t, deletedAt: null,
      });
    }
  }
  s.snippetsSeeded = true;
  return true;
}

function refItem(src, rec, newId) {
  return { id: newId(), kind: 'ref', src, ref: rec.id, seedKey: rec.seedKey || '', label: '', enabled: true };
}

// The two default menus, once per computer. Their stamp lies at the start of
// time, so that menus an account already holds win at the next synchronisation.
export function seedCtx(d, t, newId, preview) {
  const s = d.settings;
  if (s.ctxSeeded) return false;
  s.ctxSeeded = true;
  if (s.ctxMenus !== undefined) return false;
  const renames = liveKeys(d).filter(h => h.action === 'rename');
  const dates = (d.dateStrings || []).filter(isLive);
  s.ctxMenus = [
    {
      id: newId(), name: 'Explorer', enabled: true,
      rules: [{ exe: 'explorer.exe', cls: 'CabinetWClass', title: '', titleMode: 'any' }],
      items: renames.map(h => refItem('hotkey', h, newId)),
    },
    { id: newId(), name: 'Überall', enabled: true, rules: [], items: dates.map(x => refItem('date', x, newId)) },
  ];
  ctxRefreshLabels(d, preview);
  if (!isObj(s._st)) s._st = {};
  s._st.ctxMenus = { v: JSON.stringify(s.ctxMenus), t: CTX_SEED_STAMP };
  return true;
}

const TAKE_KEYS = ['gsearch', 'gmaps', 'gtranslate'];

export function migrateGoogle(d, defs, t, newId) {
  const s = d.settings;
  const list = listOf(defs, 'google');
  if (s.googleMigrated || !list) return false;
  for (const el of list) {
    const p = isObj(el.params) ? el.params : {};
    const match = liveKeys(d).find(h => moduleOf(h) === 'google' && h.action === el.action &&
      (el.action !== 'gtranslate' || (isObj(h.params) && h.params.from === p.from && h.params.to === p.to)));
    if (TAKE_KEYS.includes(el.action)) {
      if (match && !match.keys && el.keys && !hkTaken(d, el.keys, match.id, match.pcId)) {
        match.keys = el.keys;
        restamp(match, t);
      }
    } else if (!match && !d.hotkeys.some(h => isObj(h) && h.seedKey === 'g:' + el.action)) {
      d.hotkeys.push(seedRec(d, googleKey(el), { module: 'google', ...pick(el, ['action', 'keys', 'enabled']) }, t, newId));
    }
  }
  s.googleMigrated = true;
  return true;
}

const liveSwitches = d => liveKeys(d).filter(h => moduleOf(h) === 'win' && h.action === 'wswitch');

export function migrateWin(d, t) {
  const s = d.settings;
  if (s.winAutoMigrated) return false;
  for (const h of liveSwitches(d)) {
    if (typeof h.seedKey === 'string' && h.seedKey.startsWith('w:') && (h.prefer === undefined || h.prefer === 'window') && !h.keys2) {
      h.prefer = 'auto';
      restamp(h, t);
    }
  }
  s.winAutoMigrated = true;
  return true;
}

export function migrateWinNames(d, t) {
  const s = d.settings;
  if (s.winNamesMigrated) return false;
  for (const h of liveSwitches(d)) {
    if ((h.seedKey === 'w:Explorer' || h.seedKey === 'w:Chrome') && h.name === h.seedKey.slice(2)) {
      h.name += ' wechseln';
      restamp(h, t);
    }
  }
  s.winNamesMigrated = true;
  return true;
}

// What existed before approvals were introduced counts as approved.
export function migrateLaunch(d) {
  const s = d.settings;
  if (s.launchApproved) return false;
  for (const h of liveKeys(d)) {
    if (moduleOf(h) === 'win' && isObj(h.launch) && h.launch.on === true) approveLaunch(d.settings, h);
  }
  s.launchApproved = true;
  return true;
}
