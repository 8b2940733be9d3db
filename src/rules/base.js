// Small pure helpers that every rule and the frame share.
import { isObj } from '../values.js';

export { isObj, wellFormed } from '../values.js';

export function isColor(c) { return typeof c === 'string' && /^#[0-9a-fA-F]{6}$/.test(c); }
export function errText(e) {
  if (typeof e === 'string') return e;
  if (e && typeof e.message === 'string') return e.message;
  return String(e);
}
// Lengths the backend limits are counted in code points, as it counts them.
export function cpLen(s) { return Array.from(String(s == null ? '' : s)).length; }
export function cpSlice(s, n) { return Array.from(String(s == null ? '' : s)).slice(0, n).join(''); }

// A user deletes a record. The deletion travels with the version it deletes,
// which keeps the time of its last edit: a record joined into this one may
// come back as it, and an edit made elsewhere before the deletion is newer.
export function markDeleted(rec, t) {
  if (typeof rec.updatedAt === 'string' && rec.updatedAt) rec.editedAt = rec.updatedAt;
  rec.deletedAt = rec.updatedAt = t;
}

export function isLive(r) { return isObj(r) && !r.deletedAt; }
export function liveSnippets(d) { return (d.snippets || []).filter(isLive); }
export function liveKeys(d) { return (d.hotkeys || []).filter(isLive); }
export function liveDates(d) { return (d.dateStrings || []).filter(isLive); }
export function liveById(list, id) { return id ? (Array.isArray(list) ? list : []).find(x => isLive(x) && x.id === id) || null : null; }

// A merge from another computer may delete the record an open dialog edits.
// The edit then goes into a new live record, never into the deleted one, and
// the notice says so. Answers the record the edit goes to: the live one with
// that id, else a new one from `fresh()`, appended to the list.
export function editTarget(list, id, fresh) {
  const rec = liveById(list, id);
  if (rec) return rec;
  const made = fresh();
  list.push(made);
  return made;
}
export const SAVED_ANEW = ' – als neuer Eintrag, denn der bisherige war inzwischen anderswo gelöscht worden';
// The notice of a save: `text`, and what happened when the edited record was gone.
export function savedNotice(text, editedId, rec) {
  return editedId && rec && rec.id !== editedId ? text + SAVED_ANEW : text;
}
export const GONE_ALREADY = 'Bereits entfernt: Der Eintrag war inzwischen anderswo gelöscht worden';
export function liveCats(d) {
  const key = c => (Number.isFinite(c.sortOrder) ? c.sortOrder : Infinity);
  return (d.categories || []).filter(isLive).sort((a, b) => {
    const x = key(a), y = key(b);
    return x === y ? 0 : x < y ? -1 : 1;
  });
}
