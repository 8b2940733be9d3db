// Window shortcuts: switching to a window, keep-on-top and file extensions.
// Their working copy, the approval of program starts on this computer, the
// checks of saving, and the texts of their table rows. Time and ids come
// from the caller.
import { isObj, isColor, cpSlice, editTarget } from './base.js';
import { setLocalOnly, setPc } from './model.js';
import { hkTaken, hkName } from './shortcuts.js';
import { keysLabel } from './hotkeys.js';
import { newTarget, completeRule, ruleSet, countingRules, targetText, isStoreApp, parsePick } from './windows.js';

export const WHEN_ACTIVE = [
  ['next', 'Zum nächsten Fenster wechseln', 'schaltet durch'],
  ['back', 'Zum vorherigen Fenster zurückspringen', 'springt zurück'],
  ['none', 'Nichts tun', 'bleibt'],
];
export const FUNCS = [
  ['auto', 'Automatisch (Fenster, bei nur einem Fenster Tabs)'], ['window', 'Fenster wechseln'], ['tab', 'Tabs wechseln'],
];
export const TAB_KEYS = [['next', 'Strg + Tab (nächster Tab)'], ['pgdn', 'Strg + Bild ↓ (nächster Tab)']];

export const W_SIMPLE = {
  wtop: {
    name: 'Fenster im Vordergrund halten',
    title: 'Fenster im Vordergrund bearbeiten',
    row: 'Heftet das aktive Fenster im Vordergrund an oder löst es wieder',
    under: 'Derselbe Shortcut hebt es wieder auf',
    behaviour: 'Mehrere Fenster möglich, oben liegt das zuletzt aktive',
    help: 'Heftet das aktive Fenster im Vordergrund an. Derselbe Shortcut löst die Anheftung wieder. Mehrere Fenster können angeheftet sein, oben liegt das zuletzt aktive.',
  },
  wext: {
    name: 'Dateiendungen ein-/ausblenden',
    title: 'Dateiendungen bearbeiten',
    row: 'Blendet die Dateiendungen (z. B. .txt) im Explorer ein oder aus',
    under: 'Wirkt nur im Explorer, sonst kommt die Taste normal an',
    behaviour: 'Gilt für alle Explorer-Fenster',
    help: 'Blendet im Explorer die Dateiendungen (z. B. .txt) ein oder aus. Die Taste wirkt nur in Explorer-Fenstern, in allen anderen Programmen kommt sie ganz normal an.',
  },
};

export const FRAME_COLOR = '#1FF3CD';
export const W_NAME_MAX = 40;

const str = v => (typeof v === 'string' ? v : '');
const label = (list, v) => (list.find(x => x[0] === v) || [])[1] || '';

export function isSimple(action) { return action === 'wtop' || action === 'wext'; }
// The function of the second combination: the other one.
export function otherFn(prefer) { return prefer === 'tab' ? 'window' : 'tab'; }
export function fnLabel(fn) { return label(FUNCS, fn); }

// A stored window shortcut completed with the defaults.
export function wcfg(h) {
  const r = isObj(h) ? h : {};
  return {
    name: str(r.name),
    prefer: r.prefer === 'tab' || r.prefer === 'auto' ? r.prefer : 'window',
    keys2: str(r.keys2),
    tabKey: r.tabKey === 'pgdn' ? 'pgdn' : 'next',
    target: { ...newTarget(), ...(isObj(r.target) ? r.target : {}) },
    launch: { on: false, path: '', args: '', ...(isObj(r.launch) ? r.launch : {}) },
    frame: r.frame !== false,
    frameColor: isColor(r.frameColor) ? r.frameColor : FRAME_COLOR,
    whenActive: WHEN_ACTIVE.some(w => w[0] === r.whenActive) ? r.whenActive : 'next',
    exclude: (Array.isArray(r.exclude) ? r.exclude : []).map(completeRule),
  };
}

