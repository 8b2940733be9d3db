// The real program under Xvfb, driven through WebKitWebDriver: the page under
// its policy, the command bridge, the backend's event, single instance and
// the background start. One program and one session at a time.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { withApp, invoke, secondStart, waitInPage, within, STEP_MS } = require('./harness');
const { withDoc, fixtureDoc, snippet, readData, readEngine, VERSION } = require('./kit');

// The deepest argument value the backend reads, as it names it.
const depthHeader = fs.readFileSync(path.join(__dirname, '../../backend/src/util/json_depth.h'), 'utf8');
const READ_DEPTH = ['json_depth_limit', 'json_envelope_room']
  .map((name) => Number(depthHeader.match(new RegExp(`${name} = (\\d+);`))[1])).reduce((a, b) => a + b);
const CSP = "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:";
const TEST_MS = 90000;

function pageState(app) {
  return app.driver.executeScript(
    'return {visibility: document.visibilityState, width: innerWidth, height: innerHeight, url: location.href, title: document.title, ready: document.readyState}');
}

test('the page loads from the embedded assets under the policy', { timeout: TEST_MS }, async () => {
  await withApp([], async (app) => {
    await waitInPage(app, 'return document.readyState === "complete"', 'page loaded');
    const state = await pageState(app);
    assert.equal(state.url, 'app://localhost/index.html');
    assert.equal(state.title, 'VELQUOR');
    // The window "main" is shown by a start without an action, at its size.
    await waitInPage(app, 'return document.visibilityState === "visible"', 'window shown');
    assert.deepEqual([state.width, state.height], [1100, 720]);

    // Every response carries the policy and its type; unknown paths are 404.
    const responses = await within(STEP_MS, app.driver.executeAsyncScript(function (done) {
      const paths = ['/index.html'];
      for (const el of document.querySelectorAll('script[src], link[rel=stylesheet]'))
        paths.push(new URL(el.src || el.href).pathname);
      paths.push('/no-such-file.js');
      Promise.all(paths.map((p) => fetch(p).then((r) => ({ path: p, status: r.status,
        csp: r.headers.get('content-security-policy'), type: r.headers.get('content-type') }))))
        .then(done, (e) => done(String(e)));
    }), 'fetch assets');
    assert.ok(Array.isArray(responses), String(responses));
    assert.ok(responses.length >= 3, JSON.stringify(responses));
    for (const r of responses) assert.equal(r.csp, CSP, r.path);
    const missing = responses.pop();
    assert.equal(missing.status, 404);
    for (const r of responses) {
      assert.equal(r.status, 200, r.path);
      const expected = r.path.endsWith('.js') ? 'text/javascript' : r.path.endsWith('.css') ? 'text/css' : 'text/html';
      assert.ok(r.type.startsWith(expected), `${r.path}: ${r.type}`);
    }

    // The policy is enforced: an inline script is refused and reported.
    const inline = await within(STEP_MS, app.driver.executeAsyncScript(function (done) {
      let violation = null;
      document.addEventListener('securitypolicyviolation', (e) => { violation = e.effectiveDirective; }, { once: true });
      const script = document.createElement('script');
      script.textContent = 'window.__inlineRan = true;';
      document.head.appendChild(script);
      setTimeout(() => done({ ran: window.__inlineRan === true, violation }), 300);
    }), 'inline script');
    assert.equal(inline.ran, false);
    assert.match(String(inline.violation), /^script-src/);
  });
});

