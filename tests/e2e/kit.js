// The browser-test kit: the real program on a fixture document, driven as a
// user drives it (clicks, typing, real key presses on the page's ids and
// texts), with data.json and engine.tsv read back from the data folder.
'use strict';

const { execFileSync, spawn, spawnSync } = require('node:child_process');
const os = require('node:os');
const fs = require('node:fs');
const path = require('node:path');
const { Key } = require('selenium-webdriver');
const { withApp, secondStart, waitInPage, STEP_MS } = require('./harness');

const root = path.resolve(__dirname, '..', '..');
const SHOTS = path.join(root, 'build', 'e2e-artifacts');
const TEST_MS = 120000;
const PC = 'pc-test-0000-4000-8000-000000000001';
const T0 = '2026-01-01T00:00:00.000Z';
// The version the build gives the program: the project's own, in CMakeLists.txt.
const VERSION = fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8').match(/project\(velquor VERSION ([0-9.]+)/)[1];

// Every group of default entries counts as seeded and every migration as
// done, so that the page adds nothing of its own to a fixture.
const MARKERS = {
  textSeeded: true, googleSeeded: true, winSeeded: true, winTopSeeded: true, winExtSeeded: true,
  dateSeeded: true, snippetsSeeded: true, ctxSeeded: true,
  googleMigrated: true, winAutoMigrated: true, winNamesMigrated: true, launchApproved: true,
};

// A stored document: the given lists and settings over an empty one on this PC.
function fixtureDoc({ settings = {}, ...lists } = {}) {
  return {
    schemaVersion: 1,
    updatedAt: T0,
    categories: [],
    snippets: [],
    dateStrings: [],
    hotkeys: [],
    ...lists,
    settings: {
      theme: 'light', language: 'de', autostart: false, tooltips: true, editorWidth: 440,
      pcId: PC, pcs: { [PC]: { name: 'Testplatz', color: '#4DA3FF' } },
      ...MARKERS, ...settings,
    },
  };
}

// A shortcut record with the members every stored shortcut carries.
function hotkey(fields) {
  return { id: fields.id, module: 'text', action: 'add', keys: '', enabled: true, updatedAt: T0, deletedAt: null, ...fields };
}

// A snippet and a category with the members every stored one carries.
function snippet(fields) {
  return { id: fields.id, trigger: fields.id, text: '', categoryId: null, mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null, ...fields };
}
function category(fields) {
  return { id: fields.id, name: fields.id, updatedAt: T0, deletedAt: null, ...fields };
}

const dataFolder = (app) => path.join(app.home, 'appdata', 'Velquor');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function readJson(file) {
  try { return JSON.parse(fs.readFileSync(file, 'utf8')); } catch { return null; }
}
function readData(app) { return readJson(path.join(dataFolder(app), 'data.json')); }
function readEngine(app) {
  try { return fs.readFileSync(path.join(dataFolder(app), 'engine.tsv'), 'utf8'); } catch { return ''; }
}

async function waitFor(check, what, ms = STEP_MS) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`never reached: ${what}`);
    await sleep(100);
  }
}
// Waits until data.json satisfies `check(doc)`; answers the document.
function waitForData(app, check, what) {
  return waitFor(() => { const d = readData(app); return d && check(d) ? d : null; }, what);
}

// The start sequence has drawn the sidebar (it ends in the same turn).
function started(app) {
  return waitInPage(app, 'return document.querySelectorAll("#nav-modules [data-go]").length > 0', 'start sequence done');
}

// Starts the program on `doc` (a fixture document, or null for none) and runs `body(app)`.
function withDoc(doc, body, extraEnv = {}) {
  const prepare = (home) => {
    const folder = path.join(home, 'appdata', 'Velquor');
    fs.mkdirSync(folder, { recursive: true });
    if (doc) fs.writeFileSync(path.join(folder, 'data.json'), JSON.stringify(doc));
    return null;
  };
  return withApp([], async (app) => {
    await started(app);
    await body(app);
  }, extraEnv, prepare);
}

