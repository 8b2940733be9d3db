// Comparing two data states: one item per live incoming entry, and one for the
// synchronised settings. Every lookup goes through a map built once, so the
// cost grows with the size of the two states, not with their product.
import { SETTINGS_KEYS } from './frame.js';
import { live, lc, hkModule, separateAutos, stable, isSeed, sameSnippet, sameDate, sameHotkey, sameEdits, keyless } from './shared.js';
import { isObj } from '../values.js';

export const SETTINGS_LABEL = 'Einstellungen (Design, Tooltips, Reihenfolge, Ausnahmen)';

const sameBody = (a, b) => a.text === b.text && !!a.encrypted === !!b.encrypted && stable(a.enc ?? null) === stable(b.enc ?? null);

function defaultLabel(e) { return e.trigger || e.keys || e.action || ''; }

// key → the first entry with it (entries without the key are left out).
function firstBy(list, keyOf) {
  const m = new Map();
  for (const e of list) {
    const k = keyOf(e);
    if (k != null && k !== '' && !m.has(k)) m.set(k, e);
  }
  return m;
}

// key → a queue of entries that hands out the first one not yet claimed.
// Claims are never taken back, so the queue only ever moves forward.
function queues() {
  const m = new Map();
  return {
    add(key, e) {
      let q = m.get(key);
      if (!q) m.set(key, (q = { list: [], pos: 0 }));
      q.list.push(e);
    },
    free(key, claimed) {
      const q = m.get(key);
      if (!q) return undefined;
      while (q.pos < q.list.length && claimed.has(q.list[q.pos])) q.pos++;
      return q.list[q.pos];
    },
  };
}

// The name of the live category a snippet is filed under in its own state.
function categoryNames(state) {
  const names = new Map();
  for (const c of live(state.categories)) if (c.id != null && !names.has(c.id)) names.set(c.id, lc(c.name));
  return e => (e.categoryId == null ? '' : names.get(e.categoryId) || '');
}

// `opts.exact` (a first sign-in): an entry is "same" only when everything
// the user can edit is equal, "Aktiv" and the category included; the
// account's record then stands for the local one.
export function compare(local, incoming, describe, opts = {}) {
  local = local || {};
  incoming = incoming || {};
  const mineCat = categoryNames(local), theirCat = categoryNames(incoming);
  const exact = kind => (inc, loc) => sameEdits(kind, inc, loc, theirCat(inc), mineCat(loc));
  const items = [];
  const push = (kind, module, status, inc, loc, noReplace, seedLocal, label, one = false) => {
    const it = { id: 'i' + items.length, kind, module, status, inc, local: loc, noReplace, seedLocal, label };
    if (one) it.one = true;
    items.push(it);
  };
  const labelOf = (kind, e) => (describe ? describe(kind, e) : defaultLabel(e));

  // Triggers share one namespace: a date string overwrites a snippet.
  const triggers = new Map();
  for (const e of live(local.snippets)) triggers.set(lc(e.trigger), { e, kind: 'snippet' });
  for (const e of live(local.dateStrings)) triggers.set(lc(e.trigger), { e, kind: 'date' });

  const kinds = [
    { kind: 'snippet', list: 'snippets', same: opts.exact ? exact('snippet') : sameSnippet, module: 'text', body: sameBody },
    { kind: 'date', list: 'dateStrings', same: opts.exact ? exact('date') : sameDate, module: 'date', body: (a, b) => a.format === b.format },
  ];
  for (const { kind, list, same, module, body } of kinds) {
    const mine = live(local[list]);
    const byId = firstBy(mine, e => e.id);
    const bySeed = firstBy(mine, e => e.seedKey);
    for (const inc of live(incoming[list])) {
      const idHit = inc.id == null ? undefined : byId.get(inc.id);
      let status = 'new', loc = null, noReplace = false;
      if (idHit) {
        loc = idHit;
        status = same(inc, loc) ? 'same' : 'diff';
      } else {
        const seedHit = inc.seedKey ? bySeed.get(inc.seedKey) : undefined;
        const hit = seedHit ? { e: seedHit, kind } : triggers.get(lc(inc.trigger));
        if (hit) {
          loc = hit.e;
          noReplace = hit.kind !== kind;
          status = !noReplace && same(inc, loc) ? 'same' : 'clash';
        }
      }
      const seedLocal = status !== 'same' && !noReplace && isSeed(loc);
      // At a first sign-in, another id on the same trigger with the same text
      // is one snippet in two versions (another category, mode, "Aktiv"),
      // not two snippets: taken or kept, it stays one record.
      const one = !!opts.exact && status === 'clash' && !noReplace && !seedLocal && !loc.localOnly && body(inc, loc);
      push(kind, module, status, inc, loc, noReplace, seedLocal, labelOf(kind, inc), one);
    }
  }

  compareHotkeys(local, incoming, (status, inc, loc, seedLocal) =>
    push('hotkey', hkModule(inc), status, inc, loc, false, seedLocal, labelOf('hotkey', inc)));

  const inS = incoming.settings;
  if (isObj(inS)) {
    const keys = SETTINGS_KEYS.filter(k => Object.hasOwn(inS, k) && inS[k] !== undefined);
    if (keys.length) {
      const mineS = isObj(local.settings) ? local.settings : {};
      const inc = {}, loc = {};
      for (const k of keys) {
        inc[k] = inS[k];
        loc[k] = mineS[k];
      }
      push('settings', 'settings', stable(inc) === stable(loc) ? 'same' : 'diff', inc, loc, false, false, SETTINGS_LABEL);
    }
  }
  return items;
}