// What the engine's program-start approval is bound to.
export function launchSig(h) {
  const t = isObj(h) && isObj(h.target) ? h.target : {};
  const l = isObj(h) && isObj(h.launch) ? h.launch : {};
  return str(l.path) + '\n' + str(l.args) + '\n' + (t.useExe === true ? str(t.exe) : '');
}
export function launchOn(h) { return isObj(h) && isObj(h.launch) && h.launch.on === true; }
export function launchApproved(settings, h) {
  if (!launchOn(h)) return true;
  const ok = isObj(settings) && isObj(settings.launchOk) ? settings.launchOk : {};
  return typeof ok[h.id] === 'string' && ok[h.id] === launchSig(h);
}
export function approveLaunch(settings, h) {
  settings.launchOk = { ...(isObj(settings.launchOk) ? settings.launchOk : {}), [h.id]: launchSig(h) };
}

// The dialog's working copy of a shortcut, or of a new switch.
export function wDraftOf(h, settings) {
  const r = isObj(h) ? h : null;
  const action = r && r.action ? r.action : 'wswitch';
  return {
    id: r ? r.id : null, type: isSimple(action) ? 'top' : 'switch', action, keys: r ? str(r.keys) : '',
    localOnly: !!(r && r.localOnly), pcId: r && r.pcId ? r.pcId : '',
    unconfirmed: !!r && action === 'wswitch' && !launchApproved(settings, r),
    ...wcfg(r),
  };
}

export function regexOk(text) {
  try { new RegExp(text); return true; } catch { return false; }
}

// The first counting rule in regex mode whose title does not compile as it
// will be stored: trimmed.
function badRegex(rules) {
  const bad = rules.find(r => ruleSet(r) && r.titleMode === 'regex' && str(r.title).trim() && !regexOk(str(r.title).trim()));
  return bad ? 'Ungültiger Regex: ' + str(bad.title).trim() : '';
}

// Checks of saving a keep-on-top or file-extension shortcut.
export function wTopCheck(doc, draft, nowIso) {
  if (!draft.keys) return { error: 'Bitte einen Shortcut festlegen' };
  const taken = hkTaken(doc, draft.keys, draft.id, draft.pcId);
  if (taken) return { error: 'Bereits vergeben: ' + hkName(taken) };
  const bad = badRegex(draft.exclude);
  if (bad) return { error: bad };
  const values = draft.action === 'wtop' ? { frame: !!draft.frame, frameColor: draft.frameColor } : {};
  Object.assign(values, {
    keys: draft.keys, name: cpSlice(str(draft.name).trim(), W_NAME_MAX), exclude: countingRules(draft.exclude, true), updatedAt: nowIso,
  });
  return { values };
}

// Checks of saving a window switch, in their order. The target's fields are
// trimmed in the working copy first.
export function wCheck(doc, draft, nowIso) {
  const t = draft.target;
  t.exe = str(t.exe).trim();
  t.cls = str(t.cls).trim();
  t.title = str(t.title).trim();
  if (!draft.keys) return { error: 'Bitte einen Shortcut festlegen' };
  let taken = hkTaken(doc, draft.keys, draft.id, draft.pcId);
  if (taken) return { error: 'Bereits vergeben: ' + hkName(taken) };
  if (draft.keys2) {
    if (draft.keys2.toLowerCase() === draft.keys.toLowerCase()) return { error: 'Haupt- und Zusatz-Shortcut sind gleich' };
    taken = hkTaken(doc, draft.keys2, draft.id, draft.pcId);
    if (taken) return { error: 'Bereits vergeben: ' + hkName(taken) };
  }
  const used = { exe: t.useExe ? t.exe : '', cls: t.useCls ? t.cls : '', title: t.title, titleMode: t.titleMode };
  if (!ruleSet(used)) return { error: 'Bitte mindestens ein Merkmal des Fensters festlegen' };
  const bad = badRegex([used, ...draft.exclude]);
  if (bad) return { error: bad };
  const l = draft.launch;
  if (l.on && !str(l.path).trim() && !(t.useExe && t.exe)) return { error: 'Zum Starten fehlt der Programmpfad' };
  return {
    values: {
      action: 'wswitch', keys: draft.keys, keys2: draft.keys2 || '', prefer: draft.prefer, tabKey: draft.tabKey,
      name: cpSlice(str(draft.name).trim(), W_NAME_MAX),
      target: { exe: t.exe, cls: t.cls, title: t.title, titleMode: t.titleMode || 'any', useExe: !!t.useExe, useCls: !!t.useCls },
      launch: { on: !!l.on, path: str(l.path).trim(), args: str(l.args).trim() },
      whenActive: draft.whenActive, exclude: countingRules(draft.exclude, true), updatedAt: nowIso,
    },
  };
}

