// What the users do in the three-computer test: random edits as the
// editors make them, and the choices of a first sign-in's dialog, each noted
// in the model (sync-model.js) at its own time.
import { setLocalOnly } from '../../src/rules/model.js';
import { markDeleted } from '../../src/rules/base.js';
import { triggerTaken } from '../../src/rules/shortcuts.js';
import { liveRec } from './sync-model.js';

const lc = v => String(v == null ? '' : v).toLowerCase();

// The account the computers share; on another one the user only makes and edits.
export const EMAIL = 'drei@rechner.de';
const TRIGGERS = ['mfg', 'adr', 'sig', 'tel', 'gr'];
export const TEXTS = ['Hallo', 'Grüße', 'Tschüss'];
const FORMATS = ['yyMMdd', 'dd.MM.yyyy', 'HH:mm'];
const CATS = ['Arbeit', 'Privat', 'privat'];
const KEYS = ['^!a', '^!b', '^!c', ''];
const ACTIONS = ['gsearch', 'gmaps', 'youtube'];

// One random edit as the editors make it: the record changes and gets
// the time of the change; the model notes it. Answers what was done, or
// '' for nothing (the caller saves).
export function randomEdit(ctx, pc, d) {
  const { rnd, pick, chance, rid, now, model, pcs } = ctx;
  const liveOf = list => d[list].filter(liveRec);
  const r = rnd();
  let what = '';
  // On the other account the user only makes and edits: what it deletes
  // or keeps "Geheim" there never reaches this one.
  const away = pc.email !== EMAIL;
  // Signed in to another account whose first pass has not ended yet: a
  // "Geheim" switch now waits for the account it leaves and would go to
  // neither, as one not sent when it changes account.
  const moving = !!(d.sync && d.sync.userEmail && d.sync.userEmail !== pc.email);
  const put = (kind, e) => model.put(pc.name, kind, e, e.updatedAt);
  const trig = (own = '') => { const t = pick(TRIGGERS); return triggerTaken(d, t, own, '') ? null : t; };
  if (r < 0.14) {
    // Now and then the same snippet as one made on another computer: twins.
    const like = chance(0.4) ? pick(pcs.filter(p => p !== pc).flatMap(p => p.data.snippets.filter(e => liveRec(e) && !e.encrypted))) : null;
    const trigger = like ? (triggerTaken(d, like.trigger, '', '') ? null : like.trigger) : trig();
    if (trigger) {
      const cat = like ? null : chance(0.5) ? pick(liveOf('categories')) : null;
      const s = { id: rid('s'), trigger, text: like ? like.text : pick(TEXTS), mode: like ? like.mode : 'instant', enabled: true,
        categoryId: cat ? cat.id : null, updatedAt: now(), deletedAt: null };
      d.snippets.push(s);
      put('snippet', s);
      what = 'new snippet ' + s.id + ' ' + trigger;
      // And into a context menu with it.
      const m = chance(0.5) && pick(d.settings.ctxMenus);
      if (m) {
        m.items.push({ id: rid('i'), kind: 'ref', src: 'snippet', ref: s.id, seedKey: '', label: '', enabled: true });
        model.setting(pc.name, 'ctxMenus', d.settings.ctxMenus, now());
        what += ', in a menu';
      }
    }
  } else if (r < 0.3) {
    const s = pick(liveOf('snippets'));
    if (s) {
      const f = pick(s.encrypted ? ['trigger', 'mode', 'enabled', 'categoryId'] : ['text', 'trigger', 'mode', 'enabled', 'categoryId']);
      if (f === 'text') s.text = pick(TEXTS);
      if (f === 'mode') s.mode = s.mode === 'instant' ? 'confirm' : 'instant';
      if (f === 'enabled') s.enabled = s.enabled === false;
      if (f === 'categoryId') { const c = pick(liveOf('categories')); s.categoryId = c ? c.id : null; }
      if (f === 'trigger') { const t = trig(s.id); if (t) s.trigger = t; }
      s.updatedAt = now();
      if (!s.localOnly) put('snippet', s);
      what = 'edit ' + s.id + ' ' + f;
    }
  } else if (r < 0.36 && !away) {
    const s = pick(liveOf('snippets'));
    if (s) {
      markDeleted(s, now());
      if (!s.localOnly) model.del(pc.name, 'snippet', s.id, s.updatedAt, d);
      what = 'delete ' + s.id;
    }
  } else if (r < 0.45 && !away && !moving) {
    const s = pick(liveOf('snippets').concat(liveOf('dateStrings')));
    if (s) {
      const kind = d.snippets.includes(s) ? 'snippet' : 'date';
      // Stamped first and then marked, as the editors store it.
      s.updatedAt = now();
      setLocalOnly(s, kind, !s.localOnly, d);
      // "Geheim" off shares the record as it is here, its last word.
      if (s.localOnly) model.secret(pc.name, kind, s.id, s.updatedAt); else put(kind, s);
      what = 'Geheim ' + (s.localOnly ? 'on ' : 'off ') + s.id;
    }
  } else if (r < 0.52) {
    const trigger = trig();
    if (trigger) {
      const x = { id: rid('d'), trigger, format: pick(FORMATS), mode: 'instant', enabled: true, updatedAt: now(), deletedAt: null };
      d.dateStrings.push(x);
      put('date', x);
      what = 'new date ' + x.id + ' ' + trigger;
    }
  } else if (r < 0.57) {
    const x = pick(liveOf('dateStrings'));
    if (x) {
      const f = pick(['format', 'trigger', 'ask']);
      if (f === 'format') x.format = pick(FORMATS);
      if (f === 'ask') x.ask = !x.ask;
      if (f === 'trigger') { const t = trig(x.id); if (t) x.trigger = t; }
      x.updatedAt = now();
      if (x.localOnly) what = 'edit local date ' + x.id;
      else { put('date', x); what = 'edit date ' + x.id + ' ' + f; }
      if (chance(0.3) && !away) {
        markDeleted(x, now());
        if (!x.localOnly) model.del(pc.name, 'date', x.id, x.updatedAt, d);
        what = 'delete date ' + x.id;
      }
    }
  } else if (r < 0.63) {
    const name = pick(CATS);
    if (!liveOf('categories').some(c => c.name.toLowerCase() === name.toLowerCase())) {
      const c = { id: rid('c'), name, sortOrder: d.categories.length, updatedAt: now(), deletedAt: null };
      d.categories.push(c);
      put('category', c);
      what = 'new category ' + c.id + ' ' + name;
    }
  } else if (r < 0.66 && !away) {
    const c = pick(liveOf('categories'));
    if (c) {
      const t = now();
      c.deletedAt = c.updatedAt = t;
      model.del(pc.name, 'category', c.id, t, d);
      for (const s of liveOf('snippets')) {
        if (s.categoryId !== c.id) continue;
        s.categoryId = null;
        s.updatedAt = t;
        if (!s.localOnly) put('snippet', s);
      }
      what = 'delete category ' + c.id;
    }
  } else if (r < 0.73) {
    const k = pick(KEYS);
    if (!k || !liveOf('hotkeys').some(h => h.keys === k)) {
      const h = { id: rid('h'), module: 'google', action: pick(ACTIONS), keys: k, enabled: true, updatedAt: now(), deletedAt: null };
      d.hotkeys.push(h);
      put('hotkey', h);
      what = 'new hotkey ' + h.id + ' ' + k;
    }
  } else if (r < 0.8) {
    const h = pick(liveOf('hotkeys'));
    if (h) {
      if (chance(0.5)) h.enabled = !h.enabled;
      else { const k = pick(KEYS); if (!k || !liveOf('hotkeys').some(o => o !== h && o.keys === k)) h.keys = k; }
      h.updatedAt = now();
      put('hotkey', h);
      what = 'edit hotkey ' + h.id;
    }
  } else if (r < 0.83 && !away) {
    const h = pick(liveOf('hotkeys'));
    if (h) { markDeleted(h, now()); model.del(pc.name, 'hotkey', h.id, h.updatedAt, d); what = 'delete hotkey ' + h.id; }
  } else if (r < 0.92) {
    what = editMenus(ctx, pc, d);
  } else {
    const theme = pick(['dark', 'light', 'system']);
    if (theme !== d.settings.theme) {
      d.settings.theme = theme;
      model.setting(pc.name, 'theme', theme, now());
      what = 'theme ' + theme;
    }
  }
  return what;
}