function compareHotkeys(local, incoming, emit) {
  const mine = live(local.hotkeys);
  const byId = firstBy(mine, h => h.id);
  const bySeedKey = queues();
  const byCombo = new Map();       // lower-cased keys or keys2 → hotkeys holding it
  const keylessBare = new Map();   // keyless signature → first hotkey without keys
  const seeds = queues();          // keyless signature → unchanged defaults
  const seedsByKeys = queues();    // … and the same keys (rename shortcuts)
  const seedsByFn = queues();      // … and the same fn and format (rename shortcuts)
  const order = new Map();         // hotkey → its place in the local list

  mine.forEach((h, i) => {
    order.set(h, i);
    if (h.seedKey) bySeedKey.add(h.seedKey, h);
    const k1 = lc(h.keys), k2 = lc(h.keys2);
    for (const k of k2 && k2 !== k1 ? [k1, k2] : [k1]) {
      if (!k) continue;
      if (!byCombo.has(k)) byCombo.set(k, []);
      byCombo.get(k).push(h);
    }
    const sig = keyless(h);
    if (!h.keys && !keylessBare.has(sig)) keylessBare.set(sig, h);
    if (isSeed(h)) {
      seeds.add(sig, h);
      seedsByKeys.add(sig + '\n' + k1, h);
      seedsByFn.add(sig + '\n' + stable([h.fn, h.format]), h);
    }
  });

  const claimed = new Set();
  const onCombo = (inc, combo) => {
    const list = byCombo.get(lc(combo));
    if (list) for (const h of list) if (!separateAutos(inc, h)) return h;
    return undefined;
  };
  const unchangedDefault = inc => {
    const sig = keyless(inc);
    if (inc.action !== 'rename') return seeds.free(sig, claimed);
    const a = seedsByKeys.free(sig + '\n' + lc(inc.keys), claimed);
    const b = seedsByFn.free(sig + '\n' + stable([inc.fn, inc.format]), claimed);
    if (!a || !b) return a || b;
    return order.get(a) <= order.get(b) ? a : b;
  };

  for (const inc of live(incoming.hotkeys)) {
    let loc = inc.id == null ? undefined : byId.get(inc.id);
    let status;
    if (loc) {
      status = sameHotkey(inc, loc) ? 'same' : 'diff';
    } else {
      if (inc.seedKey) loc = bySeedKey.free(inc.seedKey, claimed);
      if (!loc && inc.keys) loc = onCombo(inc, inc.keys);
      // The second combination clashes as much as the first: without this an
      // incoming hotkey whose keys2 another local hotkey holds came in as
      // "new" and silently lost its keys2.
      if (!loc && inc.keys2) loc = onCombo(inc, inc.keys2);
      if (!loc && !inc.keys) loc = keylessBare.get(keyless(inc));
      if (!loc) loc = unchangedDefault(inc);
      status = !loc ? 'new' : sameHotkey(inc, loc) ? 'same' : 'clash';
    }
    const seed = isSeed(loc);
    if (seed) claimed.add(loc);
    emit(status, inc, loc || null, status !== 'same' && status !== 'new' && seed);
  }
}
