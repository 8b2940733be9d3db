// The page's frame in the real program: the first start, a stored document
// the page must not write over, the order of saves, the emergency switch,
// tooltips and the theme. Controls whose pages are not drawn yet are placed
// into the page; the frame's document-wide listeners handle them as
// they handle the real ones.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { program, withApp, invoke, waitInPage, within, STEP_MS } = require('./harness');

const TEST_MS = 90000;
const root = path.resolve(__dirname, '..', '..');
const SHOTS = path.join(root, 'build', 'e2e-artifacts');
const LOAD_FAILED = 'Daten konnten nicht geladen werden: ';
const SAVE_FAILED = 'Speichern fehlgeschlagen: ';

const dataFolder = (home) => path.join(home, 'appdata', 'Velquor');
const dataFile = (app) => path.join(dataFolder(app.home), 'data.json');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Places `files` (name -> content) in the data folder before the program starts.
function withDataFiles(files) {
  return (home) => {
    fs.mkdirSync(dataFolder(home), { recursive: true });
    for (const [name, content] of Object.entries(files)) fs.writeFileSync(path.join(dataFolder(home), name), content);
    return null;
  };
}

// A copy of the program with the installer's theme choice beside it.
function installedWithTheme(themeText) {
  return (home) => {
    const folder = path.join(home, 'Velquor Programme');
    fs.mkdirSync(folder, { recursive: true });
    const copy = path.join(folder, 'velquor');
    fs.copyFileSync(program, copy);
    fs.chmodSync(copy, 0o755);
    if (themeText !== null) fs.writeFileSync(path.join(folder, 'install-theme.txt'), themeText);
    return copy;
  };
}

async function waitFor(check, what, ms = STEP_MS) {
  const end = Date.now() + ms;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`never reached: ${what}`);
    await sleep(100);
  }
}

function readJson(file) {
  try { return JSON.parse(fs.readFileSync(file, 'utf8')); } catch { return null; }
}

// The start sequence has run to its end (loaded or not).
function started(app) {
  return waitInPage(app, 'return document.querySelectorAll("#nav-modules [data-go]").length > 0', 'start sequence done');
}

function toastText(app) {
  return app.driver.executeScript('const t = document.getElementById("toast"); return t.classList.contains("show") ? t.textContent : ""');
}

// Puts controls into the page, outside the page area so that a redraw keeps
// them, and floating so that the frame's layout stays as it is.
async function place(app, markup) {
  await app.driver.executeScript(`let box = document.getElementById('probes');
    if (!box) {
      box = document.createElement('div');
      box.id = 'probes';
      box.style.cssText = 'position:fixed;right:16px;bottom:48px;display:flex;gap:8px;z-index:5';
      document.body.appendChild(box);
    }
    box.insertAdjacentHTML('beforeend', arguments[0]);`, markup);
}

function grab(name) {
  fs.mkdirSync(SHOTS, { recursive: true });
  execFileSync(path.join(root, 'build', 'backend', 'velquor-screengrab'), [path.join(SHOTS, name)], { timeout: STEP_MS });
}

const firstStarts = [
  // The harness's desktop reports a light colour scheme unless GTK_THEME asks for a dark one.
  { name: 'the installer chose dark', install: 'dark\n', env: {}, stored: 'dark', shown: 'dark' },
  { name: 'the installer chose light on a dark desktop', install: ' Light ', env: { GTK_THEME: 'Adwaita:dark' }, stored: 'light', shown: 'light' },
  { name: 'an unknown installer choice falls back to the default', install: 'purple', env: {}, stored: 'system', shown: 'light' },
  { name: 'no installer choice, dark desktop: the system theme', install: null, env: { GTK_THEME: 'Adwaita:dark' }, stored: 'system', shown: 'dark' },
];

