// The page "Automation (Beta)": the list of flows, the recorder's keys, and
// the editor's saving, removing, closing and controls.
import { isObj, editTarget, savedNotice, markDeleted, GONE_ALREADY } from '../rules/base.js';
import { keysLabel } from '../rules/hotkeys.js';
import { hkTaken, hkName } from '../rules/shortcuts.js';
import { groupRows, stepMove } from '../rules/order.js';
import {
  autoSteps, autoWhere, draftSnapshot, addStep, deleteStep, setOff, setPerState, addState, deleteState, showState, aSyncAll, aTargets,
} from '../rules/automation.js';
import { aBuild, autoApproved, approveAuto, RECORDER_DEFAULT } from '../rules/automation-build.js';
import { setLocalOnly, setPc } from '../rules/model.js';
import { esc, ic, hdr, $id } from '../frame/markup.js';
import { pcDot, pcCls } from '../frame/pc.js';
import { captureKeys, capturing } from '../frame/capture.js';
import { isCtrl } from '../frame/keys.js';
import { state } from '../frame/state.js';
import { saveData, toastSaved } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { now, uuid } from '../frame/time.js';
import { dragAttrs } from './order.js';
import { switchCell, delCell, hotkeyById } from './shortcut-rows.js';
import {
  ed, env, aOpen, aClose, aRender, aChanged, aFlowField, aField, aPosMode, aAnchor, aKind,
} from './automation-draft.js';
import {
  aRec, aTest, dbgStart, dbgStop, aPick, aPickTarget, aCaptureSend, recCaptureKey, releaseHeld, engineActions,
} from './automation-engine.js';
import { tabLabel } from './automation-view.js';

export { aOpen, aClose };

const HINT = 'Ein Ablauf spielt auf Tastendruck eine Folge von Schritten ab: Mausklicks, Tasten, Wartezeiten, Text, Mausrad, Ziehen und Programmstarts – überall oder nur in einem Programm. ' +
  'Mit mehreren Zuständen führt jeder Tastendruck den nächsten Zustand aus, nach dem letzten wieder den ersten. ' +
  'Esc hält einen laufenden Ablauf an. Mit „Aufzeichnen“ im Editor nimmst du Klicks und Tasten als Schritte auf; die Tasten unten starten, pausieren und beenden die Aufnahme.';
const REC_KEYS = [['startKeys', 'Start'], ['pauseKeys', 'Pause'], ['stopKeys', 'Stopp']];

function recorder() {
  const s = state.data.settings;
  if (!isObj(s.recorder)) s.recorder = { ...RECORDER_DEFAULT };
  return s.recorder;
}

function recorderKeys() {
  const rec = recorder();
  return '<div class="a-reckeys"><span class="fld-l">Aufnahme-Tasten</span>' + REC_KEYS.map(([k, label]) =>
    `<label class="a-reckey">${esc(label)} <button type="button" id="a-rec-${k.replace('Keys', '')}" class="keybox${rec[k] ? '' : ' unset'}" data-reckey="${k}"` +
    ` data-tip="Klicken und Tasten drücken">${esc(keysLabel(rec[k]))}</button></label>`).join('') + '</div>';
}

function flowRow(h) {
  const cls = pcCls(h);
  const waiting = autoApproved(state.data.settings, h) ? '' : '<span class="a-wait">Wartet auf deine Bestätigung</span> · ';
  return `<tr class="hk-row${cls ? ' ' + cls : ''}" data-rowedit="${esc(h.id)}" ${dragAttrs('auto', h.id)}>` +
    `<td><div class="hk-act">${pcDot(h)}<span class="hk-aico">${ic('auto')}</span><div class="hk-name">` +
    `<div class="cut">${esc(h.name || 'Ablauf')}</div><div class="sub">${esc(autoSteps(h))}</div></div></div></td>` +
    `<td><button type="button" class="keybox${h.keys ? '' : ' unset'}" data-aedit="${esc(h.id)}" data-tip="Zum Bearbeiten klicken">${esc(keysLabel(h.keys))}</button></td>` +
    `<td class="hk-res">${waiting}${esc(autoWhere(h))}</td><td>${switchCell(h)}</td><td class="hk-del">${delCell(h)}</td></tr>`;
}

