// Start-up figures of the real program under Xvfb: from the process start to
// the page's first contentful paint and to the first complete screen (the
// frame in which the navigation is drawn), and the resident memory then.
// Run: xvfb-run -a dbus-run-session node tests/e2e/startup-bench.js [RUNS]
'use strict';

const fs = require('node:fs');
const { startApp, stopApp, waitInPage } = require('./harness');

const ticksPerSecond = 100; // USER_HZ on Linux
// A process's start is counted in ticks since boot. /proc/stat's btime is
// whole seconds; the clock now less the time since boot (/proc/uptime, in
// hundredths, the same clock the start ticks count on) is exact to a tick.
function bootEpochMs() {
  const before = Date.now();
  const uptimeMs = Number(fs.readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000;
  return (before + Date.now()) / 2 - uptimeMs;
}

function children(pid) {
  const out = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid) out.push(Number(entry));
    } catch { /* gone meanwhile */ }
  }
  return out;
}

function startEpochMs(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return bootEpochMs() + (Number(fields[19]) * 1000) / ticksPerSecond;
}

function rssKiB(pid) {
  const m = /^VmRSS:\s+(\d+) kB$/m.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) : 0;
}

function name(pid) {
  return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
}

// Resolves in the first animation frame that shows the navigation's entries,
// with that frame's time; `live` is false when they were already drawn when
// the watch began, so that the time is only an upper bound.
const navigationDrawn = `
  const done = arguments[arguments.length - 1];
  const drawn = () => document.querySelector('#nav-modules [data-go]') !== null;
  const live = !drawn();
  const frame = () => requestAnimationFrame((t) => drawn() ? done({ at: performance.timeOrigin + t, live }) : frame());
  frame();`;

async function once() {
  const app = await startApp([]);
  try {
    const nav = await app.driver.executeAsyncScript(navigationDrawn);
    await waitInPage(app, "return performance.getEntriesByType('paint').some(e => e.name === 'first-contentful-paint')",
      'first paint');
    const paint = await app.driver.executeScript(
      "return performance.timeOrigin + performance.getEntriesByType('paint').find(e => e.name === 'first-contentful-paint').startTime");
    const program = children(app.driverProcess.pid).find((pid) => name(pid) === 'velquor');
    const helpers = children(program);
    const memory = { velquor: rssKiB(program) };
    for (const pid of helpers) memory[name(pid)] = (memory[name(pid)] || 0) + rssKiB(pid);
    const start = startEpochMs(program);
    return { firstPaintMs: paint - start, navigationDrawnMs: nav.at - start, navigationLive: nav.live, memory };
  } finally {
    await stopApp(app);
  }
}

(async () => {
  const runs = Number(process.argv[2] || 5);
  const results = [];
  for (let i = 0; i < runs; ++i) results.push(await once());
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  console.log(JSON.stringify(results));
  console.log(`start to first paint: median ${median(results.map((r) => r.firstPaintMs)).toFixed(0)} ms over ${runs} runs`);
  console.log(`start to navigation drawn: median ${median(results.map((r) => r.navigationDrawnMs)).toFixed(0)} ms` +
    ` (${results.filter((r) => r.navigationLive).length} of ${runs} seen as it was drawn)`);
  for (const key of Object.keys(results[0].memory))
    console.log(`resident ${key}: median ${(median(results.map((r) => r.memory[key] || 0)) / 1024).toFixed(1)} MiB`);
})().catch((error) => { console.error(error); process.exitCode = 1; });