// The context-menu editor: a menu, entries naming snippets, date strings
// and shortcuts, an entry removed, a menu switched off.
function editMenus(ctx, pc, d) {
  const { rnd, pick, rid, now, model } = ctx;
  const menus = d.settings.ctxMenus;
  const r = rnd();
  let what = '';
  if (!menus.length || r < 0.15) {
    menus.push({ id: rid('m'), name: 'Menü', enabled: true, rules: [], items: [] });
    what = 'new menu';
  } else if (r < 0.7) {
    const srcs = [['snippet', 'snippets'], ['snippet', 'snippets'], ['date', 'dateStrings'], ['hotkey', 'hotkeys']];
    const [src, list] = pick(srcs);
    const e = pick(d[list].filter(x => liveRec(x) && !x.localOnly));
    if (!e) return '';
    pick(menus).items.push({ id: rid('i'), kind: 'ref', src, ref: e.id, seedKey: '', label: '', enabled: true });
    what = 'menu entry for ' + src + ' ' + e.id;
  } else if (r < 0.85) {
    const m = pick(menus);
    if (!m.items.length) return '';
    m.items.splice(Math.floor(rnd() * m.items.length), 1);
    what = 'menu entry removed';
  } else {
    const m = pick(menus);
    m.enabled = !m.enabled;
    what = 'menu ' + (m.enabled ? 'on' : 'off');
  }
  model.setting(pc.name, 'ctxMenus', menus, now());
  return what;
}


