// The page "Einstellungen": appearance, autostart and tooltips, the default
// entries, how snippets are inserted, the browser, and the cards of security,
// the known computers and backups.
import { isObj } from '../rules/base.js';
import { pcInfo, myPcId, dropDrafts } from '../rules/model.js';
import { BROWSERS, browserName, parseBrowserInfo } from '../rules/settings.js';
import { Transfer } from '../transfer.js';
import { esc, hdr } from '../frame/markup.js';
import { hookFor } from '../frame/register.js';
import { io } from '../frame/io.js';
import { state } from '../frame/state.js';
import { saveData, toastSaved } from '../frame/store.js';
import { render } from '../frame/render.js';
import { toast } from '../frame/toast.js';
import { now } from '../frame/time.js';
import { seedAll } from './defaults.js';

// What the engine last reported about the browsers; null until it has.
let browserInfo = null;
let browserTimer = 0;

const settings = () => state.data.settings;

function field(label, help, control) {
  return `<div class="set-row"><div class="set-l"><div class="set-t">${esc(label)}</div>` +
    (help ? `<div class="set-help">${help}</div>` : '') + `</div><div class="set-c">${control}</div></div>`;
}
function switchFor(id, on, label) {
  return `<label class="switch"><input type="checkbox" id="${id}" aria-label="${esc(label)}"${on ? ' checked' : ''}><span></span></label>`;
}
function options(list, current) {
  return list.map(([v, l, attrs = '']) => `<option value="${esc(v)}"${v === current ? ' selected' : ''}${attrs}>${esc(l)}</option>`).join('');
}

function firstCard() {
  const s = settings();
  const auto = s.autostart !== false;
  const theme = ['system', 'dark', 'light'].includes(state.themePref) ? state.themePref : 'system';
  const warn = auto ? '' : '<div class="warn set-warn" role="alert"><strong>Achtung: Ohne Autostart sind deine Shortcuts nach dem Windows-Start nicht da.</strong><br>' +
    'VELQUOR und seine Shortcuts funktionieren nur, solange das Programm läuft. Öffne es dann nach jedem Start selbst, sonst passiert beim Drücken eines Shortcuts nichts. ' +
    'Wir empfehlen, „Mit Windows starten“ eingeschaltet zu lassen: Dann steht dir alles direkt nach dem Anmelden zur Verfügung, ohne dass du etwas tun musst.</div>';
  return '<section class="card">' +
    field('Design', esc('„Wie Windows“ folgt dem Hell/Dunkel-Modus von Windows. Wechselt sofort, ohne Neustart.'),
      `<select id="theme" aria-label="Design">${options([['system', 'Wie Windows'], ['dark', 'Dunkel'], ['light', 'Hell']], theme)}</select>`) +
    field('Mit Windows starten', esc('VELQUOR läuft im Hintergrund im Infobereich.'), switchFor('autostart', auto, 'Mit Windows starten')) + warn +
    field('Tooltips anzeigen', '', switchFor('tips', s.tooltips !== false, 'Tooltips anzeigen')) + '</section>';
}

export function viewDefaults() {
  const n = Transfer.countSeeds(state.data);
  const text = 'Die Installation bringt Beispiel-Textbausteine, Kategorien und Shortcuts mit. ' + (n > 0
    ? `Du kannst die ${n} unveränderten Standardeinträge deaktivieren; was du selbst angelegt oder geändert hast, bleibt. Mit einem Konto gilt das für das Konto und damit für alle deine Geräte (das Konto ist die Vorlage, jeder PC spiegelt es).`
    : 'Zurzeit sind keine unveränderten Standardeinträge aktiv. Mit „Aktivieren“ werden fehlende wieder angelegt; Vorhandenes bleibt.') +
    ' Du kannst sie jederzeit wieder aktivieren.';
  const button = n > 0
    ? '<button type="button" id="set-defaults" class="btn" data-on="0">Standardeinträge deaktivieren</button>'
    : '<button type="button" id="set-defaults" class="btn primary" data-on="1">Standardeinträge aktivieren</button>';
  return `<section class="card"><h2 class="card-h">Standardeinträge</h2><p class="set-p" id="set-defaults-t">${esc(text)}</p>${button}</section>`;
}

export function defaultsOff() {
  const d = state.data;
  if (dropDrafts(d) && state.sel && !d.snippets.some(x => x.id === state.sel)) state.sel = null;
  const n = Transfer.removeSeeds(d, now());
  if (!n) {
    toast('Keine unveränderten Standardeinträge vorhanden');
    return;
  }
  state.sel = null;
  saveData();
  render();
  toastSaved(n + ' Standardeinträge deaktiviert. Unter Einstellungen kannst du sie wieder aktivieren.');
}

export function defaultsOn() {
  const grew = seedAll();
  saveData();
  render();
  toastSaved(grew ? 'Standardeinträge aktiviert' : 'Alle Standardeinträge sind schon vorhanden');
}