// The same with further files (name → content) in the data folder.
function withDocFiles(doc, files, body, extraEnv = {}) {
  const prepare = (home) => {
    const folder = path.join(home, 'appdata', 'Velquor');
    fs.mkdirSync(folder, { recursive: true });
    if (doc) fs.writeFileSync(path.join(folder, 'data.json'), JSON.stringify(doc));
    for (const [name, content] of Object.entries(files)) {
      fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
      fs.writeFileSync(path.join(folder, name), content);
    }
    return null;
  };
  return withApp([], async (app) => {
    await started(app);
    await body(app);
  }, extraEnv, prepare);
}

const css = (app, selector) => app.driver.findElement({ css: selector });
// The page redraws whole parts on its own (the sidebar after a sync, a list
// after a save), so an element found a moment ago may be gone: find it again.
async function click(app, selector) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await (await css(app, selector)).click();
    } catch (error) {
      if (error.name !== 'StaleElementReferenceError' || attempt >= 5) throw error;
      await sleep(50);
    }
  }
}
async function goTo(app, page) { await click(app, `[data-go="${page}"]`); }
// Presses keys as a user does: modifiers held while the last key goes down.
async function press(app, ...keys) {
  const actions = app.driver.actions();
  const mods = keys.slice(0, -1);
  for (const k of mods) actions.keyDown(k);
  actions.keyDown(keys[keys.length - 1]).keyUp(keys[keys.length - 1]);
  for (const k of mods.reverse()) actions.keyUp(k);
  await actions.perform();
}
async function typeInto(app, selector, text, { clear = true } = {}) {
  const el = await css(app, selector);
  if (clear) await el.clear();
  await el.sendKeys(text);
}
function toastText(app) {
  return app.driver.executeScript('const t = document.getElementById("toast"); return t.classList.contains("show") ? t.textContent : ""');
}
async function waitForToast(app, text) {
  const seen = [];
  try {
    return await waitFor(async () => { const t = await toastText(app); if (seen[seen.length - 1] !== t) seen.push(t); return t === text; }, `toast "${text}"`);
  } catch (e) {
    throw new Error(`${e.message} (seen: ${JSON.stringify(seen)})`);
  }
}
// A notice may be replaced within a second by the next one (the import
// step's by the manual sync run that follows it), quicker than a poll under
// load looks. From this call on, every notice shown is written down (on the
// notice element, for the test alone), so that `waitForToastSeen` finds it.
function recordToasts(app) {
  return app.driver.executeScript(`const t = document.getElementById('toast');
    if (t.seenByTest) { t.seenByTest.length = 0; return; }
    const seen = t.seenByTest = [];
    new MutationObserver(() => { if (t.classList.contains('show') && seen[seen.length - 1] !== t.textContent) seen.push(t.textContent); })
      .observe(t, { childList: true, characterData: true, subtree: true, attributes: true, attributeFilter: ['class'] });`);
}
// Waits until a notice equal to `want` (a text, or a RegExp it matches) was
// shown since `recordToasts`; it and the notices before it count as read.
async function waitForToastSeen(app, want, what = `toast "${want}"`) {
  const fits = (t) => (want instanceof RegExp ? want.test(t) : t === want);
  let seen = [];
  try {
    return await waitFor(async () => {
      seen = await app.driver.executeScript(`const s = document.getElementById('toast').seenByTest;
        const i = s.findIndex((t) => arguments[0] ? new RegExp(arguments[0], arguments[1]).test(t) : t === arguments[2]);
        return i < 0 ? s.slice() : s.splice(0, i + 1);`, want instanceof RegExp ? want.source : '', want instanceof RegExp ? want.flags : '', String(want));
      return seen.some(fits) ? seen[seen.length - 1] : null;
    }, what);
  } catch (e) {
    throw new Error(`${e.message} (seen: ${JSON.stringify(seen)})`);
  }
}
function text(app, selector) {
  return app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.textContent : null', selector);
}

