// An import's comparison computed again after the document changed under
// the open dialog: which items are still the ones the user chose for.
import { Transfer } from '../transfer.js';

// The same item pairs the same incoming entry with the same local one, in
// the same state: only then does a choice made for it still mean the same.
const itemKey = it => Transfer.stable([it.kind, it.status, it.inc, it.local, !!it.noReplace, !!it.seedLocal]);

// Whether two comparisons offer the same items in the same order.
export function sameItems(a, b) {
  return a.length === b.length && a.every((it, i) => itemKey(it) === itemKey(b[i]));
}

// The choices for `items` (the new comparison): the user's choice where the
// item is the same as before, else the item's starting choice from `fresh`.
export function carryChoices(was, wasChoice, items, fresh) {
  const chosen = new Map();
  for (const it of was) if (wasChoice[it.id]) chosen.set(itemKey(it), wasChoice[it.id]);
  const out = {};
  for (const it of items) {
    const c = chosen.get(itemKey(it));
    out[it.id] = c ? { ...c } : { ...fresh[it.id] };
  }
  return out;
}
