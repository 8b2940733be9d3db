// Figures of the large save through the bridge, as the page makes it: the
// time of `__velquor.invoke('save_data', {json})` for 10,000 snippets and
// 1,000 date strings, beside an unknown command with the same payload (the
// bridge's own cost) and the bare write and fsync of the same two files.
// Run: xvfb-run -a dbus-run-session node tests/e2e/save-bench.js [ROUNDS]
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp, stopApp } = require('./harness');

// The document of the backend's save benchmarks (backend/bench/large_document.cpp).
function largeDocument(snippets, dateStrings) {
  const categories = [];
  for (let i = 0; i < 50; ++i) categories.push({ id: `cat-${i}`, windows: [{ exe: `app${i}.exe` }] });
  const list = [];
  for (let i = 0; i < snippets; ++i) {
    const snippet = {
      id: `s${i}`, trigger: `trg${i}`, mode: i % 2 ? 'instant' : 'confirm',
      text: `Sehr geehrte Damen und Herren,\n\tZeile ${i} mit \\ Backslash`, categoryId: `cat-${i % 50}`,
    };
    if (i % 10 === 0) Object.assign(snippet, { winMode: 'own', windows: [{ exe: ' own.exe ' }] });
    list.push(snippet);
  }
  const dates = [];
  for (let i = 0; i < dateStrings; ++i) dates.push({ trigger: `dd${i}`, format: 'dd.MM.yyyy', ask: i % 3 === 0 });
  return { schemaVersion: 1, settings: { pcId: 'pc-1', theme: 'dark' }, categories, snippets: list, dateStrings: dates };
}

// Times each call in the page; answers the milliseconds and the last outcome.
const timeCalls = `
  const [name, args, runs, done] = arguments;
  (async () => {
    const times = [];
    let last = null;
    for (let i = 0; i < runs; ++i) {
      const start = performance.now();
      try { await window.__velquor.invoke(name, args); last = 'ok'; } catch (error) { last = String(error); }
      times.push(performance.now() - start);
    }
    done({ times, last });
  })();`;

function find(folder, name) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) { const found = find(full, name); if (found) return found; }
    else if (entry.name === name) return full;
  }
  return null;
}

function writeAndSync(file, bytes) {
  const fd = fs.openSync(file, 'w');
  try { fs.writeSync(fd, bytes); fs.fsyncSync(fd); } finally { fs.closeSync(fd); }
}

// As the save must write a file that a crash may not leave half written:
// beside it, synced, renamed over it, and the folder synced.
function writeSafely(file, bytes) {
  writeAndSync(`${file}.tmp`, bytes);
  fs.renameSync(`${file}.tmp`, file);
  const fd = fs.openSync(path.dirname(file), 'r');
  try { fs.fsyncSync(fd); } finally { fs.closeSync(fd); }
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The same bytes, written and synced one after the other as the save does.
function timeWrites(write, bytes, scratch) {
  const start = process.hrtime.bigint();
  bytes.forEach((b, k) => write(path.join(scratch, `file${k}`), b));
  return Number(process.hrtime.bigint() - start) / 1e6;
}

(async () => {
  const runs = Number(process.argv[2] || 20);
  const json = JSON.stringify(largeDocument(10000, 1000));
  const app = await startApp([]);
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velquor-save-bench-'));
  const times = { save: [], unknown: [], bare: [], safe: [] };
  let bytes, unknownAnswer;
  try {
    const call = (name, count) => app.driver.executeAsyncScript(timeCalls, name, { json }, count);
    const warm = await call('save_data', 3);
    if (warm.last !== 'ok') throw new Error(`save_data answered ${warm.last}`);
    const files = ['data.json', 'engine.tsv'].map((name) => find(app.home, name));
    if (files.includes(null)) throw new Error('the saved files were not found under the test home');
    bytes = files.map((file) => fs.readFileSync(file));
    // Each round times all four, so that every figure sees the machine alike.
    for (let i = 0; i < runs; ++i) {
      const unknown = await call('no_such_command', 1);
      const save = await call('save_data', 1);
      if (save.last !== 'ok') throw new Error(`save_data answered ${save.last}`);
      unknownAnswer = unknown.last;
      times.unknown.push(unknown.times[0]);
      times.save.push(save.times[0]);
      times.bare.push(timeWrites(writeAndSync, bytes, scratch));
      times.safe.push(timeWrites(writeSafely, bytes, scratch));
    }
  } finally {
    await stopApp(app);
    fs.rmSync(scratch, { recursive: true, force: true });
  }

  const m = Object.fromEntries(Object.entries(times).map(([k, v]) => [k, median(v)]));
  console.log(JSON.stringify(times));
  console.log(`payload ${(json.length / 1e6).toFixed(2)} MB; files ${bytes.map((b) => b.length).join(' + ')} bytes; ${runs} rounds`);
  console.log(`save_data through the bridge: median ${m.save.toFixed(1)} ms`);
  console.log(`unknown command, same payload: median ${m.unknown.toFixed(1)} ms (${unknownAnswer})`);
  console.log(`bare write and fsync of the two files: median ${m.bare.toFixed(1)} ms`);
  console.log(`the same written safely (beside, synced, renamed, folder synced): median ${m.safe.toFixed(1)} ms`);
  console.log(`save / bare: ${(m.save / m.bare).toFixed(1)}x; save / safe: ${(m.save / m.safe).toFixed(1)}x; ` +
    `save less bridge / bare: ${((m.save - m.unknown) / m.bare).toFixed(1)}x`);
})().catch((error) => { console.error(error); process.exitCode = 1; });