// Chooses an option of a select as a user does; where WebDriver cannot pick
// the option, sets it and sends the change the choice would send.
async function choose(app, selector, value) {
  await click(app, `${selector} option[value="${value}"]`).catch(() => {});
  const chosen = await app.driver.executeScript('return document.querySelector(arguments[0]).value', selector);
  if (chosen === value) return;
  await app.driver.executeScript(`const s = document.querySelector(arguments[0]); s.value = arguments[1];
    s.dispatchEvent(new Event('change', { bubbles: true }));`, selector, value);
}
// Like `choose`, with both events a browser sends for a choice: `input`, then `change`.
async function chooseWithInput(app, selector, value) {
  await app.driver.executeScript(`const s = document.querySelector(arguments[0]); s.value = arguments[1];
    s.dispatchEvent(new Event('input', { bubbles: true })); s.dispatchEvent(new Event('change', { bubbles: true }));`, selector, value);
}
// Picks the option that reads `label` in a list box that keeps the focus, as
// a user picks what the list shows (whatever value the option carries).
async function chooseByText(app, selector, label) {
  const found = await app.driver.executeScript(`const s = document.querySelector(arguments[0]);
    const o = s && [...s.options].find((x) => x.textContent === arguments[1]);
    if (!o) return false;
    s.focus(); s.value = o.value;
    s.dispatchEvent(new Event('input', { bubbles: true })); s.dispatchEvent(new Event('change', { bubbles: true }));
    return true;`, selector, label);
  if (!found) throw new Error(`no option "${label}" in ${selector}`);
}
// Whether an element is on the page and shown.
function shown(app, selector) {
  return app.driver.executeScript('const e = document.querySelector(arguments[0]); return !!e && !e.closest("[hidden]")', selector);
}

// Gives an element the keyboard focus, as Tab would.
function focusOn(app, selector) {
  return app.driver.executeScript('const e = document.querySelector(arguments[0]); if (e) e.focus(); return !!e && document.activeElement === e', selector);
}
// Types over a field's text as a user does: focus, select all, type. Unlike
// typeInto's clear, the field never loses the focus, and no change fires
// for an emptied field.
async function retype(app, selector, text) {
  await focusOn(app, selector);
  await press(app, Key.CONTROL, 'a');
  await (await css(app, selector)).sendKeys(text);
}
// The element that has the focus, described by the attributes asked for.
function focused(app, ...attrs) {
  return app.driver.executeScript('const e = document.activeElement; return e ? arguments[0].map(a => e.getAttribute(a)) : null', attrs);
}

// HTML5 drag and drop. WebKitGTK's WebDriver starts a native drag but never
// delivers the pointer's moves to it, so the drag's own DOM events are
// dispatched, with a DataTransfer, at the point a pointer would be: a quarter
// into the target before its middle, or three quarters past it.
const DRAG_SCRIPT = `
  const [fromSel, toSel, after, axis, steps] = arguments;
  const from = document.querySelector(fromSel), to = toSel && document.querySelector(toSel);
  const at = (el, f) => { const r = el.getBoundingClientRect();
    return axis === 'x' ? { clientX: r.left + r.width * f, clientY: r.top + r.height / 2 }
      : { clientX: r.left + r.width / 2, clientY: r.top + r.height * f }; };
  const fire = (el, type, point) => el.dispatchEvent(new DragEvent(type,
    { bubbles: true, cancelable: true, composed: true, dataTransfer: new DataTransfer(), ...point }));
  const out = {};
  if (steps.includes('start')) fire(from, 'dragstart', at(from, 0.5));
  const point = to && at(to, after ? 0.75 : 0.25);
  if (steps.includes('over')) { fire(to, 'dragenter', point); out.accepted = !fire(to, 'dragover', point); }
  if (steps.includes('drop')) out.dropped = !fire(to, 'drop', point);
  if (steps.includes('end') && from && from.isConnected) fire(from, 'dragend', at(from, 0.5));
  return out;`;
