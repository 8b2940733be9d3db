// Snippet rules on small documents: row selection and sorting, the next
// free trigger, category names, the placeholders, and what saving writes.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  snipRows, nextTrigger, catAddCheck, catRenameCheck, nextCatOrder, togglePh, removeCursor, dedupeCursor,
  nextSort, parseSort, triggerCheck, newSnippetRecord, formOf, winOf, formDirty, applyForm, catIndex, lineText,
} from '../../src/rules/snippets.js';
import { ruleSet } from '../../src/rules/windows.js';

const T0 = '2026-01-01T00:00:00.000Z';
const NOW = '2026-02-02T12:00:00.000Z';
const sn = (id, fields = {}) => ({ id, trigger: id, text: '', categoryId: null, mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null, ...fields });
const cat = (id, fields = {}) => ({ id, name: id, updatedAt: T0, deletedAt: null, ...fields });
const ds = (id, trigger, fields = {}) => ({ id, trigger, format: 'dd.MM.yyyy', updatedAt: T0, deletedAt: null, ...fields });
function doc(lists = {}) {
  return { schemaVersion: 1, updatedAt: T0, categories: [], snippets: [], dateStrings: [], hotkeys: [], settings: { pcId: 'me' }, ...lists };
}
const ids = rows => rows.map(r => r.id);

test('snipRows: filter, search across trigger and text, own order then the draft', () => {
  const d = doc({
    categories: [cat('work', { sortOrder: 0 }), cat('gone', { deletedAt: T0 })],
    snippets: [
      sn('draft', { draft: true, enabled: false, categoryId: 'work' }),
      sn('b', { trigger: 'mfg', text: 'Mit freundlichen Grüßen', categoryId: 'work', sortOrder: 1 }),
      sn('a', { trigger: 'adr', text: 'Hauptstraße 1', categoryId: 'gone', sortOrder: 0 }),
      sn('dead', { trigger: 'mfg2', deletedAt: T0 }),
      sn('c', { trigger: 'TEL', text: 'Nummer' }),
    ],
  });
  const cases = [
    { name: 'all rows, draft last', opts: {}, want: ['a', 'b', 'c', 'draft'] },
    { name: 'a category', opts: { filter: 'work' }, want: ['b', 'draft'] },
    { name: 'no effective category counts a deleted one', opts: { filter: 'none' }, want: ['a', 'c'] },
    { name: 'a deleted category filters out everything', opts: { filter: 'gone' }, want: [] },
    { name: 'end of trigger + start of text', opts: { query: 'fgmit' }, want: ['b'] },
    { name: 'search ignores case', opts: { query: 'tElNu' }, want: ['c'] },
    { name: 'search with a filter', opts: { filter: 'none', query: 'haupt' }, want: ['a'] },
    { name: 'no match', opts: { query: 'zzz' }, want: [] },
  ];
  for (const c of cases) assert.deepEqual(ids(snipRows(d, c.opts)), c.want, c.name);
});

test('snipRows: German collation, directions, encrypted text empty, equal keys in own order', () => {
  const d = doc({
    categories: [cat('k1', { name: 'Zahlen', sortOrder: 0 }), cat('k2', { name: 'äpfel', sortOrder: 1 })],
    snippets: [
      sn('s1', { trigger: 'item10', text: 'Öl', categoryId: 'k1' }),
      sn('s2', { trigger: 'Item2', text: 'oben', categoryId: 'k2' }),
      sn('s3', { trigger: 'ärger', text: 'geheim', encrypted: true, enc: { n: 'x', c: 'y' } }),
      sn('s4', { trigger: 'Arg', text: 'Apfel', categoryId: 'k1' }),
      sn('s5', { trigger: 'item2', text: 'zwei', categoryId: 'k2' }),
    ],
  });
  const cases = [
    // Digits by number value; case and accents ignored; Item2 and item2 tie and keep their order.
    { sort: { k: 'trigger', dir: 1 }, want: ['s4', 's3', 's2', 's5', 's1'] },
    { sort: { k: 'trigger', dir: -1 }, want: ['s1', 's2', 's5', 's3', 's4'] },
    { sort: { k: 'text', dir: 1 }, want: ['s3', 's4', 's2', 's1', 's5'] },
    { sort: { k: 'text', dir: -1 }, want: ['s5', 's1', 's2', 's4', 's3'] },
    { sort: { k: 'cat', dir: 1 }, want: ['s2', 's5', 's3', 's1', 's4'] },
    { sort: null, want: ['s1', 's2', 's3', 's4', 's5'] },
  ];
  for (const c of cases) assert.deepEqual(ids(snipRows(d, { sort: c.sort })), c.want, JSON.stringify(c.sort));
});

