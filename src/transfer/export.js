// The export file: building it from a document and reading one back.
import { SETTINGS_KEYS, FORMAT, SCHEMA } from './frame.js';
import { clone, live, hkModule } from './shared.js';
import { isObj, wellFormed } from '../values.js';

export const NOT_VALID = 'Die Datei ist keine gültige VELQUOR-Sicherung.';
export const NOT_VELQUOR = 'Die Datei ist keine VELQUOR-Sicherung.';
export const TOO_NEW = 'Die Sicherung stammt von einer neueren VELQUOR-Version. Bitte VELQUOR aktualisieren.';

// How deep a file may nest: the backend's json_depth_limit. Every record and
// setting of a file within it can be sent to the account and read back by
// every other computer, whose requests and answers have room for the
// envelope around it.
export const IMPORT_DEPTH = 128;
export const TOO_DEEP = `Die Datei ist zu tief verschachtelt (mehr als ${IMPORT_DEPTH} Ebenen).`;

// Whether the JSON text opens more arrays and objects inside each other than
// `limit`; counted in one pass, before anything is built from it.
export function nestsDeeper(text, limit) {
  let depth = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 92) i++;
      else if (c === 34) inString = false;
    } else if (c === 34) inString = true;
    else if (c === 91 || c === 123) {
      if (++depth > limit) return true;
    } else if ((c === 93 || c === 125) && depth > 0) depth--;
  }
  return false;
}

const LISTS = ['categories', 'snippets', 'dateStrings', 'hotkeys'];

export function exportData(data, opts, nowIso) {
  const mods = new Set((opts && opts.modules) || []);
  const out = {};
  if (mods.has('text')) {
    out.categories = clone(live(data.categories));
    out.snippets = clone(live(data.snippets));
  }
  if (mods.has('date')) out.dateStrings = clone(live(data.dateStrings));
  out.hotkeys = clone(live(data.hotkeys).filter(h => mods.has(hkModule(h))));
  if (opts && opts.settings) {
    const s = {};
    const from = isObj(data.settings) ? data.settings : {};
    for (const k of SETTINGS_KEYS) if (from[k] !== undefined && from[k] !== null) s[k] = clone(from[k]);
    out.settings = s;
  }
  return { app: 'velquor', format: FORMAT, schemaVersion: SCHEMA, exportedAt: nowIso, data: out };
}

const present = v => v !== undefined && v !== null && v !== '';
const has = (o, k) => Object.prototype.hasOwnProperty.call(o, k);

// A bare copy of data.json, as the automatic backups hold it.
function bareDocument(o) {
  if (o.app === 'velquor' && has(o, 'data')) return false;
  return present(o.schemaVersion) && ['snippets', 'hotkeys', 'dateStrings'].some(k => has(o, k));
}

export function parseImport(text) {
  if (nestsDeeper(text, IMPORT_DEPTH)) return { error: TOO_DEEP };
  let o;
  try { o = JSON.parse(text); } catch { return { error: NOT_VALID }; }
  // A surrogate reaches the text only as an escape; without one, nothing to mend.
  if (/\\u[dD][89a-fA-F]/.test(text)) o = wellFormed(o);
  if (!isObj(o)) return { error: NOT_VALID };
  if (bareDocument(o)) o = { app: 'velquor', format: 1, schemaVersion: o.schemaVersion, exportedAt: o.updatedAt, data: o };
  if (o.app !== 'velquor' || !isObj(o.data)) return { error: NOT_VELQUOR };
  const schema = present(o.schemaVersion) ? Number(o.schemaVersion) : 0;
  const format = present(o.format) ? Number(o.format) : 1;
  if (schema > SCHEMA || format > FORMAT) return { error: TOO_NEW };
  const data = {};
  for (const k of LISTS) {
    const list = o.data[k];
    data[k] = Array.isArray(list) ? list.filter(e => isObj(e) && typeof e.id === 'string' && e.id !== '') : [];
  }
  data.settings = isObj(o.data.settings) ? o.data.settings : null;
  return { file: { exportedAt: typeof o.exportedAt === 'string' ? o.exportedAt : '', data } };
}
