// The world around the three computers: a seeded clock and id source, the
// service that keeps every row it was sent, and a stand-in for the key
// commands of the backend, one key session per computer.

export function prng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The page's clock moves a second at every reading, so that no two edits
// share a time; its ids come from the seed. Answers the function that puts
// the real ones back.
export function fakeClock(rnd) {
  const RealDate = Date;
  let clock = RealDate.parse('2026-01-01T00:00:00.000Z');
  class FakeDate extends RealDate {
    constructor(...a) { if (a.length) super(...a); else super((clock += 1000)); }
    static now() { return (clock += 1000); }
  }
  const realRandom = globalThis.crypto.getRandomValues;
  globalThis.Date = FakeDate;
  Object.defineProperty(globalThis.crypto, 'getRandomValues', {
    value: b => { for (let i = 0; i < b.length; i++) b[i] = Math.floor(rnd() * 256); return b; }, configurable: true, writable: true,
  });
  return () => {
    globalThis.Date = RealDate;
    Object.defineProperty(globalThis.crypto, 'getRandomValues', { value: realRandom, configurable: true, writable: true });
  };
}

// Sealed values name the master key they were sealed with; metadata names
// its key in `saltRec` and `wrapRec` (they change only with a new key) and
// the password in `wrapPw`.
const b64 = s => Buffer.from(s, 'utf8').toString('base64');
const unb64 = s => Buffer.from(String(s), 'base64').toString('utf8');
export function sealWith(key, text, n = 0) { return { n: b64('nonce' + n), c: b64(JSON.stringify({ k: key, t: text })) }; }
function sealed(enc) {
  try { const v = JSON.parse(unb64(enc && enc.c)); return v && typeof v.t === 'string' ? v : null; } catch { return null; }
}
export const openText = enc => { const v = sealed(enc); return v ? v.t : '\u0000unreadable'; };
export const keyOfSealed = enc => { const v = sealed(enc); return v ? v.k : null; };
export const keyOfMeta = m => (m && typeof m.saltRec === 'string' ? m.saltRec.slice(1) : null);
const meta = (key, pw, n) => ({ v: 1, iter: 1000, salt: 's' + n, saltRec: 'r' + key, wrapPw: 'w' + key + '|' + pw, wrapRec: 'x' + key });
const pwOk = (m, pw) => !!m && m.wrapPw === 'w' + keyOfMeta(m) + '|' + pw;

// The backend's own texts.
export const WRONG_PW = 'Falsches Master-Passwort';
const WRONG_KEY = 'Falsches Passwort oder beschädigte Daten';
const LOCKED = 'Gesperrt: bitte das Master-Passwort eingeben';

export function keyCommands() {
  let n = 0;
  const sessions = new Map();   // computer → the key the session holds
  const remembered = new Map(); // computer → the key remembered on it (key.bin)
  return function call(pc, name, args) {
    // Like the backend: a locked session falls back to the remembered key.
    const open = sessions.get(pc) || remembered.get(pc) || null;
    const keep = (key, remember) => { sessions.set(pc, key); if (remember) remembered.set(pc, key); };
    switch (name) {
      case 'crypto_setup': {
        const key = 'K' + ++n + pc;
        keep(key, args.remember);
        return { crypto: meta(key, args.password, ++n), recovery: 'REC-' + key };
      }
      case 'crypto_unlock':
        if (!pwOk(args.crypto, args.password)) throw WRONG_PW;
        keep(keyOfMeta(args.crypto), args.remember);
        return null;
      case 'crypto_change_password':
        if (!pwOk(args.crypto, args.oldPassword)) throw WRONG_PW;
        return meta(keyOfMeta(args.crypto), args.newPassword, ++n);
      case 'crypto_encrypt':
        if (!open) throw LOCKED;
        return sealWith(open, String(args.text), ++n);
      case 'crypto_decrypt':
        if (!open) throw LOCKED;
        if (keyOfSealed(args.enc) !== open) throw WRONG_KEY;
        return openText(args.enc);
      case 'crypto_status': return { unlocked: !!open, remembered: remembered.has(pc) };
      case 'crypto_lock':
        sessions.delete(pc);
        if (args && args.forget) remembered.delete(pc);
        return null;
      case 'crypto_remember':
        if (!open) throw LOCKED;
        remembered.set(pc, open);
        return null;
      default: return undefined;
    }
  };
}