test('the sort cycles ascending, descending, own order; a stored sort is read back or refused', () => {
  assert.deepEqual(nextSort(null, 'text'), { k: 'text', dir: 1 });
  assert.deepEqual(nextSort({ k: 'text', dir: 1 }, 'text'), { k: 'text', dir: -1 });
  assert.equal(nextSort({ k: 'text', dir: -1 }, 'text'), null);
  assert.deepEqual(nextSort({ k: 'text', dir: -1 }, 'cat'), { k: 'cat', dir: 1 });
  const stored = [
    ['{"k":"cat","dir":-1}', { k: 'cat', dir: -1 }], ['null', null], ['{"k":"id","dir":1}', null],
    ['{"k":"text","dir":2}', null], ['kaputt', null],
  ];
  for (const [text, want] of stored) assert.deepEqual(parseSort(text), want, text);
});

test('nextTrigger: "neu", then "neu2", "neu3" …, over live snippets and date strings of every PC', () => {
  const cases = [
    { name: 'empty', d: doc(), want: 'neu' },
    { name: 'taken in another case', d: doc({ snippets: [sn('a', { trigger: 'NEU' })] }), want: 'neu2' },
    { name: 'a date string on another PC', d: doc({ snippets: [sn('a', { trigger: 'neu' })], dateStrings: [ds('d', 'neu2', { pcId: 'other' })] }), want: 'neu3' },
    { name: 'a deleted snippet frees it', d: doc({ snippets: [sn('a', { trigger: 'neu', deletedAt: T0 })] }), want: 'neu' },
    { name: 'gaps are used', d: doc({ snippets: [sn('a', { trigger: 'neu' }), sn('b', { trigger: 'neu3' })] }), want: 'neu2' },
  ];
  for (const c of cases) assert.equal(nextTrigger(c.d), c.want, c.name);
});

test('a new snippet: filtered category, else the first live one, else none', () => {
  const d = doc({ categories: [cat('b', { sortOrder: 1 }), cat('a', { sortOrder: 0 }), cat('x', { deletedAt: T0, sortOrder: -1 })] });
  const make = filter => newSnippetRecord(d, { text: 'T', filter, id: 'n', nowIso: NOW });
  assert.equal(make('b').categoryId, 'b');
  assert.equal(make('Alle').categoryId, 'a');
  assert.equal(make('none').categoryId, 'a');
  assert.equal(make('x').categoryId, 'a', 'a deleted category is not chosen');
  assert.equal(newSnippetRecord(doc(), { filter: 'Alle', id: 'n', nowIso: NOW }).categoryId, null);
  assert.deepEqual(make('Alle'), {
    id: 'n', trigger: 'neu', text: 'T', categoryId: 'a', mode: 'instant', enabled: false, draft: true, updatedAt: NOW, deletedAt: null,
  });
});

