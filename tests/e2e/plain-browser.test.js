// The page alone in a plain browser, served as static files: the same
// modules load, the document lives in local storage, and nothing that needs
// the program is offered.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Builder, Capabilities } = require('selenium-webdriver');
const { within, freePort, waitForPort, STEP_MS } = require('./harness');

const root = path.resolve(__dirname, '..', '..');
const BROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

async function waitInPage(driver, script, what) {
  const end = Date.now() + STEP_MS;
  for (;;) {
    if (await driver.executeScript(script)) return;
    if (Date.now() > end) throw new Error(`page never reached: ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

test('the page runs in a plain browser from a static file server', { timeout: 90000, skip: !fs.existsSync(BROWSER) && 'no MiniBrowser' }, async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'velquor-plain-'));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_CONFIG_HOME: path.join(home, 'config'), WEBKIT_DISABLE_DMABUF_RENDERER: '1' };
  const webPort = await freePort();
  const driverPort = await freePort();
  const server = spawn('python3', ['-m', 'http.server', String(webPort), '--bind', '127.0.0.1', '-d', path.join(root, 'src')], { stdio: 'ignore', env });
  const driverProcess = spawn('WebKitWebDriver', [`--port=${driverPort}`], { stdio: 'ignore', env });
  let driver = null;
  try {
    await waitForPort(webPort, STEP_MS);
    await waitForPort(driverPort, STEP_MS);
    const caps = new Capabilities();
    caps.setBrowserName('MiniBrowser');
    caps.set('webkitgtk:browserOptions', { binary: BROWSER, args: ['--automation'] });
    driver = await within(STEP_MS, new Builder().usingServer(`http://127.0.0.1:${driverPort}`).withCapabilities(caps).build(), 'session');
    await driver.manage().setTimeouts({ script: STEP_MS, pageLoad: STEP_MS, implicit: 0 });
    await driver.get(`http://127.0.0.1:${webPort}/`);
    await waitInPage(driver, 'return document.querySelectorAll("#nav-modules [data-go]").length === 8', 'sidebar drawn');
    await waitInPage(driver, 'return !!localStorage.getItem("vq-data")', 'first document stored');
    const first = JSON.parse(await driver.executeScript('return localStorage.getItem("vq-data")'));
    assert.equal(first.schemaVersion, 1);
    assert.match(first.settings.pcId, /^[0-9a-f-]{36}$/);
    // Without the program there is no emergency switch.
    assert.equal(await driver.executeScript('return document.getElementById("sc-toggle")'), null);

    // A page switch works, and after a reload the same document is back.
    await driver.findElement({ css: '[data-go="set"]' }).click();
    await waitInPage(driver, 'return document.querySelector("[data-go=set]").getAttribute("aria-current") === "page"', 'settings current');
    await driver.navigate().refresh();
    await waitInPage(driver, 'return document.querySelectorAll("#nav-modules [data-go]").length === 8', 'sidebar drawn again');
    const again = JSON.parse(await driver.executeScript('return localStorage.getItem("vq-data")'));
    assert.equal(again.settings.pcId, first.settings.pcId);
  } finally {
    if (driver) await within(STEP_MS, driver.quit(), 'quit').catch(() => {});
    driverProcess.kill('SIGTERM');
    server.kill('SIGTERM');
    fs.rmSync(home, { recursive: true, force: true });
  }
});
