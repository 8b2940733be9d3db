import test from 'node:test';
import assert from 'node:assert/strict';
import * as page from './page.js';

const ids = mods => mods.map(m => m.mid);

test('module order keeps known stored ids once, then the rest in default order', () => {
  const cases = [
    { name: 'missing order', order: undefined, want: ['google', 'win', 'auto', 'ctx', 'date', 'text'] },
    { name: 'not a list', order: 'ctx', want: ['google', 'win', 'auto', 'ctx', 'date', 'text'] },
    { name: 'ctx and an unknown id', order: ['ctx', 'nope'], want: ['ctx', 'google', 'win', 'auto', 'date', 'text'] },
    { name: 'repeated id counts at its first place', order: ['text', 'win', 'text'], want: ['text', 'win', 'google', 'auto', 'ctx', 'date'] },
    { name: 'full reversed order', order: ['text', 'date', 'ctx', 'auto', 'win', 'google'], want: ['text', 'date', 'ctx', 'auto', 'win', 'google'] },
    { name: 'page ids are not module ids', order: ['dates', 'keys', 42, null], want: ['google', 'win', 'auto', 'ctx', 'date', 'text'] },
  ];
  for (const c of cases) {
    assert.deepEqual(ids(page.orderedModules({ moduleOrder: c.order })), c.want, c.name);
  }
});

test('the first page is the first module, or the first page of a group', () => {
  const cases = [
    { order: undefined, want: 'google' },
    { order: ['text'], want: 'text' },
    { order: ['date', 'text'], want: 'dates' },
    { order: ['ctx'], want: 'ctx' },
  ];
  for (const c of cases) assert.equal(page.firstPage({ moduleOrder: c.order }), c.want, JSON.stringify(c.order));
});

test('a notice stays by its length, an undo notice 6000 ms', () => {
  const cases = [
    { text: 'x'.repeat(10), undo: false, want: 2050 },
    { text: 'x'.repeat(200), undo: false, want: 9000 },
    { text: 'abc', undo: false, want: 1800 },
    { text: '', undo: false, want: 1800 },
    { text: 'x'.repeat(137), undo: false, want: 9000 },
    { text: 'x'.repeat(136), undo: false, want: 8980 },
    { text: 'x'.repeat(200), undo: true, want: 6000 },
    { text: 'ab', undo: true, want: 6000 },
    // Length counts UTF-16 code units: one emoji is two.
    { text: '😀'.repeat(5), undo: false, want: 2050 },
  ];
  for (const c of cases) assert.equal(page.toastMs(c.text, c.undo), c.want, `${c.text.length} chars, undo ${c.undo}`);
});

test('only a document with the four lists and a settings object is usable', () => {
  const ok = { categories: [], snippets: [], hotkeys: [], settings: {} };
  const cases = [
    { name: 'minimal', doc: ok, want: true },
    { name: 'dateStrings missing', doc: { ...ok }, want: true },
    { name: 'dateStrings null', doc: { ...ok, dateStrings: null }, want: true },
    { name: 'dateStrings a list', doc: { ...ok, dateStrings: [] }, want: true },
    { name: 'dateStrings an object', doc: { ...ok, dateStrings: {} }, want: false },
    { name: 'array root', doc: [], want: false },
    { name: 'null', doc: null, want: false },
    { name: 'text', doc: 'data', want: false },
    { name: 'categories missing', doc: { snippets: [], hotkeys: [], settings: {} }, want: false },
    { name: 'snippets an object', doc: { ...ok, snippets: {} }, want: false },
    { name: 'hotkeys null', doc: { ...ok, hotkeys: null }, want: false },
    { name: 'settings a list', doc: { ...ok, settings: [] }, want: false },
    { name: 'settings null', doc: { ...ok, settings: null }, want: false },
  ];
  for (const c of cases) assert.equal(page.usableDoc(c.doc), c.want, c.name);
});

test('the effective theme follows the preference and the system', () => {
  const cases = [
    { pref: 'dark', sys: true, want: 'dark' },
    { pref: 'light', sys: false, want: 'light' },
    { pref: 'system', sys: true, want: 'light' },
    { pref: 'system', sys: false, want: 'dark' },
    { pref: 'system', sys: null, want: 'dark' },
    { pref: 'purple', sys: true, want: 'light' },
    { pref: undefined, sys: null, want: 'dark' },
  ];
  for (const c of cases) assert.equal(page.effectiveTheme(c.pref, c.sys), c.want, `${c.pref}/${c.sys}`);
});

test('a tooltip sits under its element, inside the window, or above when it would leave it', () => {
  const vw = 1000, vh = 700;
  const rect = (left, top, width, height) => ({ left, top, width, height, right: left + width, bottom: top + height });
  const cases = [
    { name: 'centred below', r: rect(400, 100, 100, 20), w: 60, h: 30, want: { left: 420, top: 128 } },
    { name: 'kept off the left edge', r: rect(0, 100, 20, 20), w: 200, h: 30, want: { left: 8, top: 128 } },
    { name: 'kept off the right edge', r: rect(980, 100, 20, 20), w: 200, h: 30, want: { left: 792, top: 128 } },
    { name: 'above near the bottom', r: rect(400, 650, 100, 20), w: 60, h: 40, want: { left: 420, top: 602 } },
    { name: 'exactly fits below', r: rect(400, 600, 100, 20), w: 60, h: 64, want: { left: 420, top: 628 } },
    { name: 'above but not past the top', r: rect(400, 20, 100, 660), w: 60, h: 100, want: { left: 420, top: 8 } },
  ];
  for (const c of cases) assert.deepEqual(page.tipPosition(c.r, c.w, c.h, vw, vh), c.want, c.name);
});

test('esc replaces exactly the four markup characters', () => {
  const cases = [
    ['<a href="x">&</a>', '&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;'],
    ["it's", "it's"],
    ['&amp;', '&amp;amp;'],
    [null, ''],
    [42, '42'],
  ];
  for (const [input, want] of cases) assert.equal(page.esc(input), want, String(input));
});

test('uuid gives distinct version-4 ids and now an ISO time with milliseconds', () => {
  const seen = new Set();
  for (let i = 0; i < 200; i++) {
    const id = page.uuid();
    assert.match(id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    seen.add(id);
  }
  assert.equal(seen.size, 200);
  assert.match(page.now(), /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
});