function dragSteps(app, fromSel, toSel, { after = false, axis = 'y' } = {}, steps) {
  return app.driver.executeScript(DRAG_SCRIPT, fromSel, toSel, after, axis, steps);
}
// Picks up `fromSel` and holds it over `toSel`; answers whether the target accepts.
async function dragOver(app, fromSel, toSel, opts) {
  return (await dragSteps(app, fromSel, toSel, opts, ['start', 'over'])).accepted;
}
// Lets go over `toSel` and ends the drag.
function dropOn(app, fromSel, toSel, opts) { return dragSteps(app, fromSel, toSel, opts, ['over', 'drop', 'end']); }
// A whole drag of `fromSel` onto `toSel`, before or after it.
function dragOnto(app, fromSel, toSel, opts) { return dragSteps(app, fromSel, toSel, opts, ['start', 'over', 'drop', 'end']); }

// Captures keys into the key box `selector`: brought into view as Tab would,
// clicked, then the keys pressed once the box is recording.
async function captureInto(app, selector, ...keys) {
  await focusOn(app, selector);
  await click(app, selector);
  await waitFor(async () => (await text(app, selector)) === 'Tasten drücken …', 'capture running');
  await press(app, ...keys);
}

// Hands `--action=NAME` to the instance under test, as the engine does.
function sendAction(app, name) { return secondStart(app, [`--action=${name}`]); }

// A screenshot of the whole screen into the suite's artifacts.
function shot(name) {
  fs.mkdirSync(SHOTS, { recursive: true });
  execFileSync(path.join(root, 'build', 'backend', 'velquor-screengrab'), [path.join(SHOTS, name)], { timeout: STEP_MS });
}

// A screenshot once the page has painted what the last steps changed.
async function paintedShot(app, name) {
  await app.driver.executeAsyncScript('const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 50)));');
  shot(name);
}

// What one program's page drew, where another program's window lies above it.
async function pageShot(app, name) {
  fs.mkdirSync(SHOTS, { recursive: true });
  fs.writeFileSync(path.join(SHOTS, name), Buffer.from(await app.driver.takeScreenshot(), 'base64'));
}

// Chooses the light or dark theme as the settings page does, without saving
// a theme into the fixture's expectations: the root attribute only.
function showTheme(app, theme) {
  return app.driver.executeScript('document.documentElement.setAttribute("data-theme", arguments[0])', theme);
}

// The substitute online service on the port the test build talks to (its
// configured loopback address). Only one test file may use it at a time.
const SERVICE_PORT = (() => {
  const cache = fs.readFileSync(path.join(root, 'build', 'CMakeCache.txt'), 'utf8');
  const m = /^VELQUOR_SERVICE_URL:STRING=http:\/\/127\.0\.0\.1:(\d+)$/m.exec(cache);
  return m ? Number(m[1]) : 38917;
})();
async function startService() {
  const { spawn } = require('node:child_process');
  const bin = path.join(root, 'build', 'tests', 'service', 'velquor-test-service');
  const child = spawn(bin, ['--port', String(SERVICE_PORT)], { stdio: ['pipe', 'pipe', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (c) => { errors += c; });
  await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (c) => { out += c; if (out.includes('"port"')) resolve(); });
    child.on('exit', () => reject(new Error('the test service did not start: ' + errors)));
  });
  return { stop: () => child.stdin.end() };
}
// A control or service request to the substitute service; answers its JSON.
async function service(pathname, body) {
  const res = await fetch(`http://127.0.0.1:${SERVICE_PORT}${pathname}`, body === undefined ? {} : { method: 'POST', body: JSON.stringify(body) });
  return res.json();
}
// The bodies of the sync requests the service received so far.
async function syncBodies() {
  return (await service('/test/requests', {})).filter((r) => r.path === '/v1/sync').map((r) => JSON.parse(r.body));
}

// Two computers at once: each its own program, data folder and application id.
function withDocs(docA, docB, body) {
  return withDoc(docA, (a) => withDoc(docB, (b) => body(a, b)));
}

// --- the system's file dialogs, the keyring and the command host ---

