// Date formats, the formats in use, and the checks of saving a date string
// or a rename shortcut.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  fmtDate, NAMES, renExample, usedFormats, usesText, dDraftOf, dCheck, dStore, DATE_TOKENS,
} from '../../src/rules/dates.js';
import { keysLabel } from '../../src/rules/hotkeys.js';

// Saturday 17 October 2026, 14:05:09 local time.
const SAT = new Date(2026, 9, 17, 14, 5, 9);

test('formatting: tokens, runs capped at 4, quotes copied verbatim', () => {
  const cases = [
    ['yyMMdd_', '261017_'],
    ['dddd, dd.MM.yyyy', 'Samstag, 17.10.2026'],
    ["'KW' ww", 'KW ww'],
    ["dd''MM", "17'10"],
    ["yyyy 'Stand", '2026 Stand'],
    ['yyyyy', '2026'],
    ['MMMMM', 'Oktober'],
    ['y M d', '26 10 17'],
    ['MMM ddd', 'Okt Sa'],
    ['H:mm:ss', '14:05:09'],
    ['h hh t tt tttt', '2 02 P PM PM'],
    ['HHHHH', '14'],
    ['', ''],
  ];
  for (const [format, want] of cases) assert.equal(fmtDate(format, SAT), want, format);
});

test('single-digit values and the 12-hour clock around midnight and noon', () => {
  const early = new Date(2007, 2, 4, 0, 7, 3);
  assert.equal(fmtDate('y/M/d H:m:s h t', early), '7/3/4 0:7:3 12 A');
  assert.equal(fmtDate('yy hh tt', new Date(2000, 0, 1, 12, 0)), '00 12 PM');
});

test('the short names from the locale data lose their full stop: Okt and Sa', () => {
  assert.equal(NAMES.monthShort[9], 'Okt');
  assert.equal(NAMES.dayShort[6], 'Sa');
  for (const n of [...NAMES.monthShort, ...NAMES.dayShort]) assert.doesNotMatch(n, /\.$/);
  // The token buttons' examples are what the preview shows for that day.
  for (const [token, , example] of DATE_TOKENS) {
    if (!/^(yyyy|yy|MM|MMM|MMMM|dd|ddd|dddd|HH)$/.test(token)) continue;
    assert.equal(fmtDate(token, SAT), example, token);
  }
});

test('rename example by function', () => {
  assert.equal(renExample('replace', 'yyMMdd', SAT), '261017.docx');
  assert.equal(renExample('prefix', 'yyMMdd-', SAT), '261017-Bericht.docx');
  assert.equal(renExample('version', 'yyyy_MM_dd-', SAT), '2026_10_17-Bericht.docx');
});

const date = (id, trigger, format, extra = {}) => ({ id, trigger, format, mode: 'instant', enabled: true, deletedAt: null, ...extra });
const ren = (id, keys, format, extra = {}) => ({ id, module: 'date', action: 'rename', fn: 'prefix', keys, format, enabled: true, deletedAt: null, ...extra });
const doc = (dateStrings = [], hotkeys = [], snippets = []) => ({ dateStrings, hotkeys, snippets, categories: [], settings: {} });

test('formats in use: first appearance, uses by trigger or keys, deleted entries left out', () => {
  const d = doc(
    [date('a', 'ddd', 'yyMMdd_'), date('b', 'ddi', 'yyyy_MM_dd-'), date('c', 'ddx', 'yyMMdd_', { deletedAt: 'x' }),
      date('e', 'dde', 'yyMMdd_', { enabled: false })],
    [ren('r1', '^d', 'yyyy_MM_dd-'), ren('r2', '', 'yyMMdd_', { fn: 'version' }), { id: 'x', module: 'text', action: 'add', keys: '^x', format: 'HH' }],
  );
  assert.deepEqual(usedFormats(d, keysLabel), [
    { format: 'yyMMdd_', uses: ['ddd', 'dde', 'Version speichern (Kopie mit Datum)'] },
    { format: 'yyyy_MM_dd-', uses: ['ddi', 'Strg + D'] },
  ]);
});

