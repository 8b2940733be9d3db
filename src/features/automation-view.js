// The automation editor's form: markup of the working copy, nothing else.
import { keysLabel } from '../rules/hotkeys.js';
import { TITLE_MODES } from '../rules/windows.js';
import {
  AUTO_TYPES, ANCHORS, MOUSE_BTNS, stateColor, stateName, posText, sendLabel,
} from '../rules/automation.js';
import { esc, ic, textArea } from '../frame/markup.js';
import { pcSelect } from '../frame/pc.js';

const KEYS_TIP = 'Klicken und dann die gewünschten Tasten drücken';
const POS_MISSING = 'Stelle fehlt: Abstände eintragen oder „Stelle anklicken“';
const PICK_TIP = 'Blendet VELQUOR aus: Fenster anklicken, die Stelle wird mit farbigem Rand gezeigt';
const WIN_TIP = 'Blendet VELQUOR aus: klicke das gewünschte Fenster an';
const LAUNCH_NOTE = 'Standard „egal“: Nur der Programmname entscheidet, welches Fenster gemeint ist. Bei mehreren offenen Fenstern desselben Programms hier den (Teil-)Titel eintragen, der beim Aufzeichnen festgehalten wurde.';
const STATES_NOTE = 'Jeder Tastendruck führt den nächsten Zustand aus, nach dem letzten beginnt es wieder beim ersten. Mit nur einem Zustand führt jeder Druck denselben Ablauf aus.';
const DBG_NOTE = 'Schritt für Schritt im kleinen Fenster unten rechts – dort auch Maustaste/Stelle korrigieren. Nach „Beenden“ dort wird der Stand hier übernommen.';
const UNCONFIRMED = ' (er kam über den Abgleich, einen Import oder eine Wiederherstellung). Prüfe die Schritte genau, denn ein Ablauf kann Tasten senden und Programme starten. Mit „Speichern“ erlaubst du ihn auf diesem PC.';

function options(list, chosen) {
  const opts = list.map(([v, label]) => `<option value="${esc(v)}"${String(v) === String(chosen) ? ' selected' : ''}>${esc(label)}</option>`);
  if (!list.some(([v]) => String(v) === String(chosen))) opts.push(`<option value="${esc(chosen)}" selected>${esc(chosen)}</option>`);
  return opts.join('');
}
function sw(attrs, checked, label, dis = false) {
  return `<label class="sw-cell"><span class="switch"><input type="checkbox" ${attrs}${checked ? ' checked' : ''}${dis ? ' disabled' : ''}><span></span></span>` +
    `<span>${esc(label)}</span></label>`;
}
const num = v => (v === null || v === undefined ? '' : esc(v));
const fld = (label, inner, help = '') =>
  `<div class="fld"><span class="fld-l">${label}</span>${inner}${help ? `<div class="fld-help">${esc(help)}</div>` : ''}</div>`;

// ---- the flow's own fields ---------------------------------------------------