// Stores checked values into the edited shortcut or as a new one; saving a
// switch in the dialog approves its program start here. Answers the record.
export function wStore(doc, draft, values, newId) {
  const rec = editTarget(doc.hotkeys, draft.id, () => ({ id: newId(), module: 'win', enabled: true, deletedAt: null }));
  Object.assign(rec, values);
  setLocalOnly(rec, 'hotkey', !!draft.localOnly, doc);
  setPc(rec, draft.pcId);
  if (rec.action === 'wswitch' && launchOn(rec)) approveLaunch(doc.settings, rec);
  return rec;
}

// The engine ends its answer with a line break that belongs to no field; it
// goes before unescaping, so that an escaped line feed in a title stays.
export function pickAnswer(text) { return parsePick(str(text).replace(/\r?\n$/, '')); }
// For an answer parsed with its line break still on.
export function cleanPick(pick) {
  const out = {};
  for (const [k, v] of Object.entries(pick)) out[k] = str(v).replace(/\r?\n$/, '');
  return out;
}

// A picked window becomes the switch's target.
export function pickIntoTarget(draft, pick) {
  const t = draft.target;
  t.exe = pick.exe;
  t.cls = pick.cls;
  t.title = pick.title;
  t.useExe = !!pick.exe;
  if (!str(draft.launch.path)) draft.launch.path = pick.path;
  if (isStoreApp(pick.exe)) t.titleMode = 'contains';
  if (!str(draft.name)) draft.name = pick.exe.replace(/\.exe$/i, '');
}

// The hint under the target, or ''.
export function wHint(draft) {
  const t = draft.target;
  if (isStoreApp(t.exe) && t.useExe && t.titleMode === 'any') {
    return 'Store-App: alle Store-Apps laufen unter ApplicationFrameHost.exe. Bitte zusätzlich den Titel verwenden.';
  }
  if (t.titleMode === 'equals') return 'Der Titel von Browsern ändert sich mit dem Tab. „enthält“ mit einem festen Teil ist meist besser.';
  return '';
}

const EXAMPLE = ' Beispiel Explorer: F8 wechselt das Fenster, Umschalt + F8 den Tab.';
export function keys2Help(draft) {
  const other = fnLabel(otherFn(draft.prefer));
  return (draft.keys2 ? 'Löst aus: ' + other + '.' : 'Belegt die andere Funktion (' + other + ').') + EXAMPLE;
}

// ---- table rows -------------------------------------------------------------

function exclCount(h) {
  const n = (Array.isArray(h.exclude) ? h.exclude : []).filter(ruleSet).length;
  return n ? ' · ' + n + (n === 1 ? ' Ausnahme' : ' Ausnahmen') : '';
}

// Name and the line under it.
export function wRowTitle(h) {
  if (isSimple(h.action)) return [str(h.name) || W_SIMPLE[h.action].name, W_SIMPLE[h.action].row];
  const t = isObj(h.target) ? h.target : {};
  return [str(h.name) || str(t.exe) || 'Fenster', targetText(t)];
}

// The line under the key box.
export function wKeysSub(h) {
  if (isSimple(h.action)) return W_SIMPLE[h.action].under;
  const c = wcfg(h);
  let s = fnLabel(c.prefer);
  if (c.keys2) s += ' · ' + keysLabel(c.keys2) + ': ' + fnLabel(otherFn(c.prefer));
  return s;
}

// The behaviour column as parts; `strong` marks the waiting start.
export function wBehaviour(h, settings) {
  if (isSimple(h.action)) return [{ text: W_SIMPLE[h.action].behaviour + exclCount(h) }];
  const parts = [];
  if (launchOn(h)) {
    if (launchApproved(settings, h)) parts.push({ text: 'Startet, falls nötig · ' });
    else parts.push({ text: 'Start wartet auf deine Bestätigung', strong: true }, { text: ' · ' });
  }
  const when = WHEN_ACTIVE.find(w => w[0] === h.whenActive);
  parts.push({ text: 'Fenster: ' + (when ? when[2] : 'schaltet durch') + exclCount(h) });
  return parts;
}