test('triggerCheck: white space removed, clashes on the same PC refused', () => {
  const d = doc({ snippets: [sn('a', { trigger: 'mfg', pcId: 'me' })], dateStrings: [ds('d', 'Heute')] });
  const cases = [
    { raw: ' m f\tg\n', own: 'a', pc: '', want: { trigger: 'mfg' } },
    { raw: ' \u00a0 ', own: 'x', pc: '', want: { error: 'Bitte einen Shortcut eingeben' } },
    { raw: 'MFG', own: 'x', pc: '', want: { error: 'Diesen Shortcut gibt es schon' } },
    { raw: 'mfg', own: 'x', pc: 'other', want: { trigger: 'mfg' } },
    { raw: 'heute', own: 'x', pc: 'other', want: { error: 'Diesen Shortcut gibt es schon' } },
  ];
  for (const c of cases) assert.deepEqual(triggerCheck(d, c.raw, c.own, c.pc), c.want, JSON.stringify(c.raw));
});

test('category names: trimmed, not empty, unique ignoring case among the live ones', () => {
  const d = doc({ categories: [cat('a', { name: 'Büro', sortOrder: 4 }), cat('b', { name: 'Privat' }), cat('c', { name: 'Alt', deletedAt: T0, sortOrder: 9 })] });
  const add = [
    ['   ', { skip: true }], [' BÜRO ', { error: 'Diese Kategorie gibt es schon' }], ['alt', { name: 'alt' }],
    ['x'.repeat(45), { name: 'x'.repeat(40) }],
  ];
  for (const [raw, want] of add) assert.deepEqual(catAddCheck(d, raw), want, raw);
  const rename = [
    ['a', '  ', { error: 'Der Name darf nicht leer sein' }], ['a', 'privat', { error: 'Diese Kategorie gibt es schon' }],
    ['a', ' büro', { name: 'büro', same: false }], ['a', 'Büro ', { name: 'Büro', same: true }],
  ];
  for (const [id, raw, want] of rename) assert.deepEqual(catRenameCheck(d, id, raw), want, raw);
  assert.equal(nextCatOrder(d), 5, 'a category without number counts as 0; deleted ones not at all');
  assert.equal(nextCatOrder(doc()), 0);
  assert.equal(nextCatOrder(doc({ categories: [cat('z')] })), 1);
});

test('placeholders as (text, selection) → (text, caret)', () => {
  const cases = [
    { name: 'set at the caret', fn: () => togglePh('ab', 1, 1, '{datum}'), want: { text: 'a{datum}b', caret: 8, removed: false } },
    { name: 'replaces the selection', fn: () => togglePh('abcd', 1, 3, '{cursor}'), want: { text: 'a{cursor}d', caret: 9, removed: false } },
    { name: 'removes every occurrence, caret keeps its place', fn: () => togglePh('{datum}x{datum}yz', 16, 16, '{datum}'), want: { text: 'xyz', caret: 2, removed: true } },
    { name: 'two clicks leave the text as before', fn: () => { const r = togglePh('hallo', 2, 2, '{datum}'); return togglePh(r.text, r.caret, r.caret, '{datum}'); }, want: { text: 'hallo', caret: 2, removed: true } },
    { name: 'removal with the caret inside a mark', fn: () => removeCursor('a{cursor}b', 4), want: { text: 'ab', caret: 1 } },
    { name: 'removal after the caret keeps the caret', fn: () => removeCursor('ab{cursor}', 1), want: { text: 'ab', caret: 1 } },
    { name: 'one mark stays as it is', fn: () => dedupeCursor('a{cursor}b', 2), want: { text: 'a{cursor}b', caret: 2, changed: false } },
    { name: 'pasted two marks: the one ending at the caret stays', fn: () => dedupeCursor('{cursor}x{cursor}y', 17), want: { text: 'x{cursor}y', caret: 9, changed: true } },
    { name: 'pasted two marks: the first ends at the caret', fn: () => dedupeCursor('{cursor}x{cursor}y', 8), want: { text: '{cursor}xy', caret: 8, changed: true } },
    { name: 'no mark at the caret: the last stays', fn: () => dedupeCursor('{cursor}{cursor}ab{cursor}', 18), want: { text: 'ab{cursor}', caret: 2, changed: true } },
  ];
  for (const c of cases) assert.deepEqual(c.fn(), c.want, c.name);
});