// A first sign-in's import step: what the user chose (or, without the
// dialog, what the page takes for them) is their action at time t. held:
// list → the ids this computer holds; live: list → its shared live ids;
// accountIds: "kind:id" of every record the account holds, deleted ones too;
// accountDeleted: those whose newest row is a deletion, with its time.
// Answers the records the step makes under new ids ({kind, inc, t}), to be
// noted once they are there.
export function firstSignInChoices(model, pc, x, { shown, held, live, accountIds = new Set(), accountDeleted = new Map(), t, account }) {
  const copies = [];
  model.resetDeclined(pc);
  const LIST_OF = { snippet: 'snippets', date: 'dateStrings', hotkey: 'hotkeys' };
  const resolution = it => {
    const c = x.choice[it.id];
    if (!c || !c.take) return 'skip';
    if (it.status === 'new') return 'add';
    if (x.policy === 'newer') return !it.noReplace && String(it.inc.updatedAt) > String(it.local.updatedAt) ? 'replace' : 'skip';
    return c.res === 'replace' && it.noReplace ? 'skip' : c.res;
  };
  // A record of this computer that a clash replaces holds the account's
  // record then, whatever another item keeps of it.
  const replaced = new Set(shown ? x.items.filter(it => it.status === 'clash' && it.local && resolution(it) === 'replace').map(it => it.kind + ':' + it.local.id) : []);
  // Items are carried out in their order: of two that replace the same
  // record of this computer, the later one's version is what it holds.
  const lastReplace = new Map();
  if (shown) for (const it of x.items) if (it.kind !== 'settings' && it.local && resolution(it) === 'replace') lastReplace.set(it.kind + ':' + it.local.id, it);
  const keep = (kind, e) => { if (!e.localOnly && !replaced.has(kind + ':' + e.id)) model.put(pc, kind, e, t); };
  // Whether the account holds this computer's record under its own id, as
  // a version of it: a "Geheim" one is this computer's alone, whatever the
  // account holds of its id as deleted (its switch, a join made elsewhere).
  const heldAsOwn = (kind, e) => accountIds.has(kind + ':' + e.id) && !(e.localOnly && accountDeleted.has(kind + ':' + e.id));
  // A record the account holds under its own id stays that record.
  const inAccount = new Set(x.items.filter(it => it.status === 'diff' && it.local && it.local.id === it.inc.id).map(it => it.kind + ':' + it.local.id));
  // This computer's record may become the account's clashing one: the
  // account's id is free here, no other item names the record, and the
  // account does not hold it under its own id.
  const mayBecome = it => !held.get(LIST_OF[it.kind]).has(it.inc.id) && x.items.filter(o => o.kind === it.kind && o.local && o.local.id === it.local.id).length === 1 &&
    !heldAsOwn(it.kind, it.local);
  // One snippet in two versions, this computer's kept: it becomes the
  // account's record in this version.
  const asOne = it => it.one && resolution(it) === 'skip' && it.local && liveRec(it.local) && !it.local.localOnly && mayBecome(it);
  for (const it of x.items) {
    const c = x.choice[it.id];
    if (it.kind === 'settings') {
      if (it.status === 'same') continue;
      for (const k of Object.keys(it.inc)) model.setting(pc, k, c && c.take ? it.inc[k] : it.local[k], t);
      continue;
    }
    const kind = it.kind;
    if (it.status === 'same') {
      // Identical: the two become one record.
      if (it.local && it.local.id !== it.inc.id && !it.local.localOnly && !held.get(LIST_OF[kind]).has(it.inc.id) && !inAccount.has(kind + ':' + it.local.id)) model.adopt(pc, kind, it.local.id, it.inc.id, t, accountIds.has(kind + ':' + it.local.id), it.local.updatedAt);
      continue;
    }
    // Without the dialog nothing is declined: a clash is settled as in a pass.
    if (!shown) {
      if (it.status === 'diff') keep(kind, it.local);
      continue;
    }
    const res = resolution(it);
    // Shown beside this computer's own records, taken or not: the user saw
    // it as another record, whatever made it one of them before (a first
    // sign-in elsewhere that found this computer's copy identical to it).
    // A clash the user settles for the account's record makes only the
    // clashing one that record.
    const one = asOne(it);
    if (it.status === 'new' || it.status === 'clash') {
      for (const id of live.get(LIST_OF[kind])) if ((res !== 'replace' && !one) || id !== it.local.id) model.split(kind, id, it.inc.id, false);
    }
    // Which record the user chose to hold the trigger (or keys) it clashed on.
    const localKind = !it.noReplace ? kind : kind === 'snippet' ? 'date' : 'snippet';
    const on = !it.local ? '' : it.kind === 'hotkey' ? it.local.keys : it.local.trigger;
    // Unless the user took another version of that record in the same
    // dialog, on another trigger or keys: that version's are the user's then.
    const retaken = it.local && x.items.some(o => o !== it && o.status === 'diff' && o.local && o.local.id === it.local.id && o.kind === localKind &&
      resolution(o) === 'replace' && lc(o.kind === 'hotkey' ? o.inc.keys : o.inc.trigger) !== lc(on));
    if (it.status === 'clash' && !one && res === 'skip' && !it.local.localOnly && !it.seedLocal && !retaken) {
      model.claim(pc, localKind, it.local.id, { kind, id: it.inc.id }, on, t);
    }
    if (one) {
      model.adopt(pc, kind, it.local.id, it.inc.id, t, false, it.local.updatedAt);
      // The version kept is the account's record's own from now on, also
      // where a user later sees the given-up id beside it as another record.
      // Older than the account's version, kept on purpose: the choice's
      // time; newer: its own.
      const newer = String(it.local.updatedAt ?? '') > String(it.inc.updatedAt ?? '');
      model.put(pc, kind, { ...it.local, id: it.inc.id }, newer ? it.local.updatedAt : t);
    } else if (res === 'skip') {
      // Kept as it is here ("Geheim" stays so).
      if (it.status === 'diff') keep(kind, it.local);
      else model.decline(pc, it.inc.id);
    } else if (res === 'replace') {
      if (it.status === 'diff') model.drop(pc, kind, it.local.id, it.inc.updatedAt, t, undefined, account);
      else if (!held.get(LIST_OF[kind]).has(it.inc.id) && x.items.filter(o => o.kind === kind && o.local && o.local.id === it.local.id).length === 1 &&
          !heldAsOwn(kind, it.local)) {
        // The user chose the account's record over this computer's own: the
        // own one becomes that record, and what was done to it here is given
        // up. No edit of the account's record: one made elsewhere before the
        // choice stays its newest.
        model.drop(pc, kind, it.local.id, '', t, it.inc.id, account);
        // A "Geheim" one the account holds as deleted: its versions there are over.
        if (accountIds.has(kind + ':' + it.local.id)) model.bury(kind, it.local.id, accountDeleted.get(kind + ':' + it.local.id));
        model.adopt(pc, kind, it.local.id, it.inc.id, t, accountIds.has(kind + ':' + it.local.id));
      } else if (lastReplace.get(kind + ':' + it.local.id) === it) model.put(pc, kind, { ...it.inc, id: it.local.id }, t);
    } else if (res === 'add' && held.get(LIST_OF[kind]).has(it.inc.id)) {
      // Its id is held here as deleted: taken under a new one.
      copies.push({ kind, inc: it.inc, t });
    } else if (res === 'add') {
      model.took(pc, kind, it.inc.id);
    } else if (res === 'both' && it.status === 'clash' && it.local && !held.get(LIST_OF[kind]).has(it.inc.id)) {
      // The account's record itself, beside this computer's, which takes
      // the next free trigger (or yields its keys) as a collision does.
      model.took(pc, kind, it.inc.id);
      model.split(kind, it.local.id, it.inc.id);
      model.claim(pc, kind, it.inc.id, { kind: localKind, id: it.local.id }, it.kind === 'hotkey' ? it.inc.keys : it.inc.trigger, t);
    } else if (res === 'both') {
      copies.push({ kind, inc: it.inc, t });
      if (it.status === 'clash' && it.local) model.split(kind, it.local.id, it.inc.id);
      if (it.status === 'diff') keep(kind, it.local);
    }
  }
  return copies;
}