test('uses: three distinct ones, then " …"', () => {
  assert.equal(usesText(['a', 'b', 'c']), 'a, b, c');
  assert.equal(usesText(['a', 'b', 'c', 'Strg + D']), 'a, b, c …');
  assert.equal(usesText(['a', 'a', 'b']), 'a, b');
});

test('working copies start with their defaults; ask is off for both kinds', () => {
  assert.deepEqual(dDraftOf('str', null), { kind: 'str', id: null, ask: false, localOnly: false, pcId: '', trigger: '', format: 'yyMMdd_', mode: 'instant' });
  assert.deepEqual(dDraftOf('ren', null), { kind: 'ren', id: null, ask: false, localOnly: false, pcId: '', keys: '', fn: 'prefix', format: 'yyMMdd-', enter: true, outside: false });
  const stored = dDraftOf('ren', ren('r', '^d', 'yy', { fn: 'odd' }));
  assert.equal(stored.fn, 'prefix');
  assert.equal(stored.enter, false, 'a stored shortcut keeps its missing enter as off');
});

test('saving checks in their order', () => {
  const PC_A = 'pa', PC_B = 'pb';
  const d = doc([date('d1', 'ddd', 'yy')], [ren('r1', '^d', 'yy')], [{ id: 's1', trigger: 'hhw', pcId: PC_A, deletedAt: null }]);
  const str = (o) => ({ ...dDraftOf('str', null), ...o });
  const rn = (o) => ({ ...dDraftOf('ren', null), ...o });
  const cases = [
    [str({ format: '  ', trigger: '' }), 'Bitte ein Datumsformat eingeben'],
    [str({ trigger: ' \t ' }), 'Bitte einen Shortcut eingeben'],
    [str({ trigger: 'DDD' }), 'Diesen Shortcut gibt es schon'],
    [str({ trigger: 'hhw' }), 'Diesen Shortcut gibt es schon'],
    [str({ trigger: 'hhw', pcId: PC_B }), null],
    [str({ trigger: 'ddd', id: 'd1' }), null],
    [rn({ format: '' }), 'Bitte ein Datumsformat eingeben'],
    [rn({}), 'Bitte einen Shortcut festlegen'],
    [rn({ keys: '^D' }), 'Bereits vergeben: Umbenennen: Datum vor den Namen setzen'],
    [rn({ keys: '^d', id: 'r1' }), null],
  ];
  for (const [draft, want] of cases) {
    const r = dCheck(d, draft, 'T');
    assert.equal(r.error || null, want, JSON.stringify(draft));
  }
});

test('saving stores the record shapes; the trigger loses its white space, the format stays as typed', () => {
  const d = doc();
  const ids = ['n1', 'n2'];
  const newId = () => ids.shift();
  const sd = { ...dDraftOf('str', null), trigger: ' d d ', format: 'yyMMdd ', ask: true, localOnly: true, pcId: 'pa' };
  dStore(d, sd, dCheck(d, sd, 'T1').values, newId);
  assert.deepEqual(d.dateStrings, [{ id: 'n1', enabled: true, deletedAt: null, trigger: 'dd', format: 'yyMMdd ', mode: 'instant', ask: true, updatedAt: 'T1', localOnly: true, pcId: 'pa' }]);
  const rd = { ...dDraftOf('ren', null), keys: '^!r', fn: 'version', outside: true };
  dStore(d, rd, dCheck(d, rd, 'T2').values, newId);
  assert.deepEqual(d.hotkeys, [{ id: 'n2', module: 'date', enabled: true, deletedAt: null, action: 'rename', fn: 'version', keys: '^!r', format: 'yyMMdd-', enter: true, ask: false, outside: true, updatedAt: 'T2' }]);
  const edit = { ...dDraftOf('ren', d.hotkeys[0]), format: 'yy', pcId: '' };
  dStore(d, edit, dCheck(d, edit, 'T3').values, newId);
  assert.equal(d.hotkeys.length, 1);
  assert.equal(d.hotkeys[0].format, 'yy');
  assert.equal(d.hotkeys[0].updatedAt, 'T3');
});
