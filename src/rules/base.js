// Small pure helpers that every rule and the frame share.

export function isObj(v) { return v !== null && typeof v === 'object' && !Array.isArray(v); }
export function isColor(c) { return typeof c === 'string' && /^#[0-9a-fA-F]{6}$/.test(c); }
export function errText(e) {
  if (typeof e === 'string') return e;
  if (e && typeof e.message === 'string') return e.message;
  return String(e);
}
// Lengths the backend limits are counted in code points, as it counts them.
export function cpLen(s) { return Array.from(String(s == null ? '' : s)).length; }
export function cpSlice(s, n) { return Array.from(String(s == null ? '' : s)).slice(0, n).join(''); }

export function isLive(r) { return isObj(r) && !r.deletedAt; }
export function liveSnippets(d) { return (d.snippets || []).filter(isLive); }
export function liveKeys(d) { return (d.hotkeys || []).filter(isLive); }
export function liveDates(d) { return (d.dateStrings || []).filter(isLive); }
export function liveCats(d) {
  const key = c => (Number.isFinite(c.sortOrder) ? c.sortOrder : Infinity);
  return (d.categories || []).filter(isLive).sort((a, b) => {
    const x = key(a), y = key(b);
    return x === y ? 0 : x < y ? -1 : 1;
  });
}

// A lone UTF-16 surrogate has no UTF-8 form, and the backend refuses every
// document that holds one. Text from outside (a file, another computer)
// gets U+FFFD in its place, as the backend does with broken UTF-8; keys too.
export function wellFormed(v) {
  if (typeof v === 'string') return v.toWellFormed();
  if (Array.isArray(v)) return v.map(wellFormed);
  if (isObj(v)) return Object.fromEntries(Object.entries(v).map(([k, x]) => [wellFormed(k), wellFormed(x)]));
  return v;
}
