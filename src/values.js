// Helpers on plain values that the rules and Transfer share; below both,
// so that neither leans on the other for them. It imports nothing.

export function isObj(v) { return v !== null && typeof v === 'object' && !Array.isArray(v); }

// A lone UTF-16 surrogate has no UTF-8 form, and the backend refuses every
// document that holds one. Text from outside (a file, another computer)
// gets U+FFFD in its place, as the backend does with broken UTF-8; keys too.
export function wellFormed(v) {
  if (typeof v === 'string') return v.toWellFormed();
  if (Array.isArray(v)) return v.map(wellFormed);
  if (isObj(v)) return Object.fromEntries(Object.entries(v).map(([k, x]) => [wellFormed(k), wellFormed(x)]));
  return v;
}