// Answers the program's native file dialog titled `title` as a user does
// with the keyboard: in the save dialog the name field takes the whole path,
// in the open dialog Ctrl+L opens the location field. `file` null cancels.
// Key presses go through the X server (xdotool), where GTK takes them.
async function answerFileDialog(title, file, { save = false } = {}) {
  const x = (...args) => spawnSync('xdotool', args, { encoding: 'utf8', timeout: STEP_MS });
  const wid = await waitFor(() => {
    const r = x('search', '--onlyvisible', '--name', `^${title}$`);
    const ids = r.status === 0 ? r.stdout.trim().split('\n').filter(Boolean) : [];
    return ids[ids.length - 1] || null;
  }, `file dialog "${title}"`);
  await sleep(400);
  x('windowfocus', '--sync', wid);
  await sleep(200);
  if (file === null) {
    x('key', '--clearmodifiers', 'Escape');
    return;
  }
  x('key', '--clearmodifiers', save ? 'ctrl+a' : 'ctrl+l');
  await sleep(200);
  x('type', '--delay', '15', file);
  await sleep(300);
  x('key', '--clearmodifiers', 'Return');
}

// Key presses from the X server, as a real keyboard sends them: WebDriver's
// own are made inside the web engine and carry the key and flags the test
// names, not what the engine makes of a key. The program's window takes the
// X focus first. `combos` are xdotool's names ("ctrl+ssharp", "super").
function xdotool(...args) {
  const r = spawnSync('xdotool', args, { encoding: 'utf8', timeout: STEP_MS });
  if (r.status !== 0) throw new Error(`xdotool ${args.join(' ')} failed: ${r.stderr || r.error}`);
  return r.stdout;
}
async function focusProgramWindow() {
  const wid = await waitFor(() => {
    const r = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^VELQUOR$'], { encoding: 'utf8', timeout: STEP_MS });
    const ids = r.status === 0 ? r.stdout.trim().split('\n').filter(Boolean) : [];
    return ids[ids.length - 1] || null;
  }, 'the program window on the display');
  xdotool('windowfocus', '--sync', wid);
}
async function xkeys(...combos) {
  for (const combo of combos) {
    xdotool('key', '--delay', '40', combo);
    await sleep(60);
  }
}
// Holds a key down (`down` true) or lets it go, through the X server.
function xhold(key, down) { xdotool(down ? 'keydown' : 'keyup', key); }
// Sets the keyboard layout of the test's display ("de", "us").
function keyboardLayout(name) {
  const r = spawnSync('setxkbmap', [name], { encoding: 'utf8', timeout: STEP_MS });
  if (r.status !== 0) throw new Error(`setxkbmap ${name} failed: ${r.stderr || r.error}`);
}

// Starts an unlocked keyring of its own on the test's session bus, so that
// the program can remember the master key; answers a function that stops it.
// Start it before any program runs on that bus: a program's first look-up
// lets the bus start a locked keyring that then holds the name.
async function startKeyring() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'velquor-keyring-'));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'data'), XDG_RUNTIME_DIR: home };
  const daemon = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], { env, stdio: ['pipe', 'ignore', 'ignore'] });
  daemon.stdin.end('velquor-test');
  const stop = () => { daemon.kill('SIGTERM'); fs.rmSync(home, { recursive: true, force: true }); };
  const gdbus = (...args) => spawnSync('gdbus', ['call', '--session', ...args], { encoding: 'utf8', timeout: 5000 }).stdout || '';
  try {
    await waitFor(() => gdbus('--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
      '--method', 'org.freedesktop.DBus.NameHasOwner', 'org.freedesktop.secrets').includes('true'), 'keyring on the bus');
    await waitFor(() => gdbus('--dest', 'org.freedesktop.secrets', '--object-path', '/org/freedesktop/secrets/collection/login',
      '--method', 'org.freedesktop.DBus.Properties.Get', 'org.freedesktop.Secret.Collection', 'Locked').includes('false'), 'login keyring unlocked');
  } catch (e) {
    // A daemon left running would keep the test process alive.
    stop();
    throw e;
  }
  return stop;
}

