// Loading the document and saving it: the page's only writer.
import { Transfer } from '../transfer.js';
import { isObj, errText } from '../rules/base.js';
import { emptyData, usableDoc, ensurePc as ensurePcIn, dropDrafts, NOT_A_DOCUMENT, UNKNOWN_SCHEMA } from '../rules/model.js';
import { state } from './state.js';
import { io } from './io.js';
import { now, uuid } from './time.js';
import { afterLoad, hook } from './register.js';
import { toast } from './toast.js';

let saveChain = Promise.resolve();

export function ensurePc() { return ensurePcIn(state.data, state.pcNameDefault, uuid); }

// Reads defaults and the stored document. Answers {defaults, pcName, doc, fresh}
// or, when the stored document cannot be used, {defaults, pcName, error}.
export async function loadStored(env, theme) {
  let defs = {};
  try {
    const d = await env.fetchDefaults();
    if (isObj(d)) defs = d;
  } catch { /* the seeds then do nothing */ }
  let pcName = '';
  if (env.bridge) {
    try {
      const n = await env.call('computer_name', {});
      if (typeof n === 'string') pcName = n;
    } catch { /* a nameless PC is called "Dieser PC" */ }
  }
  const base = { defaults: defs, pcName };
  let text;
  try {
    text = env.bridge ? await env.call('load_data', {}) : env.localGet('vq-data');
  } catch (e) {
    return { ...base, error: errText(e) };
  }
  if (text == null) text = '';
  if (typeof text !== 'string') return { ...base, error: NOT_A_DOCUMENT };
  const fresh = text === '';
  let doc;
  if (fresh) {
    doc = emptyData(theme, now());
  } else {
    try { doc = JSON.parse(text); } catch (e) { return { ...base, error: errText(e) }; }
    if (!usableDoc(doc)) return { ...base, error: NOT_A_DOCUMENT };
    if (doc.schemaVersion !== 1) return { ...base, error: UNKNOWN_SCHEMA };
  }
  if (doc.dateStrings == null) doc.dateStrings = [];
  // A snippet that was never saved is not kept across a start.
  dropDrafts(doc);
  if (fresh) {
    let chosen = '';
    if (env.bridge) {
      try { chosen = await env.call('install_theme', {}); } catch { chosen = ''; }
    }
    if (!['system', 'dark', 'light'].includes(chosen)) {
      const t = isObj(defs.settings) ? defs.settings.theme : '';
      chosen = ['system', 'dark', 'light'].includes(t) ? t : 'system';
    }
    doc.settings.theme = chosen;
  }
  return { ...base, doc, fresh };
}

// Loads the document into the page. A document that cannot be read puts the
// page into the not-loaded state for this run: it works on an empty document
// and never writes, so the stored file stays as it is.
export async function loadDocument() {
  const r = await loadStored(io, state.themePref);
  state.defaults = r.defaults;
  state.pcNameDefault = r.pcName;
  if (r.error !== undefined) {
    state.docLoaded = false;
    state.loadError = r.error;
    state.data = emptyData(state.themePref, now());
    io.notify('Daten konnten nicht geladen werden: ' + r.error);
    return r;
  }
  state.data = r.doc;
  state.docLoaded = true;
  state.loadError = '';
  ensurePc();
  for (const step of afterLoad) step();
  if (r.fresh) saveData();
  return r;
}

// Stores the whole document. Writes run one after another in call order, and
// each carries the document as it was at its call.
export function saveData(fromSync = false) {
  if (refuseUnloaded()) return Promise.resolve();
  const data = state.data;
  data.updatedAt = now();
  hook('beforeSave');
  ensurePc();
  Transfer.stampSettings(data.settings, data.updatedAt);
  const text = JSON.stringify(data);
  if (!io.bridge) {
    io.localSet('vq-data', text);
    return Promise.resolve();
  }
  if (!fromSync) hook('scheduleSync', 3000);
  saveChain = saveChain
    .then(() => io.call('save_data', { json: text }))
    .then(() => undefined, e => { io.notify('Speichern fehlgeschlagen: ' + errText(e)); });
  return saveChain;
}

// A document that could not be loaded is never written over, nor is
// anything that belongs with it (key.bin, a backup before an import): the
// refusal names the load's reason. Answers whether it refused.
export function refuseUnloaded() {
  if (state.docLoaded) return false;
  io.notify('Speichern fehlgeschlagen: ' + state.loadError);
  return true;
}

// A caller's own notice that its change is kept ("Gespeichert", "Gelöscht",
// …), shown after its saveData. A refused save has already said so, and that
// refusal stays what the user sees.
export function toastSaved(text, undo = false) {
  if (state.docLoaded) toast(text, undo);
}

// Settles when every write asked for so far has finished.
export function allSaved() { return saveChain; }
