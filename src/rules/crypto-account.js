// One master key for every computer of an account: telling another master
// key from a changed password, which metadata the account holds, and what a
// pass keeps back while this computer still seals under a key that no
// metadata of the account holds.
import { isObj } from './base.js';
import { stable, justAfter } from '../transfer/shared.js';

// A sealed value in its object form; the array form [n, c] reads the same.
const sealedText = v => stable(Array.isArray(v) ? { n: v[0], c: v[1] } : v);

// `saltRec` and `wrapRec` change only with a new master key; a new password
// changes `salt` and `wrapPw` alone.
export function sameMasterKey(a, b) {
  return isObj(a) && isObj(b) && a.saltRec === b.saltRec && sealedText(a.wrapRec) === sealedText(b.wrapRec);
}

// A text naming the master key of metadata, whatever its password.
export const keyId = m => (isObj(m) ? stable([m.saltRec, sealedText(m.wrapRec)]) : '');

// Of two stamped metadata {v, t} the one the account ends with: the newer,
// of equal times the greater text, the same on every computer.
export function wins(a, b) {
  if (!b) return true;
  if (a.t !== b.t) return String(a.t) > String(b.t);
  return stable(a.v) > stable(b.v);
}

const isCryptoRow = r => isObj(r) && r.kind === 'setting' && r.id === 'crypto';

// The newest `crypto` row among rows, as {v, t}, or null.
export function cryptoOf(rows) {
  let best = null;
  for (const r of Array.isArray(rows) ? rows : []) {
    if (!isCryptoRow(r) || !isObj(r.body) || !isObj(r.body.v) || typeof r.updatedAt !== 'string') continue;
    const c = { v: r.body.v, t: r.updatedAt };
    if (!best || wins(c, best)) best = c;
  }
  return best;
}

// This computer's metadata with its stamp, or null.
export function localCrypto(settings) {
  if (!isObj(settings) || !isObj(settings.crypto)) return null;
  const st = isObj(settings._st) && isObj(settings._st.crypto) ? settings._st.crypto : null;
  return { v: settings.crypto, t: st && typeof st.t === 'string' ? st.t : '' };
}

// Judges the `crypto` rows of an answer before the merge sees them.
// `wait` is the account's metadata this computer has not taken yet ({v, t}
// or null). Metadata of another master key never reaches the merge: the
// newest of this computer's, the waited-for and the incoming one is the
// account's; when that is not this computer's, it is waited for. A key of
// this computer that never reached the account (`unsent`) is no rival: the
// account had one first, and only this computer holds texts sealed under
// its own, so only it seals anew.
// Answers {rows, wait}: the rows for the merge and the new wait.
export function judgeCrypto(settings, wait, rows, unsent = false) {
  const inc = cryptoOf(rows);
  const mine = localCrypto(settings);
  if (!inc || !mine) return { rows, wait };
  const others = rows.filter(r => !isCryptoRow(r));
  if (sameMasterKey(inc.v, mine.v)) {
    // A new password of this computer's key: the merge takes the newer.
    const row = rows.find(r => isCryptoRow(r) && r.updatedAt === inc.t && isObj(r.body) && stable(r.body.v) === stable(inc.v));
    return { rows: others.concat([row]), wait: wait && wins(inc, wait) ? null : wait };
  }
  const rival = wait || (unsent ? null : mine);
  return { rows: others, wait: !rival || wins(inc, rival) ? inc : wait };
}

// Takes the account's metadata with the account's stamp: it goes out again
// as the same version, never as a newer one.
export function takeCrypto(settings, c) {
  settings.crypto = JSON.parse(JSON.stringify(c.v));
  if (!isObj(settings._st)) settings._st = {};
  settings._st.crypto = { v: JSON.stringify(c.v), t: c.t };
}

// A snippet row that carries a sealed text.
function sealedRow(r) {
  return isObj(r) && r.kind === 'snippet' && !r.deleted && isObj(r.body) && r.body.enc != null;
}

// While this computer waits for the account's master key, its metadata and
// its sealed texts stay home: sealed under a key that no metadata of the
// account holds, they would open nowhere else. Answers {send, held}, held
// naming the snippets kept back.
export function holdBack(rows) {
  const send = [];
  const held = [];
  for (const r of rows) {
    if (isCryptoRow(r)) continue;
    if (sealedRow(r)) held.push({ kind: 'snippet', id: r.id });
    else send.push(r);
  }
  return { send, held };
}

// The sealed texts of this computer's document: live snippets, "Geheim"
// ones included, that carry a sealed value.
export function sealedSnippets(d) {
  return (isObj(d) && Array.isArray(d.snippets) ? d.snippets : [])
    .filter(s => isObj(s) && !s.deletedAt && !s.draft && s.enc != null);
}

// How many of the texts it sealed anew a computer remembers.
export const RESEALED_MAX = 2000;

// Notes texts sealed anew ({from, to} sealed values, old ones first): a
// text sealed anew twice maps its first value to the last one too.
export function noteResealed(list, pairs, max = RESEALED_MAX) {
  const out = (Array.isArray(list) ? list : []).filter(p => isObj(p)).map(p => ({ ...p }));
  for (const { from, to } of pairs) {
    const was = sealedText(from);
    for (const p of out) if (sealedText(p.to) === was) p.to = to;
    out.push({ from, to });
  }
  return out.length > max ? out.slice(out.length - max) : out;
}

// Notes texts sealed anew under another master key: a value sealed anew
// earlier under the key given up now would no longer open here, so only
// the values that lead to the new key stay.
export function noteNewKey(list, pairs, max = RESEALED_MAX) {
  const to = new Set(pairs.map(p => sealedText(p.to)));
  return noteResealed(list, pairs, max).filter(p => to.has(sealedText(p.to)));
}

// An edit made elsewhere before this computer sealed a text anew still
// carries the old sealed value; it keeps the edit and takes the new value,
// stamped just after the edit so that it goes out as its next version.
// Answers the snippets changed, as {kind, id}.
export function sealAgain(d, resealed, stamp) {
  const to = new Map();
  for (const p of Array.isArray(resealed) ? resealed : []) if (isObj(p)) to.set(sealedText(p.from), p.to);
  const out = [];
  if (!to.size || !isObj(d) || !Array.isArray(d.snippets)) return out;
  for (const s of d.snippets) {
    if (!isObj(s) || s.deletedAt || s.draft || s.enc == null) continue;
    const enc = to.get(sealedText(s.enc));
    if (!enc) continue;
    s.enc = JSON.parse(JSON.stringify(enc));
    s.updatedAt = justAfter(s.updatedAt, stamp);
    if (!s.localOnly) out.push({ kind: 'snippet', id: s.id });
  }
  return out;
}

// Deleted snippets that still carry a sealed value (a join's deletion keeps
// the whole record): a merge may bring one back.
export function deletedSealed(d) {
  return (isObj(d) && Array.isArray(d.snippets) ? d.snippets : [])
    .filter(s => isObj(s) && s.deletedAt && s.enc != null);
}