test('lineText: line breaks as ↵, encrypted texts hidden', () => {
  assert.equal(lineText(sn('a', { text: 'a\r\nb\nc' })), 'a ↵ b ↵ c');
  assert.equal(lineText(sn('a', { text: '', encrypted: true })), '••••••• (verschlüsselt)');
});

test('the form: dirty when it differs from the record, the window rules as tuples', () => {
  const d = doc({ categories: [cat('k')] });
  const base = sn('a', { trigger: 'mfg', text: 'T', categoryId: 'k', winMode: 'own', windows: [{ exe: 'a.exe' }] });
  const cats = catIndex(d);
  const clean = () => ({ form: formOf(base, cats), win: winOf(base) });
  const cases = [
    { name: 'unchanged', edit: () => {}, want: false },
    { name: 'trigger differs only by white space', edit: c => { c.form.trigger = ' m fg'; }, want: false },
    { name: 'text', edit: c => { c.form.text = 'U'; }, want: true },
    { name: 'category', edit: c => { c.form.cat = ''; }, want: true },
    { name: 'mode', edit: c => { c.form.mode = 'confirm'; }, want: true },
    { name: 'PC', edit: c => { c.form.pc = 'me'; }, want: true },
    { name: 'local', edit: c => { c.form.local = true; }, want: true },
    { name: 'window mode', edit: c => { c.win.mode = 'any'; }, want: true },
    { name: 'a rule field', edit: c => { c.win.rules[0].title = 'x'; }, want: true },
    { name: 'an added empty rule', edit: c => { c.win.rules.push({ exe: '', cls: '', title: '', titleMode: 'any' }); }, want: true },
  ];
  for (const c of cases) {
    const copy = clean();
    c.edit(copy);
    assert.equal(formDirty(base, copy.form, copy.win, cats), c.want, c.name);
  }
  assert.equal(formDirty({ ...base, draft: true }, clean().form, clean().win, cats), true, 'a draft always counts as changed');
});

test('applyForm: a draft becomes real; window scope and encryption fields as stored', () => {
  const d = doc({ categories: [cat('k')] });
  const s = sn('a', { draft: true, enabled: false, winMode: 'own', windows: [{ exe: 'x.exe' }], encrypted: true, enc: { n: '1', c: '2' }, askAlways: true });
  d.snippets.push(s);
  const form = { ...formOf(s, catIndex(d)), trigger: 'x', text: 'Klartext', enc: false, cat: 'k', mode: 'confirm', pc: 'me', local: true };
  const win = { id: 'a', mode: 'own', rules: [{ exe: ' y.exe ', cls: '', title: ' T ', titleMode: 'contains' }, { exe: ' ', cls: '', title: 'z', titleMode: 'any' }] };
  applyForm(d, s, { trigger: 'x', form, win, sealed: null, counts: ruleSet, nowIso: NOW });
  assert.deepEqual(s, {
    id: 'a', trigger: 'x', text: 'Klartext', categoryId: 'k', mode: 'confirm', enabled: true, updatedAt: NOW, deletedAt: null,
    winMode: 'own', windows: [{ exe: 'y.exe', cls: '', title: ' T ', titleMode: 'contains' }], localOnly: true, pcId: 'me',
  });
  applyForm(d, s, { trigger: 'x', form: { ...form, enc: true, ask: false, pc: '', local: false }, win: { ...win, mode: 'any' }, sealed: { n: 'n', c: 'c' }, counts: ruleSet, nowIso: NOW });
  assert.equal(s.text, '');
  assert.deepEqual([s.encrypted, s.enc, s.askAlways, s.winMode, s.windows, s.pcId, s.localOnly], [true, { n: 'n', c: 'c' }, undefined, 'any', undefined, undefined, undefined]);
  applyForm(d, s, { trigger: 'x', form: { ...form, enc: true }, win: { ...win, mode: 'inherit' }, sealed: null, counts: ruleSet, nowIso: NOW });
  assert.deepEqual(s.enc, { n: 'n', c: 'c' }, 'a locked text keeps its sealed value');
  assert.equal('winMode' in s || 'windows' in s, false);
});