export function viewAuto() {
  const add = `<button type="button" id="a-add" class="btn primary" data-tip="Neuen Ablauf anlegen" data-sc="Strg + N">${ic('plus')}Hinzufügen</button>`;
  const rows = groupRows(state.data, 'auto');
  const table = rows.length
    ? '<table class="hk-table a-table"><thead><tr><th>Ablauf</th><th>Shortcut</th><th>Gilt in</th><th>Aktiv</th><th></th></tr></thead>' +
      `<tbody>${rows.map(flowRow).join('')}</tbody></table><p class="hk-note">Klicke auf eine Zeile, um sie zu bearbeiten.</p>`
    : '<p class="hk-empty">Noch kein Ablauf. Mit „Hinzufügen“ legst du den ersten an.</p>';
  return hdr('Automation (Beta)', add, 'auto', esc(HINT)) + `<div class="scroll">${recorderKeys()}${table}</div>`;
}

// ---- saving, removing, closing --------------------------------------------------

export function aSave() {
  const d = ed.aDraft;
  if (!d || d.dbg) return;
  const r = aBuild(state.data, d, env(), now());
  if (r.error) { toast(r.error); return; }
  const rec = editTarget(state.data.hotkeys, d.id, () => ({ id: uuid(), enabled: true, deletedAt: null }));
  Object.assign(rec, r.flow);
  setLocalOnly(rec, 'hotkey', !!d.localOnly, state.data);
  setPc(rec, d.pcId);
  approveAuto(state.data.settings, rec);
  saveData();
  aClose();
  render();
  toastSaved(savedNotice('Ablauf gespeichert', d.id, rec));
}

export function aRemove() {
  const d = ed.aDraft;
  if (!d || !d.id || d.dbg) return;
  const rec = hotkeyById(d.id);
  if (rec) {
    markDeleted(rec, now());
    saveData();
  }
  aClose();
  render();
  toastSaved(rec ? 'Ablauf entfernt' : GONE_ALREADY);
}

// Answers held for the debugging are settled as the editor closes: each says
// what became of it.
function closeNow() {
  aClose();
  const notices = releaseHeld();
  if (notices.length) toast(notices.join(' '));
}

// The warning holds for the draft as it was when given: any change after it
// (typed, picked, recorded or from the debugger) asks again.
export function aRequestClose() {
  const d = ed.aDraft;
  if (!d) return;
  if (!aChanged() || d.warned === draftSnapshot(d)) { closeNow(); return; }
  d.warned = draftSnapshot(d);
  toast('Es gibt ungespeicherte Änderungen. Mit Strg + S speichern, oder Esc bzw. „Abbrechen“ noch einmal drücken zum Verwerfen.');
}

function editorKeys(e) {
  if (e.defaultPrevented || capturing()) return;
  if (e.key === 'Escape') { e.preventDefault(); aRequestClose(); }
  else if (isCtrl(e) && (e.key || '').toLowerCase() === 's') { e.preventDefault(); aSave(); }
}

// The flow's key combination; taken keys are refused with the draft's target.
function captureFlowKeys(btn) {
  if (!ed.aDraft || ed.aDraft.dbg) return;
  captureKeys(btn, keys => {
    const d = ed.aDraft;
    if (!d) return;
    if (keys) {
      const t = d.target;
      const target = d.any ? { any: true } : { any: false, exe: t.exe.trim(), cls: t.cls.trim(), title: t.title.trim(), titleMode: t.titleMode };
      const taken = hkTaken(state.data, keys, d.id, d.pcId, { module: 'auto', target });
      if (taken) toast('Bereits vergeben: ' + hkName(taken));
      else { d.keys = keys; d.warned = false; }
    }
    aRender();
  });
}

// Steps move by dragging the grip or by Alt + arrow keys on it.
function moveStepHook(from, to, after) {
  const d = ed.aDraft;
  if (!d || d.dbg) return false;
  aSyncAll(d, env());
  if (!stepMove(aTargets(d), from, to, after)) return false;
  d.warned = false;
  aRender();
  return true;
}

