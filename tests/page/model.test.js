import test from 'node:test';
import assert from 'node:assert/strict';
import * as page from './page.js';

function doc(settings = {}, extra = {}) {
  return { schemaVersion: 1, categories: [], snippets: [], dateStrings: [], hotkeys: [], settings, ...extra };
}

test('an empty document has the lists, the defaults and no sync state', () => {
  for (const theme of ['system', 'dark', 'light']) {
    const d = page.emptyData(theme);
    assert.deepEqual(Object.keys(d).sort(), ['categories', 'dateStrings', 'hotkeys', 'schemaVersion', 'settings', 'snippets', 'updatedAt']);
    assert.equal(d.schemaVersion, 1);
    assert.match(d.updatedAt, /Z$/);
    for (const k of ['categories', 'snippets', 'dateStrings', 'hotkeys']) assert.deepEqual(d[k], [], k);
    assert.deepEqual(d.settings, { theme, language: 'de', autostart: true, tooltips: true, editorWidth: 440 });
    assert.equal(page.usableDoc(d), true);
  }
});

test('ensurePc names and colours this computer once', () => {
  const colors = page.PC_COLORS;
  const pcs = n => Object.fromEntries(colors.slice(0, n).map((c, i) => [`pc${i}`, { name: `PC ${i}`, color: c }]));
  const cases = [
    { name: 'new document', settings: {}, computer: 'WERKBANK', wantName: 'WERKBANK', wantColor: colors[0] },
    { name: 'empty computer name', settings: {}, computer: '', wantName: 'Dieser PC', wantColor: colors[0] },
    { name: 'second PC', settings: { pcs: pcs(1) }, computer: 'B', wantName: 'B', wantColor: colors[1] },
    { name: 'seventh PC', settings: { pcs: pcs(6) }, computer: 'G', wantName: 'G', wantColor: '#4DA3FF' },
    { name: 'gap in colours', settings: { pcs: { a: { name: 'a', color: colors[0] }, c: { name: 'c', color: colors[2] } } }, computer: 'X', wantName: 'X', wantColor: colors[1] },
    { name: 'colours compare ignoring case', settings: { pcs: { a: { name: 'a', color: '#4da3ff' } } }, computer: 'X', wantName: 'X', wantColor: colors[1] },
    { name: 'long name cut to 40 characters', settings: {}, computer: 'N'.repeat(50), wantName: 'N'.repeat(40), wantColor: colors[0] },
    { name: 'pcs that is not a map is replaced', settings: { pcs: ['x'] }, computer: 'X', wantName: 'X', wantColor: colors[0] },
  ];
  for (const c of cases) {
    const d = doc(structuredClone(c.settings));
    page.ensurePc(d, c.computer);
    const s = d.settings;
    assert.match(s.pcId, /^[0-9a-f-]{36}$/, c.name);
    assert.deepEqual(s.pcs[s.pcId], { name: c.wantName, color: c.wantColor }, c.name);
  }
});

test('ensurePc keeps an existing id and entry', () => {
  const d = doc({ pcId: 'me', pcs: { me: { name: 'Alt', color: '#FF9F43' } } });
  page.ensurePc(d, 'Neu');
  assert.deepEqual(d.settings.pcs, { me: { name: 'Alt', color: '#FF9F43' } });
  // A PC list from an account that lacks this computer gets it back under the same id.
  const synced = doc({ pcId: 'me', pcs: { other: { name: 'Other', color: '#4DA3FF' } } });
  page.ensurePc(synced, 'Neu');
  assert.equal(synced.settings.pcId, 'me');
  assert.deepEqual(synced.settings.pcs.me, { name: 'Neu', color: '#FF9F43' });
});

