// Start-up figures of the real program under Xvfb: from the process start to
// the page's first contentful paint, and the resident memory once it shows.
// Run: xvfb-run -a dbus-run-session node tests/e2e/startup-bench.js [RUNS]
'use strict';

const fs = require('node:fs');
const { startApp, stopApp, waitInPage } = require('./harness');

const ticksPerSecond = 100; // USER_HZ on Linux
const bootEpochMs = Number(/^btime (\d+)$/m.exec(fs.readFileSync('/proc/stat', 'utf8'))[1]) * 1000;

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
  return bootEpochMs + (Number(fields[19]) * 1000) / ticksPerSecond;
}

function rssKiB(pid) {
  const m = /^VmRSS:\s+(\d+) kB$/m.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) : 0;
}

function name(pid) {
  return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
}

async function once() {
  const app = await startApp([]);
  try {
    await waitInPage(app, "return performance.getEntriesByType('paint').some(e => e.name === 'first-contentful-paint')",
      'first paint');
    const paint = await app.driver.executeScript(
      "return performance.timeOrigin + performance.getEntriesByType('paint').find(e => e.name === 'first-contentful-paint').startTime");
    const program = children(app.driverProcess.pid).find((pid) => name(pid) === 'velquor');
    const helpers = children(program);
    const memory = { velquor: rssKiB(program) };
    for (const pid of helpers) memory[name(pid)] = (memory[name(pid)] || 0) + rssKiB(pid);
    return { firstPaintMs: paint - startEpochMs(program), memory };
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
  for (const key of Object.keys(results[0].memory))
    console.log(`resident ${key}: median ${(median(results.map((r) => r.memory[key] || 0)) / 1024).toFixed(1)} MiB`);
})().catch((error) => { console.error(error); process.exitCode = 1; });
