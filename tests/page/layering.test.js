// The page's modules depend one way: app → features → frame, rules, transfer;
// rules → transfer; rules and Transfer → values, which imports nothing; the
// frame names no feature; rules and Transfer stay pure; no cycles.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const src = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'src');

function jsFiles(dir) {
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...jsFiles(p));
    else if (e.name.endsWith('.js')) out.push(p);
  }
  return out;
}
const rel = p => path.relative(src, p).split(path.sep).join('/');
const area = r => (r.includes('/') ? r.split('/')[0] : r.replace(/\.js$/, ''));

const files = jsFiles(src).map(p => {
  const text = fs.readFileSync(p, 'utf8');
  const imports = [...text.matchAll(/^\s*(?:import|export)\s[^;]*?from\s+'([^']+)'/gms), ...text.matchAll(/^\s*import\s+'([^']+)'/gm)]
    .map(m => rel(path.resolve(path.dirname(p), m[1])));
  return { name: rel(p), text, imports };
});

test('each area imports only the areas below it', () => {
  const allowed = {
    app: ['features', 'frame', 'rules', 'transfer', 'values'],
    features: ['features', 'frame', 'rules', 'transfer', 'values'],
    frame: ['frame', 'rules', 'transfer', 'values'],
    rules: ['rules', 'transfer', 'values'],
    transfer: ['transfer', 'values'],
    values: [],
  };
  assert.ok(files.length > 10);
  for (const f of files) {
    for (const target of f.imports) {
      assert.ok(!target.startsWith('..'), `${f.name} imports ${target} outside the page`);
      assert.ok((allowed[area(f.name)] || []).includes(area(target)), `${f.name} imports ${target}`);
    }
  }
});

// Any two areas: at most one of them imports the other, and the areas
// together form no cycle, whatever the table above allows.
test('no two areas lean on each other', () => {
  const uses = new Map();
  for (const f of files) {
    for (const target of f.imports) {
      const [a, b] = [area(f.name), area(target)];
      if (a === b) continue;
      if (!uses.has(a)) uses.set(a, new Map());
      if (!uses.get(a).has(b)) uses.get(a).set(b, `${f.name} imports ${target}`);
    }
  }
  const state = new Map();
  const visit = (a, trail) => {
    if (state.get(a) === 'done') return;
    const loop = trail.slice(trail.findIndex(([from]) => from === a)).map(([, why]) => why);
    assert.notEqual(state.get(a), 'open', `areas lean on each other: ${loop.join(', and ')}`);
    state.set(a, 'open');
    for (const [b, why] of uses.get(a) || []) visit(b, [...trail, [a, why]]);
    state.set(a, 'done');
  };
  for (const a of uses.keys()) visit(a, []);
});

test('rules and Transfer touch no DOM, storage, bridge or clock', () => {
  // `window` as a record member (a shortcut's result window) is data, not the global.
  const banned = /\b(document|localStorage|navigator|fetch|__velquor|Date\.now|new Date\(\)|Math\.random|crypto\.)\b|(?<![.\w'"])window\b(?!\s*:)/;
  for (const f of files.filter(x => ['rules', 'transfer', 'values'].includes(area(x.name)))) {
    const code = f.text.replace(/\/\/.*$/gm, '');
    assert.doesNotMatch(code, banned, f.name);
  }
});

test('nothing is put on window or globalThis', () => {
  for (const f of files) {
    assert.doesNotMatch(f.text, /\b(window|globalThis)\.[\w$]+\s*=[^=]/, f.name);
  }
});

test('the modules form no cycle', () => {
  const graph = new Map(files.map(f => [f.name, f.imports]));
  const state = new Map();
  const visit = (n, trail) => {
    if (state.get(n) === 'done') return;
    assert.notEqual(state.get(n), 'open', `cycle: ${[...trail, n].join(' → ')}`);
    state.set(n, 'open');
    for (const m of graph.get(n) || []) visit(m, [...trail, n]);
    state.set(n, 'done');
  };
  for (const n of graph.keys()) visit(n, []);
});