test('live lists leave out deleted records; categories sort by sortOrder, unsorted last', () => {
  const d = doc({}, {
    snippets: [{ id: 's1', deletedAt: null }, { id: 's2', deletedAt: '2026-01-01T00:00:00.000Z' }, { id: 's3' }],
    hotkeys: [{ id: 'h1', deletedAt: '2026-01-01T00:00:00.000Z' }, { id: 'h2', deletedAt: null }],
    dateStrings: [{ id: 'd1', deletedAt: '' }, { id: 'd2', deletedAt: 'x' }],
    categories: [
      { id: 'c-none', deletedAt: null },
      { id: 'c2', sortOrder: 2, deletedAt: null },
      { id: 'c-del', sortOrder: 0, deletedAt: '2026-01-01T00:00:00.000Z' },
      { id: 'c0', sortOrder: 0, deletedAt: null },
      { id: 'c1', sortOrder: 1 },
    ],
  });
  const idsOf = list => list.map(r => r.id);
  assert.deepEqual(idsOf(page.liveSnippets(d)), ['s1', 's3']);
  assert.deepEqual(idsOf(page.liveKeys(d)), ['h2']);
  assert.deepEqual(idsOf(page.liveDates(d)), ['d1']);
  assert.deepEqual(idsOf(page.liveCats(d)), ['c0', 'c1', 'c2', 'c-none']);
  const noDates = doc();
  delete noDates.dateStrings;
  assert.deepEqual(page.liveDates(noDates), []);
});

test('local-only marks ask for a purge only when switched on while signed in', () => {
  const cases = [
    { name: 'not signed in', sync: undefined, before: false, on: true, wantPurge: undefined, wantMark: true },
    { name: 'never synchronised', sync: { userEmail: '' }, before: false, on: true, wantPurge: undefined, wantMark: true },
    { name: 'signed in', sync: { userEmail: 'a@b.de' }, before: false, on: true, wantPurge: [{ kind: 'snippet', id: 'r1' }], wantMark: true },
    { name: 'already local', sync: { userEmail: 'a@b.de', purge: [] }, before: true, on: true, wantPurge: [], wantMark: true },
    { name: 'switched off keeps the purge entry', sync: { userEmail: 'a@b.de', purge: [{ kind: 'snippet', id: 'r1' }] }, before: true, on: false, wantPurge: [{ kind: 'snippet', id: 'r1' }], wantMark: undefined },
  ];
  for (const c of cases) {
    const d = doc({}, c.sync ? { sync: structuredClone(c.sync) } : {});
    const rec = { id: 'r1', ...(c.before ? { localOnly: true } : {}) };
    page.setLocalOnly(rec, 'snippet', c.on, d);
    assert.equal(rec.localOnly, c.wantMark, c.name);
    assert.deepEqual(d.sync ? d.sync.purge : undefined, c.wantPurge, c.name);
  }
});

test('PC binding: info, foreign records, clashes and options', () => {
  const d = doc({ pcId: 'me', pcs: { other: { name: 'Laptop', color: '#FF9F43' }, me: { name: 'Tisch', color: '#4DA3FF' }, bad: { name: 'X', color: 'red;x:y' } } });
  assert.deepEqual(page.pcInfo('other', d), { name: 'Laptop', color: '#FF9F43' });
  assert.deepEqual(page.pcInfo('gone', d), { name: 'Unbekannter PC', color: '#8A8F98' });
  assert.equal(page.pcInfo('bad', d).color, '#8A8F98');
  const foreign = [
    [{}, false], [{ pcId: 'me' }, false], [{ pcId: 'other' }, true], [{ pcId: '' }, false],
  ];
  for (const [rec, want] of foreign) assert.equal(page.isForeign(rec, d), want, JSON.stringify(rec));
  const clashes = [['', ''], ['', 'a'], ['a', ''], ['a', 'a'], ['a', 'b']];
  assert.deepEqual(clashes.map(([a, b]) => page.pcClash(a, b)), [true, true, true, true, false]);
  const rec = { pcId: 'x' };
  page.setPc(rec, 'other');
  assert.equal(rec.pcId, 'other');
  page.setPc(rec, '');
  assert.equal('pcId' in rec, false);
  assert.deepEqual(page.pcOptions('stray', d).map(o => [o.value, o.label]), [
    ['', 'Alle PCs'], ['me', 'Tisch (dieser PC)'], ['other', 'Laptop'], ['bad', 'X'], ['stray', 'Unbekannter PC'],
  ]);
  assert.equal(page.pcOptions('other', d).length, 4);
});