for (const c of firstStarts) {
  test(`first start without data.json: ${c.name}`, { timeout: TEST_MS }, async () => {
    await withApp([], async (app) => {
      await started(app);
      const saved = await waitFor(() => readJson(dataFile(app)), 'data.json written');
      assert.equal(saved.schemaVersion, 1);
      assert.equal(saved.settings.theme, c.stored);
      assert.equal(await app.driver.executeScript('return document.documentElement.getAttribute("data-theme")'), c.shown);

      // This PC got its id and its entry, named after the computer.
      const pcId = saved.settings.pcId;
      assert.match(pcId, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
      const name = (await invoke(app, 'computer_name', {})).ok;
      assert.equal(saved.settings.pcs[pcId].name, name || 'Dieser PC');
      assert.match(saved.settings.pcs[pcId].color, /^#[0-9A-F]{6}$/);
      // The first page of the default sidebar order is drawn as the current one.
      assert.equal(await app.driver.executeScript('return document.querySelector("#nav-modules [aria-current=page]").dataset.go'), 'google');
    }, c.env, installedWithTheme(c.install));
  });
}

const unreadable = [
  { name: 'from a newer version', text: '{"schemaVersion":2,"categories":[],"snippets":[],"hotkeys":[],"settings":{"theme":"dark"}}\n',
    reason: /^data\.json stammt von einer neueren Version/ },
  { name: 'damaged', text: '{"schemaVersion":1,"categories":[', reason: /^data\.json ist beschädigt: / },
  { name: 'padded with NUL bytes', text: '{"schemaVersion":1,"categories":[],"snippets":[],"hotkeys":[]}' + '\0'.repeat(64),
    reason: /^data\.json ist beschädigt: .*NUL/ },
  { name: 'JSON that is no document', text: '{"schemaVersion":1,"snippets":{}}', reason: /^Die Datei enthält kein gültiges Datendokument\.$/ },
  // The backend would refuse every save of it.
  { name: 'without a schema version', text: '{"categories":[],"snippets":[],"hotkeys":[],"settings":{"theme":"dark"}}',
    reason: /^Unbekannte Schema-Version\.$/ },
];

for (const c of unreadable) {
  test(`a stored data.json ${c.name} is never written over`, { timeout: TEST_MS }, async () => {
    await withApp([], async (app) => {
      await started(app);
      const before = Buffer.from(c.text);
      const shown = await toastText(app);
      assert.ok(shown.startsWith(LOAD_FAILED), shown);
      const reason = shown.slice(LOAD_FAILED.length);
      assert.match(reason, c.reason);
      // The page still draws on an empty document.
      assert.ok(await app.driver.executeScript('return document.querySelectorAll("#nav-modules [data-go]").length') > 0);

      // A hint folded by a click would save: refused with the load's reason.
      await place(app, '<button type="button" id="probe-info" data-info="google">Hinweis</button>');
      await app.driver.findElement({ id: 'probe-info' }).click();
      await waitInPage(app, 'return document.getElementById("toast").textContent.startsWith("Speichern")', 'save refused');
      assert.equal(await toastText(app), SAVE_FAILED + reason);
      // So is the theme choice, and nothing is written either.
      await place(app, '<select id="theme"><option value="dark">Dunkel</option><option value="light">Hell</option></select>');
      await app.driver.executeScript(`const s = document.getElementById('theme');
        s.value = 'light'; s.dispatchEvent(new Event('change', { bubbles: true }));`);
      assert.equal(await toastText(app), SAVE_FAILED + reason);
      await sleep(300);
      assert.deepEqual(fs.readFileSync(dataFile(app)), before);
      assert.deepEqual(fs.readdirSync(dataFolder(app.home)).filter((f) => f.startsWith('data')), ['data.json']);
    }, {}, withDataFiles({ 'data.json': c.text }));
  });
}

test('saves land in call order: the file ends with the last change', { timeout: TEST_MS }, async () => {
  await withApp([], async (app) => {
    await started(app);
    await waitFor(() => readJson(dataFile(app)), 'first save');
    await place(app, '<button type="button" id="probe-info" data-info="google">Hinweis</button>');
    const folded = () => (readJson(dataFile(app)) || { settings: {} }).settings.infoClosed?.google;
    // Each click folds or opens the hint and saves at once; the writes queue up behind each other.
    for (const clicks of [2, 25]) {
      await app.driver.executeScript(`const b = document.getElementById('probe-info');
        for (let i = 0; i < arguments[0]; i++) b.click();`, clicks);
      const want = clicks % 2 === 0 ? 0 : 1;
      await waitFor(() => folded() === want, `${clicks} clicks saved`);
      // The defaults make each write larger: wait until no write follows for a while.
      let last = '';
      for (let quiet = 0; quiet < 5;) {
        await sleep(200);
        const now = fs.readFileSync(dataFile(app), 'utf8');
        quiet = now === last ? quiet + 1 : 0;
        last = now;
      }
      assert.equal(folded(), want, `${clicks} clicks: a late write did not win`);
    }
  });
});

test('the emergency switch suspends and resumes all shortcuts', { timeout: TEST_MS }, async () => {
  await withApp([], async (app) => {
    await started(app);
    const request = path.join(dataFolder(app.home), 'suspend-request.txt');
    const state = () => app.driver.executeScript(`const b = document.getElementById('sc-toggle');
      return [b.textContent, b.getAttribute('aria-pressed'), b.getAttribute('data-tip')]`);
    assert.deepEqual(await state(), ['Alle Shortcuts ausschalten', 'false',
      'Alle Shortcuts sofort ausschalten – hilft, wenn einer in einem Programm stört']);

    await app.driver.findElement({ id: 'sc-toggle' }).click();
    await waitFor(() => fs.existsSync(request) && fs.readFileSync(request, 'utf8') === '1', 'suspend request 1');
    await waitInPage(app, 'return document.getElementById("sc-toggle").getAttribute("aria-pressed") === "true"', 'switch pressed');
    assert.deepEqual(await state(), ['Alle Shortcuts einschalten', 'true', 'Shortcuts sind ausgeschaltet – hier wieder einschalten']);

    await app.driver.findElement({ id: 'sc-toggle' }).click();
    await waitFor(() => fs.readFileSync(request, 'utf8') === '0', 'suspend request 0');
    await waitInPage(app, 'return document.getElementById("sc-toggle").getAttribute("aria-pressed") === "false"', 'switch released');

    // A request that cannot be written changes nothing and says so.
    fs.rmSync(request);
    fs.mkdirSync(request);
    await app.driver.findElement({ id: 'sc-toggle' }).click();
    await waitInPage(app, 'return document.getElementById("toast").textContent.startsWith("Das hat nicht geklappt: ")', 'failure shown');
    assert.equal((await state())[1], 'false');
  });
});

test('the switch starts pressed when the engine reports the shortcuts suspended', { timeout: TEST_MS }, async () => {
  await withApp([], async (app) => {
    await started(app);
    assert.equal(await app.driver.executeScript('return document.getElementById("sc-toggle").textContent'), 'Alle Shortcuts einschalten');
  }, {}, withDataFiles({ 'shortcuts-state.txt': 'aus\r\n' }));
});

test('tooltips off hide both the text and the key hint', { timeout: TEST_MS }, async () => {
  await withApp([], async (app) => {
    await started(app);
    await place(app, '<button type="button" id="probe-tip" data-tip="Erklärung\nzweite Zeile" data-sc="Strg+Alt+V">Tipp</button>' +
      '<button type="button" id="probe-sc" data-sc="Win+Q">Nur Taste</button>' +
      '<input type="checkbox" id="tips" checked>');
    // Moves the pointer onto the element and waits past the tooltip's delay.
    const hover = async (id) => {
      await app.driver.actions().move({ x: 1, y: 1 }).perform();
      await app.driver.actions().move({ origin: app.driver.findElement({ id }) }).perform();
      await sleep(700);
    };
    const tipShown = () => waitInPage(app, 'return !document.getElementById("tip").hidden', 'tooltip shown');
    const tipState = () => app.driver.executeScript(`const t = document.getElementById('tip');
      return t.hidden ? null : [(t.querySelector('.tip-sc') || {}).textContent || '', (t.querySelector('.tip-t') || {}).textContent || ''];`);

    await hover('probe-tip');
    await tipShown();
    assert.deepEqual(await tipState(), ['Strg+Alt+V', 'Erklärung\nzweite Zeile']);
    await hover('probe-sc');
    await tipShown();
    assert.deepEqual(await tipState(), ['Win+Q', '']);

    // Switching off hides the tooltip at once, and no element shows one afterwards.
    await app.driver.executeScript(`const t = document.getElementById('tips');
      t.checked = false; t.dispatchEvent(new Event('change', { bubbles: true }));`);
    assert.equal(await tipState(), null);
    for (const id of ['probe-tip', 'probe-sc']) {
      await hover(id);
      assert.equal(await tipState(), null, id);
    }
    await app.driver.executeScript('document.getElementById("probe-tip").focus()');
    assert.equal(await tipState(), null);
    await waitFor(() => (readJson(dataFile(app)) || { settings: {} }).settings.tooltips === false, 'tooltips off saved');
  });
});

test('the theme follows the preference', { timeout: TEST_MS }, async () => {
  await withApp([], async (app) => {
    await started(app);
    await place(app, '<select id="theme"><option value="system">System</option>' +
      '<option value="light">Hell</option><option value="dark">Dunkel</option><option value="sepia">Sepia</option></select>');
    const choose = (value) => app.driver.executeScript(`const s = document.getElementById('theme');
      s.value = arguments[0]; s.dispatchEvent(new Event('change', { bubbles: true }));`, value);
    const shown = () => app.driver.executeScript(
      'return [document.documentElement.getAttribute("data-theme"), localStorage.getItem("vq-theme")]');

    // The harness's desktop reports a light colour scheme; an unknown preference counts as the system's.
    const steps = [
      { choice: 'dark', pref: 'dark', theme: 'dark', shot: 'frame-dark.png' },
      { choice: 'light', pref: 'light', theme: 'light', shot: 'frame-light.png' },
      { choice: 'system', pref: 'system', theme: 'light' },
      { choice: 'dark', pref: 'dark', theme: 'dark' },
      { choice: 'sepia', pref: 'system', theme: 'light' },
    ];
    for (const s of steps) {
      await choose(s.choice);
      assert.deepEqual(await shown(), [s.theme, s.pref], s.choice);
      await waitFor(() => (readJson(dataFile(app)) || { settings: {} }).settings.theme === s.pref, `${s.choice} saved`);
      if (s.shot) {
        await sleep(300);
        grab(s.shot);
      }
    }
  });
});