// While the engine debugs the draft the whole form is display only.
function flowColumn(d) {
  const t = d.target;
  const lock = d.dbg ? ' disabled' : '';
  const notice = d.unconfirmed
    ? `<div id="a-unconfirmed" class="a-warn"><b>Dieser Ablauf wurde auf diesem PC noch nicht bestätigt</b>${esc(UNCONFIRMED)}</div>` : '';
  const prog = d.any ? '' :
    `<div class="fld-row"><button type="button" id="a-pick" class="btn" data-tip="${esc(WIN_TIP)}"${lock}>${ic('target')}Fenster auswählen …</button></div>` +
    '<div class="fld-help">In allen anderen Programmen kommt die Taste ganz normal an.</div>' +
    `<label class="fld-l" for="a-exe">Programm</label><input id="a-exe" type="text" data-a="target.exe" maxlength="100" placeholder="z. B. AcroRd32.exe" value="${esc(t.exe)}"${lock}>` +
    `<label class="fld-l" for="a-cls">Fensterklasse</label><input id="a-cls" type="text" data-a="target.cls" maxlength="200" placeholder="optional" value="${esc(t.cls)}"${lock}>` +
    `<label class="fld-l" for="a-title">Titel</label><div class="fld-row"><select id="a-tmode" data-a="target.titleMode" aria-label="Titel-Vergleich"${lock}>${options(TITLE_MODES, t.titleMode)}</select>` +
    `<input id="a-title" type="text" data-a="target.title" maxlength="300" placeholder="Titel oder Teil davon" value="${esc(t.title)}"${lock}></div>`;
  return notice +
    `<div class="fld"><label class="fld-l" for="a-name">Name <span class="muted">(optional)</span></label>` +
    `<input id="a-name" type="text" data-a="name" maxlength="60" placeholder="z. B. PDF: Werkzeug wechseln" value="${esc(d.name)}"${lock}></div>` +
    fld('Shortcut', `<div><button type="button" id="a-keys" class="keybox${d.keys ? '' : ' unset'}" data-tip="${esc(KEYS_TIP)}"${lock}>${esc(keysLabel(d.keys))}</button></div>`) +
    `<div class="fld"><label class="fld-l" for="a-where">Gilt in</label><select id="a-where" data-a="any"${lock}>` +
    `${options([['1', 'überall'], ['0', 'nur in einem Programm']], d.any ? '1' : '0')}</select>${prog}</div>` +
    fld('Ablauf', sw('id="a-mouseback" data-a="mouseBack"', d.mouseBack, 'Maus danach an die Ausgangsstelle zurücksetzen', d.dbg) +
      `<div class="fld-row"><label for="a-pause">Pause</label><input id="a-pause" type="number" min="0" max="2000" step="50" data-a="pause" value="${num(d.pause)}"${lock}>` +
      '<span class="muted">ms zwischen den Schritten</span></div>' +
      sw('id="a-notify" data-a="notify"', d.notify, 'Meldung zeigen, welcher Zustand ausgeführt wurde', d.dbg)) +
    `<div class="fld"><label class="fld-l" for="a-pc">Gilt für</label>${pcSelect('id="a-pc" data-a="pcId"' + lock, d.pcId)}` +
    '<div class="fld-help">Klickpositionen hängen von der Bildschirmgröße ab, deshalb ist Standard dieser PC.</div></div>' +
    fld('Geheim', sw('id="a-local" data-a="localOnly"', d.localOnly, 'Bleibt nur auf diesem PC, wird nie an den Server gesendet.', d.dbg));
}

// ---- states ------------------------------------------------------------------

// A state tab's content; typing the name redraws only this.
export function tabLabel(st, i) {
  return `<span class="a-dot" style="background:${stateColor(i)}"></span>${esc(stateName(st, i))}`;
}

function stateTabs(d) {
  const lock = d.dbg ? ' disabled' : '';
  const tabs = d.states.map((st, i) =>
    `<button type="button" class="a-tab${i === d.cs ? ' cur' : ''}" data-astate="${i}" aria-pressed="${i === d.cs}"${lock}>` +
    `${tabLabel(st, i)}</button>`).join('');
  const shown = d.states[d.cs];
  const rename = d.renaming
    ? `<div class="fld-row a-rename"><label for="a-state-name">Name dieses Zustands</label><input id="a-state-name" type="text" maxlength="40" placeholder="Zustand ${d.cs + 1}" value="${esc(shown.name || '')}"${lock}>` +
      `<button type="button" id="a-state-done" class="btn"${lock}>Fertig</button></div>` : '';
  return '<div class="a-states"><div class="a-tabs">' + tabs +
    `<button type="button" id="a-state-add" class="btn ghost"${lock} data-tip="Einen Zustand hinzufügen">${ic('plus')}Zustand</button>` +
    `<span class="grow"></span><button type="button" id="a-state-ren" class="btn icon ghost"${lock} aria-label="Umbenennen" data-tip="Diesen Zustand umbenennen">${ic('edit')}</button>` +
    (d.states.length > 1 ? `<button type="button" id="a-state-del" class="btn icon ghost danger"${lock} aria-label="Zustand löschen" data-tip="Diesen Zustand löschen">${ic('trash')}</button>` : '') +
    `</div>${rename}<div class="fld-help">${esc(STATES_NOTE)}</div></div>`;
}

function debugBar(d) {
  if (!d.dbg) return '';
  return '<div id="a-dbg-bar" class="a-dbg"><b>Debuggen läuft</b>' +
    `<span>${esc(DBG_NOTE)}</span><button type="button" id="a-dbg-stop" class="btn danger">Beenden erzwingen</button></div>`;
}

// ---- steps -------------------------------------------------------------------