// Structural controls do nothing while the engine debugs the flow.
function structural(fn) {
  return (el, e) => {
    const d = ed.aDraft;
    if (!d || d.dbg) return;
    d.warned = false;
    const r = fn(d, el, e) || {};
    if (r.error) toast(r.error);
    aRender();
    if (r.notice) toast(r.notice);
  };
}
const idx = (el, attr) => Number(el.getAttribute(attr));

function listeners(on) {
  on('click', '#a-add', () => aOpen(null));
  on('click', '[data-aedit]', el => { const h = hotkeyById(el.getAttribute('data-aedit')); if (h) aOpen(h); });
  on('click', '[data-reckey]', el => recCaptureKey(el));

  on('input', '#aov [data-a]', el => { if (el.type !== 'checkbox' && el.tagName !== 'SELECT' && aFlowField(el)) aRender(); });
  on('change', '#aov [data-a]', el => { if ((el.type === 'checkbox' || el.tagName === 'SELECT') && aFlowField(el)) aRender(); });
  on('input', '#aov [data-af]', el => { if (el.type !== 'checkbox' && el.tagName !== 'SELECT' && aField(el)) aRender(); });
  on('change', '#aov [data-af]', el => { if (el.type === 'checkbox' || el.tagName === 'SELECT') { aField(el); aRender(); } });
  on('change', '#aov [data-apmode]', el => { aPosMode(el); aRender(); });
  on('change', '#aov [data-aanchor]', el => { aAnchor(el); aRender(); });
  on('change', '#aov [data-akind]', el => { aKind(el); aRender(); });

  on('change', '#aov [data-aoff]', structural((d, el) => setOff(d, idx(el, 'data-aoff'), !el.checked)));
  on('change', '#aov [data-aper]', structural((d, el) => setPerState(d, idx(el, 'data-aper'), el.checked)));
  on('click', '#aov [data-adel]', structural((d, el) => deleteStep(d, idx(el, 'data-adel'), env())));
  on('click', '#a-add-step', structural(d => addStep(d, $id('a-add-kind').value, env())));
  on('click', '#aov [data-astate]', structural((d, el) => showState(d, idx(el, 'data-astate'), env())));
  on('click', '#a-state-add', structural(d => addState(d, env())));
  on('click', '#a-state-del', structural(d => deleteState(d, env())));
  on('click', '#a-state-ren', structural(d => { d.renaming = !d.renaming; }));
  // The name redraws its tab only, and leaving the field nothing: the press
  // that leaves it (on "Speichern", a tab) would lose its click to a redraw.
  // "Fertig" or Enter ends the renaming.
  on('input', '#a-state-name', el => {
    const d = ed.aDraft;
    if (!d || d.dbg) return;
    d.states[d.cs].name = el.value;
    d.warned = false;
    const tab = document.querySelector(`#aov [data-astate="${d.cs}"]`);
    if (tab) tab.innerHTML = tabLabel(d.states[d.cs], d.cs);
  });
  on('keydown', '#a-state-name', (el, e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    structural(d => { d.renaming = false; })(el, e);
  });
  on('click', '#a-state-done', structural(d => { d.renaming = false; }));

  on('click', '#a-keys', el => captureFlowKeys(el));
  on('click', '#aov [data-asend]', el => aCaptureSend(el));
  on('click', '#aov [data-apick]', el => aPick(el.getAttribute('data-apick')));
  on('click', '#a-pick', () => aPickTarget());
  on('click', '#a-rec', () => aRec());
  on('click', '#a-test', () => aTest());
  on('click', '#a-debug', () => dbgStart());
  on('click', '#a-dbg-stop', () => dbgStop());
  on('click', '#a-save', () => aSave());
  on('click', '#a-cancel', () => aRequestClose());
  on('click', '#a-remove', () => aRemove());
}

export const automation = {
  name: 'automation',
  views: { auto: viewAuto },
  listeners,
  hooks: {
    newEntry: { auto: () => aOpen(null) },
    openHotkey: { auto: h => aOpen(h) },
    overlayKeys: { aov: editorKeys },
    moveStep: moveStepHook,
    actions: engineActions,
  },
};
