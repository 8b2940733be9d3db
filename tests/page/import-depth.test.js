import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { Transfer } from '../../src/transfer.js';
import { IMPORT_DEPTH, TOO_DEEP } from '../../src/transfer/export.js';

// The backend's bounds, read where they are named: what the page lets in must
// fit what every computer's backend reads.
const header = readFileSync(new URL('../../backend/src/util/json_depth.h', import.meta.url), 'utf8');
const constant = (name) => Number(header.match(new RegExp(`${name} = (\\d+);`))[1]);
const STORED = constant('json_depth_limit');
const READ = STORED + constant('json_envelope_room');
const T = '2026-03-01T10:00:00.000Z';

function depth(v) {
  if (v === null || typeof v !== 'object') return 0;
  return 1 + Math.max(0, ...Object.values(v).map(depth));
}

// A value that nests `levels` arrays and objects.
function nested(levels) {
  let v = 'x';
  for (let i = 0; i < levels; i++) v = i % 2 ? [v] : { deeper: v };
  return v;
}

// Files as big as the bound allows: a snippet's unknown member and a setting
// nested as deep as the file may, in an export and in a bare data.json.
function files(fileDepth) {
  return [
    { name: 'export, record', text: { app: 'velquor', format: 1, schemaVersion: 1, exportedAt: T,
      data: { snippets: [{ id: 's', trigger: 't', text: 'x', updatedAt: T, extra: nested(fileDepth - 4) }] } } },
    { name: 'export, setting', text: { app: 'velquor', format: 1, schemaVersion: 1, exportedAt: T,
      data: { settings: { moduleOrder: nested(fileDepth - 3) } } } },
    { name: 'bare document, setting', text: { schemaVersion: 1, snippets: [], settings: { moduleOrder: nested(fileDepth - 2) } } },
  ].map(f => ({ ...f, text: JSON.stringify(f.text) }));
}

test('the page and the backend name the same bound', () => {
  assert.equal(IMPORT_DEPTH, STORED);
  assert.equal(TOO_DEEP, `Die Datei ist zu tief verschachtelt (mehr als ${STORED} Ebenen).`);
});

test('a file at the bound is imported, and what it holds travels within what every backend reads', () => {
  for (const f of files(IMPORT_DEPTH)) {
    const parsed = Transfer.parseImport(f.text);
    assert.equal(depth(JSON.parse(f.text)), IMPORT_DEPTH, f.name);
    assert.ok(parsed.file, `${f.name}: ${parsed.error}`);
    const settings = parsed.file.data.settings || {};
    const stamps = Object.fromEntries(Object.keys(settings).map(k => [k, { v: JSON.stringify(settings[k]), t: T }]));
    const data = { ...parsed.file.data, settings: { ...settings, _st: stamps } };
    const changes = Transfer.collectChanges(data, '');
    assert.ok(changes.length, f.name);
    // The call as the bridge sends it and the service's answer carrying the same rows.
    const call = { cmd: 'sync_request', args: { body: { since: 0, changes } } };
    assert.ok(depth(call.args.body) <= READ, `${f.name}: body ${depth(call.args.body)} > ${READ}`);
    assert.ok(depth({ changes, more: false, seq: 1 }) <= READ, f.name);
  }
});

test('a file deeper than the bound is refused with its own text, before it is read', () => {
  for (const f of files(IMPORT_DEPTH + 1)) assert.deepEqual(Transfer.parseImport(f.text), { error: TOO_DEEP }, f.name);
  // Far deeper than any recursive reading of it would survive.
  const deep = '{"app":"velquor","data":' + '['.repeat(200000) + ']'.repeat(200000) + '}';
  assert.deepEqual(Transfer.parseImport(deep), { error: TOO_DEEP });
  // Brackets inside texts are no nesting.
  const text = JSON.stringify({ app: 'velquor', format: 1, schemaVersion: 1, data: { snippets: [{ id: 's', text: '['.repeat(500) + '\\"{' }] } });
  assert.ok(Transfer.parseImport(text).file);
});