// A position: mode, corner, distances and the pick button. `at` = "i.path".
// A position that must be there but is missing (a drag end the engine
// answered with "-") is drawn empty, to be filled in or picked.
function posFields(p, at, nullOk, dis) {
  const off = dis ? ' disabled' : '';
  const mode = nullOk
    ? `<select data-apmode="${at}" aria-label="Stelle"${off}>${options([['mouse', 'an der Mausposition'], ['win', 'im aktiven Fenster']], p ? 'win' : 'mouse')}</select>` : '';
  if (!p && nullOk) return `<div class="fld-row">${mode}</div>`;
  const [i, path] = at.split('.');
  return `<div class="fld-row">${mode}<select data-aanchor="${at}" aria-label="Ecke"${off}>${options(ANCHORS, p ? p.anchor : 'ol')}</select>` +
    `<label>quer <input type="number" class="a-num-in" data-af="${i}.${path}.x" value="${p ? num(p.x) : ''}"${off}></label>` +
    `<label>hoch <input type="number" class="a-num-in" data-af="${i}.${path}.y" value="${p ? num(p.y) : ''}"${off}></label>` +
    `<button type="button" class="btn" data-apick="${at}" data-tip="${esc(PICK_TIP)}"${off}>${ic('target')}Stelle anklicken</button></div>` +
    `<div class="fld-help" data-apos="${at}">${esc(p ? posText(p) : POS_MISSING)}</div>`;
}

export function aStepBody(s, i, dis) {
  const off = dis ? ' disabled' : '';
  const f = (path, attrs = '') => `data-af="${i}.${path}"${attrs}${off}`;
  switch (s.t) {
    case 'click':
      return `<div class="fld-row"><label>Taste <select ${f('btn')}>${options(MOUSE_BTNS, s.btn)}</select></label>` +
        sw(f('dbl'), s.dbl === true, 'Doppelklick') + '</div>' + `<span class="fld-l">Stelle</span>${posFields(s.pos, i + '.pos', true, dis)}`;
    case 'keys':
      return `<div class="fld-row"><label>Taste <input type="text" class="mono" maxlength="200" placeholder="z. B. ^c oder {Enter}" ${f('keys')} value="${esc(s.keys)}"></label>` +
        `<button type="button" class="btn" data-asend="${i}"${off}>Aufnehmen</button><span class="a-send" data-asendl="${i}">${esc(sendLabel(s.keys))}</span></div>` +
        '<div class="fld-help">^c bedeutet Strg + C, {Enter} die Eingabetaste.</div>';
    case 'wait':
      return `<div class="fld-row"><label>Dauer <input type="number" min="0" max="10000" step="100" ${f('ms')} value="${num(s.ms)}"></label>` +
        '<span class="muted">Millisekunden (höchstens 10 000)</span></div>';
    case 'text':
      return textArea(`rows="3" maxlength="2000" aria-label="Text" ${f('text')}`, s.text);
    case 'wheel':
      return `<div class="fld-row"><label>Richtung <select ${f('dir')}>${options([['down', 'nach unten'], ['up', 'nach oben']], s.dir)}</select></label>` +
        `<label>Rastungen <input type="number" min="1" max="50" ${f('n')} value="${num(s.n)}"></label></div>` +
        `<span class="fld-l">Stelle</span>${posFields(s.pos, i + '.pos', true, dis)}`;
    case 'drag':
      return `<div class="fld-row"><label>Taste <select ${f('btn')}>${options(MOUSE_BTNS, s.btn)}</select></label>` +
        '<span class="muted">gedrückt halten und bewegen</span></div>' +
        `<span class="fld-l">Von</span>${posFields(s.from, i + '.from', false, dis)}<span class="fld-l">Nach</span>${posFields(s.to, i + '.to', false, dis)}`;
    case 'launch':
      return `<label class="fld-l">Pfad</label><input type="text" maxlength="500" placeholder="C:\\Programme\\Beispiel\\beispiel.exe (leer = nur Fenster nach vorn holen)" ${f('path')} value="${esc(s.path)}">` +
        `<label class="fld-l">Argumente</label><input type="text" maxlength="500" ${f('args')} value="${esc(s.args)}">` +
        `<label class="fld-l">Programm</label><input type="text" maxlength="100" placeholder="z. B. chrome.exe" ${f('exe')} value="${esc(s.exe)}">` +
        `<label class="fld-l">Titel</label><div class="fld-row"><select ${f('titleMode')} aria-label="Titel-Vergleich">${options(TITLE_MODES, s.titleMode || 'any')}</select>` +
        `<input type="text" maxlength="300" ${f('title', (s.titleMode || 'any') === 'any' ? ' disabled' : '')} value="${esc(s.title)}" aria-label="Titel"></div>` +
        `<div class="fld-help">${esc(LAUNCH_NOTE)}</div>`;
    default:
      return '<div class="fld-help">unbekannter Schritt</div>';
  }
}

