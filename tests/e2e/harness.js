// Starts the real program under WebKitWebDriver, one isolated instance per
// test: its own application id and its own APPDATA, HOME and XDG folders.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { Builder, Capabilities } = require('selenium-webdriver');

const root = path.resolve(__dirname, '..', '..');
const program = process.env.VELQUOR_PROGRAM || path.join(root, 'build', 'backend', 'velquor');
const STEP_MS = 20000;
let counter = 0;

// Rejects when `promise` takes longer than `ms`: no wait in these tests is unbounded.
function within(ms, promise, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms: ${what}`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForPort(port, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (open) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`nothing listens on port ${port}`);
}

// A fresh user for one test: every folder the program may write to.
function isolatedEnv() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'velquor-e2e-'));
  const env = { ...process.env };
  Object.assign(env, {
    HOME: home,
    APPDATA: path.join(home, 'appdata'),
    LOCALAPPDATA: path.join(home, 'localappdata'),
    VELQUOR_KEY_FILE: path.join(home, 'localappdata', 'Velquor', 'key.bin'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_STATE_HOME: path.join(home, 'state'),
    VELQUOR_APP_ID: `de.velquor.e2e.p${process.pid}n${++counter}t${Date.now()}`,
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
  });
  for (const dir of ['appdata', 'localappdata', 'config', 'data', 'cache', 'state'])
    fs.mkdirSync(path.join(home, dir), { recursive: true });
  return { home, env };
}

// Starts the program with `args` under a new driver and session.
// `prepare(home, env)` may place files and answer the program to start
// instead of the built one.
async function startApp(args = [], extraEnv = {}, prepare = null) {
  const { home, env } = isolatedEnv();
  Object.assign(env, extraEnv);
  const binary = (prepare && prepare(home, env)) || program;
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let driverLog = '';
  driverProcess.stderr.on('data', (chunk) => { driverLog += chunk; });
  const app = { home, env, program: binary, driver: null, driverProcess, log: () => driverLog };
  try {
    await waitForPort(port, STEP_MS);
    const capabilities = new Capabilities();
    capabilities.setBrowserName('velquor');
    capabilities.set('webkitgtk:browserOptions', { binary, args: ['--automation', ...args] });
    app.driver = await within(STEP_MS,
      new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build(),
      'new WebDriver session');
    await app.driver.manage().setTimeouts({ script: STEP_MS, pageLoad: STEP_MS, implicit: 0 });
  } catch (error) {
    await stopApp(app);
    error.message += `\n${driverLog}`;
    throw error;
  }
  return app;
}

async function stopApp(app) {
  if (app.driver) {
    await within(STEP_MS, app.driver.quit(), 'quit the session').catch(() => {});
    app.driver = null;
  }
  if (app.driverProcess.exitCode === null) {
    const ended = new Promise((resolve) => app.driverProcess.once('exit', resolve));
    app.driverProcess.kill('SIGTERM');
    await within(5000, ended, 'driver exit').catch(() => app.driverProcess.kill('SIGKILL'));
  }
  fs.rmSync(app.home, { recursive: true, force: true });
}

// Runs `body(app)` with a started program and always ends it.
async function withApp(args, body, extraEnv = {}, prepare = null) {
  const app = await startApp(args, extraEnv, prepare);
  try {
    await body(app);
  } finally {
    await stopApp(app);
  }
}

// Calls a command across the bridge from inside the page; answers
// {ok: value} or {err: text} so the test sees exactly what the page sees.
function invoke(app, name, args) {
  return within(STEP_MS, app.driver.executeAsyncScript(function (name, args, done) {
    window.__velquor.invoke(name, args).then((ok) => done({ ok }), (err) => done({ err }));
  }, name, args), `invoke ${name}`);
}

// Starts the program a second time with the same identity; answers its exit code.
function secondStart(app, args) {
  return within(STEP_MS, new Promise((resolve, reject) => {
    const child = spawn(app.program, args, { env: app.env, stdio: ['ignore', 'ignore', 'pipe'] });
    let errors = '';
    child.stderr.on('data', (chunk) => { errors += chunk; });
    child.on('error', reject);
    child.on('exit', (code, signal) => resolve({ code, signal, errors }));
  }), 'second start');
}

// Polls `check` in the page until it answers true.
async function waitInPage(app, check, what, ms = STEP_MS) {
  const end = Date.now() + ms;
  for (;;) {
    if (await app.driver.executeScript(check)) return;
    if (Date.now() > end) throw new Error(`page never reached: ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

module.exports = { program, freePort, waitForPort, startApp, stopApp, withApp, invoke, secondStart, waitInPage, within, STEP_MS };