test('invoke answers and rejects across the bridge', { timeout: TEST_MS }, async () => {
  await withApp([], async (app) => {
    assert.deepEqual(await invoke(app, 'app_version', {}), { ok: VERSION });
    assert.deepEqual(await invoke(app, 'is_background', {}), { ok: false });
    // The page stores its first document on its own, filled with the default
    // entries in several saves; wait for the last migration's marker and the writes after it.
    let loaded;
    for (let i = 0; i < 100; i++) {
      loaded = await invoke(app, 'load_data', {});
      if (loaded.ok && JSON.parse(loaded.ok).settings.launchApproved === true) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    await new Promise((r) => setTimeout(r, 500));
    loaded = await invoke(app, 'load_data', {});
    assert.equal(typeof loaded.ok, 'string', JSON.stringify(loaded));
    assert.notEqual(loaded.ok, '');
    assert.deepEqual(await invoke(app, 'save_data', { json: loaded.ok }), { ok: null });
    assert.deepEqual(await invoke(app, 'load_data', {}), loaded);
    assert.deepEqual(await invoke(app, 'open_url', { url: 'http://velquor.de' }), { err: 'Ungültige Adresse.' });
    assert.deepEqual(await invoke(app, 'no_such_command', {}), { err: 'Command no_such_command not found' });
    const missing = await invoke(app, 'open_url', {});
    assert.match(missing.err, /^invalid args `url` for command `open_url`/);
    // A value nested deeper than any page makes is refused with its depth,
    // whatever the command, and the program lives on: through the page's
    // own call, and as a message far too deep for the page's JSON writer.
    const tooDeep = (key, name) => `invalid args \`${key}\` for command \`${name}\`: nested deeper than ${READ_DEPTH} levels`;
    for (const [name, key, levels] of [['auto_test', 'entry', 1000], ['sync_request', 'body', READ_DEPTH + 1]]) {
      const deep = await within(STEP_MS, app.driver.executeAsyncScript(function (name, key, levels, done) {
        let v = 1;
        for (let i = 0; i < levels; i++) v = i % 2 ? [v] : { a: v };
        window.__velquor.invoke(name, { [key]: v, state: 0 }).then((ok) => done({ ok }), (err) => done({ err }));
      }, name, key, levels), `deep ${name}`);
      assert.deepEqual(deep, { err: tooDeep(key, name) });
    }
    for (const name of ['auto_test', 'debug_start']) {
      const answer = await within(STEP_MS, app.driver.executeAsyncScript(function (name, levels, done) {
        const text = `{"cmd":"${name}","args":{"entry":${'['.repeat(levels)}${']'.repeat(levels)},"state":0}}`;
        window.webkit.messageHandlers.velquor.postMessage(text).then(done, (e) => done(String(e)));
      }, name, 150000), `far too deep ${name}`);
      assert.deepEqual(JSON.parse(answer), { err: tooDeep('entry', name) });
    }
    assert.deepEqual(await invoke(app, 'app_version', {}), { ok: VERSION });
    // Texts cross both ways unchanged, also outside ASCII.
    const odd = 'x_Ä€😀\u2028"\\</script>';
    assert.deepEqual(await invoke(app, odd, {}), { err: `Command ${odd} not found` });
    // Calls made at once are answered each by their own promise.
    const many = await within(STEP_MS, app.driver.executeAsyncScript(function (done) {
      Promise.all(Array.from({ length: 20 }, () => window.__velquor.invoke('app_version')))
        .then(done, (e) => done(String(e)));
    }), 'parallel calls');
    assert.deepEqual(many, Array(20).fill(VERSION));
  });
});

test('a long text crosses the bridge whole and in the order of the calls', { timeout: TEST_MS }, async () => {
  // Long enough to travel ahead of its call, with what escaping and UTF-8 could break.
  const long = 'Zeile "ä€😀" \\ \t\r\n</script>'.repeat(4000);
  const doc = fixtureDoc({ snippets: [snippet({ id: 'lang', text: long })] });
  const json = JSON.stringify(doc);
  await withDoc(fixtureDoc(), async (app) => {
    const seen = await within(STEP_MS, app.driver.executeAsyncScript(function (json, done) {
      (async () => {
        const bridge = window.__velquor;
        // Not awaited: the short call made after it must find the document saved.
        const saving = bridge.invoke('save_data', { json });
        const loaded = await bridge.invoke('load_data');
        const saved = await saving;
        const refused = await bridge.invoke('save_data', { json: json.slice(0, -1) }).then(() => 'saved', (e) => e);
        const unsent = await window.webkit.messageHandlers.velquor.postMessage(
          JSON.stringify({ cmd: 'save_data', args: {}, texts: { json: '999999' } }));
        const strayKey = await fetch('/__velquor/upload/x', { method: 'POST', body: 'a' }).then((r) => r.status);
        // Only a string's body is read: WebKit fails on reading a Blob's.
        const blob = await fetch('/__velquor/upload/7', { method: 'POST', body: new Blob(['a'], { type: 'text/plain' }) })
          .then((r) => r.status);
        const still = await bridge.invoke('app_version');
        done({ same: loaded === json, saved, refused, unsent, strayKey, blob, still });
      })().catch((error) => done({ error: String(error) }));
    }, json), 'long text calls');
    assert.equal(seen.error, undefined, seen.error);
    assert.equal(seen.same, true);
    assert.equal(seen.saved, null);
    assert.match(seen.refused, /^Ungültige Daten: /);
    assert.deepEqual(JSON.parse(seen.unsent), { err: 'invalid request: a long text did not arrive' });
    assert.equal(seen.strayKey, 404);
    assert.equal(seen.blob, 415);
    assert.equal(seen.still, VERSION);
    // The refused save left the saved files as they were.
    assert.equal(readData(app).snippets[0].text, long);
    const line = readEngine(app).split('\n').find((l) => l.startsWith('lang\t'));
    assert.equal(line, `lang\tinstant\t${'Zeile "ä€😀" \\\\ \\t\\n</script>'.repeat(4000)}`);
  });
});

test('the backend event reaches a listener', { timeout: TEST_MS }, async () => {
  await withApp([], async (app) => {
    await app.driver.executeScript(`
      window.__events = [];
      window.__velquor.listen('velquor-action', (e) => window.__events.push(e));`);
    const second = await secondStart(app, ['--action=add']);
    assert.equal(second.code, 0, second.errors);
    await waitInPage(app, 'return window.__events.length > 0', 'event delivered');
    const events = await app.driver.executeScript('return window.__events');
    assert.equal(events[0].event, 'velquor-action');
  });
});

test('a second start hands its arguments to the running instance and exits 0', { timeout: TEST_MS }, async () => {
  await withApp([], async (app) => {
    await waitInPage(app, 'return document.visibilityState === "visible"', 'window shown');
    // A sync start handed over changes nothing: the running window stays, not in the background.
    const second = await secondStart(app, ['--action=sync']);
    assert.deepEqual([second.code, second.signal], [0, null], second.errors);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal((await pageState(app)).visibility, 'visible');
    assert.deepEqual(await invoke(app, 'is_background', {}), { ok: false });
  });
  // A plain start while a background run is under way brings its window up
  // and keeps the program: the background run ends without ending it.
  await withApp(['--action=sync'], async (app) => {
    const second = await secondStart(app, []);
    assert.deepEqual([second.code, second.signal], [0, null], second.errors);
    await waitInPage(app, 'return document.visibilityState === "visible"', 'window shown');
    assert.deepEqual(await invoke(app, 'is_background', {}), { ok: false });
    await new Promise((r) => setTimeout(r, 2500));
    assert.deepEqual(await invoke(app, 'app_version', {}), { ok: VERSION });
  });
});

// The program installed beside the stand-in engine, which records its start.
function installWithEngine(home, env) {
  const fs = require('node:fs');
  const path = require('node:path');
  const folder = path.join(home, 'Velquor Programme');
  fs.mkdirSync(folder, { recursive: true });
  fs.copyFileSync(require('./harness').program, path.join(folder, 'velquor'));
  fs.chmodSync(path.join(folder, 'velquor'), 0o755);
  fs.copyFileSync(path.join(__dirname, '..', 'engine-standin', 'standin.sh'), path.join(folder, 'velquor-engine.exe'));
  fs.chmodSync(path.join(folder, 'velquor-engine.exe'), 0o755);
  env.VELQUOR_STANDIN_LOG = path.join(home, 'engine-started.txt');
  return path.join(folder, 'velquor');
}

test('a start with --action=sync stays hidden, starts no engine and ends without an account', { timeout: TEST_MS }, async () => {
  const fs = require('node:fs');
  await withApp(['--action=sync'], async (app) => {
    await waitInPage(app, 'return document.readyState === "complete"', 'page loaded');
    assert.equal((await pageState(app)).visibility, 'hidden');
    const pid = programPid(app);
    assert.ok(pid, 'the program runs');
    // Nobody is signed in: the background run has nothing to do and ends the program.
    await waitForExit(pid, STEP_MS);
    assert.equal(fs.existsSync(app.env.VELQUOR_STANDIN_LOG), false, 'the engine was started');
  }, {}, installWithEngine);
  // The same installation without the action starts the engine and shows the window.
  await withApp([], async (app) => {
    await waitInPage(app, 'return document.visibilityState === "visible"', 'window shown');
    const end = Date.now() + STEP_MS;
    while (!fs.existsSync(app.env.VELQUOR_STANDIN_LOG) && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
    assert.match(fs.readFileSync(app.env.VELQUOR_STANDIN_LOG, 'utf8'), /velquor-engine\.exe/);
    assert.deepEqual(await invoke(app, 'is_background', {}), { ok: false });
  }, {}, installWithEngine);
});

test('without a session bus the program starts alone and says so', { timeout: TEST_MS }, async () => {
  await withApp([], async (app) => {
    await waitInPage(app, 'return document.readyState === "complete"', 'page loaded');
    assert.deepEqual(await invoke(app, 'app_version', {}), { ok: VERSION });
    assert.match(app.log(), /no session bus; starting as a non-unique instance/);
  }, { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/velquor-bus' });
});

// The program's own process: the driver's child named velquor.
function programPid(app) {
  const fs = require('node:fs');
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === app.driverProcess.pid && stat.includes('(velquor)')) return Number(entry);
    } catch { /* gone meanwhile */ }
  }
  return null;
}

async function waitForExit(pid, ms) {
  const fs = require('node:fs');
  const end = Date.now() + ms;
  for (;;) {
    let state = null;
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      state = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[0];
    } catch { return; }
    if (state === 'Z') return; // ended, not yet reaped by the driver
    if (Date.now() > end) throw new Error(`process ${pid} still runs`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const endings = [
  { name: 'quit_app', end: (app) => invoke(app, 'quit_app', {}).catch(() => {}) },
  { name: 'closing the window', end: (app) => within(STEP_MS, app.driver.close(), 'close window').catch(() => {}) },
];

for (const ending of endings) {
  test(`${ending.name} ends the program`, { timeout: TEST_MS }, async () => {
    await withApp([], async (app) => {
      await waitInPage(app, 'return document.readyState === "complete"', 'page loaded');
      const pid = programPid(app);
      assert.ok(pid, 'program process found');
      await ending.end(app);
      await waitForExit(pid, STEP_MS);
    });
  });
}

test('the window stays on the embedded page', { timeout: TEST_MS }, async () => {
  await withApp([], async (app) => {
    await waitInPage(app, 'return document.readyState === "complete"', 'page loaded');
    await app.driver.executeScript(`
      window.__stay = true;
      location.href = 'https://example.invalid/';
      window.open('https://example.invalid/other');`);
    await new Promise((r) => setTimeout(r, 1000));
    const state = await app.driver.executeScript('return [location.href, window.__stay === true]');
    assert.deepEqual(state, ['app://localhost/index.html', true]);
    assert.equal((await app.driver.getAllWindowHandles()).length, 1);
  });
});

test('a file dialog opens over the window and a quit while it is open still ends the program', { timeout: TEST_MS }, async () => {
  await withApp([], async (app) => {
    await waitInPage(app, 'return document.readyState === "complete"', 'page loaded');
    const pid = programPid(app);
    await app.driver.executeScript(`
      window.__dialog = 'open';
      window.__velquor.invoke('export_save', { content: '{}', name: 'velquor-test.velquor' })
        .then((a) => { window.__dialog = a; }, (e) => { window.__dialog = 'error ' + e; });`);
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(await app.driver.executeScript('return window.__dialog'), 'open');
    if (process.env.VELQUOR_E2E_SHOTS) {
      require('node:child_process').execFileSync(
        require('node:path').join(__dirname, '..', '..', 'build', 'backend', 'velquor-screengrab'),
        [require('node:path').join(process.env.VELQUOR_E2E_SHOTS, 'dialog.png')]);
    }
    await invoke(app, 'quit_app', {}).catch(() => {});
    await waitForExit(pid, STEP_MS);
  });
});