// A session bus of its own that can start no service: a desktop without a
// Secret Service. Answers {env, stop}; `env` points a program at that bus.
async function startBareBus() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velquor-bus-'));
  const config = path.join(dir, 'bus.conf');
  fs.writeFileSync(config, `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=${dir}</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>`);
  const daemon = spawn('dbus-daemon', ['--config-file=' + config, '--nofork', '--print-address'], { stdio: ['ignore', 'pipe', 'ignore'] });
  let out = '';
  daemon.stdout.on('data', (c) => { out += c; });
  const address = await waitFor(() => (out.includes('\n') ? out.trim() : null), 'a bare session bus');
  return {
    env: { DBUS_SESSION_BUS_ADDRESS: address },
    stop: () => { daemon.kill('SIGTERM'); fs.rmSync(dir, { recursive: true, force: true }); },
  };
}

// Runs commands through the command host, one process: answers the `ok`
// values in order, or throws on the first `err`. `extraEnv` joins its environment.
function cmdhost(commands, extraEnv = {}) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'velquor-cmdhost-'));
  const env = { ...process.env, HOME: home, APPDATA: path.join(home, 'appdata'), LOCALAPPDATA: path.join(home, 'local'),
    VELQUOR_KEY_FILE: path.join(home, 'local', 'key.bin'), ...extraEnv };
  try {
    const input = commands.map(([cmd, args], id) => JSON.stringify({ id, cmd, args })).join('\n') + '\n';
    const out = execFileSync(path.join(root, 'build', 'backend', 'velquor-cmdhost'), [], { input, env, encoding: 'utf8', timeout: 60000 });
    const answers = out.split('\n').filter(Boolean).map(l => JSON.parse(l)).filter(a => 'id' in a).sort((a, b) => a.id - b.id);
    return answers.map(a => { if ('err' in a) throw new Error(a.err); return a.ok; });
  } finally {
    fs.rmSync(home, { recursive: true, force: true });
  }
}

// A master key made apart: its metadata, and a text sealed under it.
function ownKey(password, secret) {
  const [setup, enc] = cmdhost([['crypto_setup', { password, remember: false }], ['crypto_encrypt', { text: secret }]]);
  return { meta: setup.crypto, enc };
}
// The plain text of a sealed value under the metadata and password, or the backend's refusal.
function openWith(meta, password, enc) {
  try {
    return cmdhost([['crypto_unlock', { crypto: meta, password, remember: false }], ['crypto_decrypt', { enc }]])[1];
  } catch (e) {
    return e.message;
  }
}

// An export file as another computer's "Exportieren …" writes it.
function writeExport(file, data, exportedAt = T0) {
  fs.writeFileSync(file, JSON.stringify({ app: 'velquor', format: 1, schemaVersion: 1, exportedAt, data }, null, 2));
  return file;
}

// "Importieren …" in the card "Sicherung", the file picked in the open dialog.
async function importFile(app, file) {
  await goTo(app, 'set');
  await waitFor(() => shown(app, '[data-bk="import"]'), 'card "Sicherung"');
  await click(app, '[data-bk="import"]');
  await answerFileDialog('VELQUOR-Sicherung öffnen', file);
  await waitFor(() => shown(app, '#xov .dlg'), 'the import dialog');
}

// Every file under a folder, read whole.
function filesUnder(dir) {
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...filesUnder(p));
    else out.push({ path: p, bytes: fs.readFileSync(p) });
  }
  return out;
}

module.exports = {
  SERVICE_PORT, startService, service, syncBodies, startKeyring, withDocs,
  Key, TEST_MS, PC, T0, VERSION, MARKERS, fixtureDoc, hotkey, snippet, category, readData, readEngine, readJson, waitFor, waitForData,
  started, withDoc, withDocFiles, css, click, goTo, press, typeInto, toastText, waitForToast, recordToasts, waitForToastSeen, text, sendAction, shot, paintedShot, pageShot, showTheme,
  choose, chooseWithInput, chooseByText, shown, dataFolder, sleep, focusOn, retype, focused, dragSteps, dragOver, dropOn, dragOnto,
  answerFileDialog, cmdhost, ownKey, openWith, writeExport, importFile, filesUnder, captureInto, startBareBus, focusProgramWindow, xkeys, xhold, keyboardLayout,
};