function stepRow(d, s, i) {
  const dis = d.dbg;
  const off = dis ? ' disabled' : '';
  const per = d.shared && d.states.length > 1;
  const color = s.perState ? ` style="--a-sc:${stateColor(d.cs)}"` : '';
  const delay = s.t === 'wait' ? '' :
    `<label class="a-delay">Delay <input type="number" min="0" max="10000" step="100" placeholder="500" data-af="${i}.afterMs" value="${num(s.afterMs)}"${off}></label>`;
  return `<div class="a-step${s.off ? ' off' : ''}${s.perState ? ' per' : ''}" data-arow="${i}"${color}>` +
    `<span class="a-grip"${dis ? '' : ' draggable="true" tabindex="0"'} data-agrip="${i}" aria-label="Schritt verschieben" data-tip="Ziehen oder Alt + ↑/↓">${ic('grip')}</span>` +
    `<span class="a-n">${i + 1}</span>` +
    `<div class="a-main"><select class="a-kind" data-akind="${i}" aria-label="Art des Schritts"${off}>${options(AUTO_TYPES, s.t)}</select>` +
    `<div class="a-fields">${aStepBody(s, i, dis)}</div></div>` +
    `<div class="a-side">${delay}` +
    (per ? sw(`data-aper="${i}"`, !!s.perState, 'je Zustand', dis) : '') +
    sw(`data-aoff="${i}" aria-label="Schritt ein"`, !s.off, 'Ein', dis) +
    `<button type="button" class="btn icon ghost danger" data-adel="${i}" aria-label="Schritt löschen"${off}>${ic('trash')}</button></div></div>`;
}

function stepList(d) {
  const st = d.states[d.cs];
  const rows = st.steps.length ? st.steps.map((s, i) => stepRow(d, s, i)).join('') : '<p class="hk-empty">Noch kein Schritt in diesem Zustand.</p>';
  const off = d.dbg ? ' disabled' : '';
  return `<div id="a-steps" class="a-steps${d.dbg ? ' locked' : ''}">${rows}</div>` +
    `<div class="fld-row a-addrow"><select id="a-add-kind" aria-label="Art des neuen Schritts"${off}>${options(AUTO_TYPES, 'click')}</select>` +
    `<button type="button" id="a-add-step" class="btn"${off}>${ic('plus')}Schritt hinzufügen</button></div>`;
}

// "Abbrechen" stays: the user may leave a debugging that never ends.
function footer(existing, dbg, testing) {
  const lock = dbg ? ' disabled' : '';
  return '<div class="dlg-foot a-foot">' +
    `<button type="button" id="a-remove" class="btn danger"${existing ? '' : ' hidden'}${lock} data-tip="Diesen Ablauf entfernen">Entfernen</button>` +
    `<button type="button" id="a-rec" class="btn a-rec"${lock} data-tip="Mausklicks, Tasten und Fensterwechsel aufzeichnen und als Schritte ans Ende des gerade gezeigten Zustands anhängen"><span class="a-rec-dot"></span>Aufzeichnen</button>` +
    `<button type="button" id="a-test" class="btn"${dbg || testing ? ' disabled' : ''} data-tip="Blendet VELQUOR aus und führt den gerade gewählten Zustand nach 3 Sekunden im dann aktiven Fenster aus. Esc bricht ab.">` + ic('play') + 'Ablauf testen</button>' +
    `<button type="button" id="a-debug" class="btn"${lock} data-tip="Schritt für Schritt ausführen: zeigt, wo es hakt, und erlaubt, einen Schritt vor Ort zu korrigieren und erneut zu prüfen">Debuggen</button>` +
    '<span class="grow"></span><button type="button" id="a-cancel" class="btn" data-sc="Esc">Abbrechen</button>' +
    `<button type="button" id="a-save" class="btn primary"${lock} data-sc="Strg + S">Speichern</button></div>`;
}

// The whole form: the flow's fields beside its states and steps; `testing`:
// a test request is pending.
export function aBody(d, testing = false) {
  return `<div class="a-cols"><div class="a-col a-left">${flowColumn(d)}</div>` +
    `<div class="a-col a-right">${stateTabs(d)}${debugBar(d)}${stepList(d)}</div></div>${footer(d.id !== null, d.dbg, testing)}`;
}
