// The clash indexes of one target data state: which live snippets and date
// strings hold a trigger, which live hotkeys hold a key combination. They are
// built once and kept up to date entry by entry, so that giving an entry a
// free trigger or free keys never rescans the whole state.
import { lc, pcClash, keyClash } from './shared.js';

const liveEntry = e => !!e && typeof e === 'object' && !e.deletedAt && !e.draft;

function addTo(map, key, e) {
  let set = map.get(key);
  if (!set) map.set(key, (set = new Set()));
  set.add(e);
}

export function forTarget(state) {
  const triggers = new Map(); // lower-cased trigger → live snippets and date strings
  const combos = new Map();   // lower-cased keys or keys2 → live hotkeys
  const placed = new Map();   // entry → [index, its keys there]

  // Files an entry under what it holds now; a deleted entry is filed nowhere.
  function track(e, kind) {
    untrack(e);
    if (!liveEntry(e)) return;
    let map, keys;
    if (kind === 'hotkey') {
      const k1 = lc(e.keys), k2 = lc(e.keys2);
      map = combos;
      keys = k1 && k2 && k1 !== k2 ? [k1, k2] : k1 || k2 ? [k1 || k2] : [];
    } else {
      const t = lc(e.trigger);
      map = triggers;
      keys = t ? [t] : [];
    }
    if (!keys.length) return;
    for (const k of keys) addTo(map, k, e);
    placed.set(e, [map, keys]);
  }

  // Takes an entry out of the indexes, before it is changed or deleted.
  function untrack(e) {
    const at = placed.get(e);
    if (!at) return;
    const [map, keys] = at;
    for (const k of keys) {
      const set = map.get(k);
      set.delete(e);
      if (!set.size) map.delete(k);
    }
    placed.delete(e);
  }

  // t when no other live snippet or date string that can act on pc holds it,
  // else t followed by 2, 3, … (the first free one, keeping t's case).
  function uniqueTrigger(t, selfId, pc) {
    const base = String(t == null ? '' : t);
    const free = c => {
      const holders = triggers.get(lc(c));
      if (holders) for (const e of holders) if (e.id !== selfId && pcClash(e.pcId, pc)) return false;
      return true;
    };
    if (free(base)) return base;
    for (let n = 2; ; n++) if (free(base + n)) return base + n;
  }

  // Empties h's keys and keys2 where another live hotkey that can clash with h
  // holds them (as its keys or its keys2), and keys2 when it repeats keys.
  function fixKeys(h) {
    const used = c => {
      const holders = combos.get(lc(c));
      if (holders) for (const o of holders) if (o !== h && keyClash(h, o)) return true;
      return false;
    };
    if (h.keys && used(h.keys)) h.keys = '';
    if (h.keys2 && (used(h.keys2) || lc(h.keys2) === lc(h.keys))) h.keys2 = '';
    return h;
  }

  // The other live entries that hold e's trigger, or e's keys, as a clash.
  function holders(e, kind) {
    const out = new Set();
    if (kind === 'hotkey') {
      for (const k of [e.keys, e.keys2]) for (const o of (k && combos.get(lc(k))) || []) if (o !== e && keyClash(e, o)) out.add(o);
    } else {
      for (const o of triggers.get(lc(e.trigger)) || []) if (o !== e && pcClash(o.pcId, e.pcId)) out.add(o);
    }
    return [...out];
  }

  for (const e of state.snippets || []) track(e, 'snippet');
  for (const e of state.dateStrings || []) track(e, 'date');
  for (const e of state.hotkeys || []) track(e, 'hotkey');
  return { track, untrack, uniqueTrigger, fixKeys, holders };
}

// Single questions on a state; a caller that asks many builds forTarget once.
export function uniqueTrigger(state, t, selfId, pc) { return forTarget(state).uniqueTrigger(t, selfId, pc); }
export function fixKeys(state, h) { return forTarget(state).fixKeys(h); }