export function viewInsert() {
  const mode = settings().insertMode === 'type' ? 'type' : 'paste';
  return '<section class="card"><h2 class="card-h">Einfügen der Textbausteine</h2><p class="set-p">Gilt nur für diesen PC.</p>' +
    field('Art des Einfügens', esc('Über die Zwischenablage kommt der Text zuverlässig an. Direkt tippen ist langsamer und kann in manchen Programmen Zeichen verlieren.'),
      `<select id="insmode" aria-label="Art des Einfügens">${options([['paste', 'Über die Zwischenablage (empfohlen)'], ['type', 'Direkt tippen']], mode)}</select>`) +
    '<p class="set-note">Bei der Zwischenablage stellt VELQUOR deinen vorherigen Inhalt gleich wieder her. Verschlüsselte Textbausteine werden nie über die Zwischenablage eingefügt, sondern immer getippt.</p></section>';
}

export function viewBrowser() {
  const current = settings().browser || 'auto';
  const info = browserInfo;
  let help;
  if (info) {
    const auto = info.auto === '-' ? 'der Windows-Standardbrowser' : browserName(info.auto);
    help = `Automatisch nimmt zurzeit: <strong>${esc(auto)}</strong>.`;
  } else {
    help = esc('Wird erkannt, sobald VELQUOR im Hintergrund läuft.');
  }
  const list = [['auto', 'Automatisch (empfohlen)'], ['default', 'Windows-Standardbrowser']].concat(BROWSERS.map(([id, name]) => {
    const missing = !!info && !Object.hasOwn(info.installed, id) && id !== current;
    return [id, name + (missing ? ' (nicht installiert)' : ''), missing ? ' disabled' : ''];
  }));
  const note = 'Automatisch: Ist ein Browser außer Edge als Windows-Standard eingestellt, gilt er. Sonst wird Chrome genommen, wenn es installiert ist, und Edge, wenn nicht.' +
    (current === 'firefox' ? ' Bei Firefox wird das Ergebnisfenster nach dem Öffnen platziert.' : '');
  return '<section class="card"><h2 class="card-h">Browser für die Google-Shortcuts</h2>' +
    '<p class="set-p">Mit diesem Browser öffnen Google-Suche, Maps und Übersetzer. Gilt nur für diesen PC.</p>' +
    field('Browser', `<span id="brw-help">${help}</span>`, `<select id="brw" aria-label="Browser">${options(list, current)}</select>`) +
    `<p class="set-note" id="brw-note">${esc(note)}</p></section>`;
}

export async function loadBrowserInfo() {
  if (!io.bridge) return;
  let info = null;
  try { info = parseBrowserInfo(await io.call('browsers_info', {})); } catch { info = null; }
  browserInfo = info;
  if (state.cur === 'set') render();
}

export function viewPcs() {
  const s = settings();
  const pcs = isObj(s.pcs) ? s.pcs : {};
  const me = myPcId(state.data);
  const ids = Object.keys(pcs);
  const order = (ids.includes(me) ? [me] : []).concat(ids.filter(id => id !== me));
  const rows = order.map(id => {
    const p = pcInfo(id, state.data);
    return `<div class="set-pc"><input type="color" data-pcc="${esc(id)}" value="${esc(p.color)}" aria-label="Farbe von ${esc(p.name)}">` +
      `<input type="text" data-pcn="${esc(id)}" value="${esc(p.name)}" maxlength="40" aria-label="Name des PCs">` +
      (id === me ? '<span class="set-me">dieser PC</span>' : '') + '</div>';
  }).join('');
  return '<section class="card"><h2 class="card-h">Meine PCs</h2>' +
    '<p class="set-p">Einträge mit „Gilt für“ eines bestimmten PCs wirken nur dort und haben in den Listen einen Farbpunkt in der Farbe des PCs. Auf anderen PCs erscheinen sie grau und sind dort aus.</p>' +
    `<div class="set-pcs">${rows}</div></section>`;
}

const card = key => { const fn = hookFor('settingsCard', key); return fn ? fn() : ''; };

export function viewSet() {
  const bridge = io.bridge;
  return hdr('Einstellungen') + '<div class="scroll set-page">' + firstCard() + viewDefaults() +
    (bridge ? viewInsert() + viewBrowser() + card('security') : '') + viewPcs() + (bridge ? card('backup') : '') + '</div>';
}

function listeners(on) {
  on('click', '#set-defaults', el => (el.getAttribute('data-on') === '1' ? defaultsOn() : defaultsOff()));
  on('change', '#insmode', el => {
    const s = settings();
    if (el.value === 'type') s.insertMode = 'type'; else delete s.insertMode;
    saveData();
    render();
    toastSaved('Einfügen geändert');
  });
  on('change', '#brw', el => {
    const s = settings();
    if (el.value === 'auto') delete s.browser; else s.browser = el.value;
    saveData();
    render();
    toastSaved('Browser geändert');
    // The engine takes the choice over within a second and rewrites its file.
    clearTimeout(browserTimer);
    browserTimer = setTimeout(loadBrowserInfo, 1800);
  });
}

export const settingsPage = {
  name: 'settings',
  views: { set: viewSet },
  listeners,
  hooks: { enterPage: { set: () => { loadBrowserInfo(); } } },
};
