// Window rules: when a rule counts, how it reads, equality, the pick answer,
// remembered windows and suggestions, and the editor's scope keys.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  TITLE_MODES, modeName, ruleSet, ruleText, targetText, sameRule, newRule, newTarget, completeRule, countingRules,
  parsePick, pickedRule, pickedMessage, rememberRule, suggestions, scopeKind, isTextScope, splitRowKey,
} from '../../src/rules/windows.js';

test('title modes and their names; unknown modes read "egal"', () => {
  assert.deepEqual(TITLE_MODES.map(m => m[0]), ['any', 'equals', 'contains', 'starts', 'ends', 'regex']);
  const cases = [['contains', 'enthält'], ['regex', 'passt auf Regex'], ['any', 'egal'], ['fuzzy', 'egal'], [undefined, 'egal']];
  for (const [mode, name] of cases) assert.equal(modeName(mode), name, String(mode));
});

test('a rule counts by program, class, or a title with a mode', () => {
  const cases = [
    [{}, false],
    [newRule(), false],
    [{ exe: '  ' }, false],
    [{ exe: 'a.exe' }, true],
    [{ cls: ' X ' }, true],
    [{ title: 'Mail', titleMode: 'any' }, false],
    [{ title: 'Mail' }, false],
    [{ title: '   ', titleMode: 'contains' }, false],
    [{ title: 'Mail', titleMode: 'contains' }, true],
    [{ title: 'x', titleMode: 'regex' }, true],
    [null, false],
  ];
  for (const [r, want] of cases) assert.equal(ruleSet(r), want, JSON.stringify(r));
});

test('rule text joins the present parts', () => {
  const cases = [
    [{ exe: 'chrome.exe' }, 'chrome.exe'],
    [{ exe: ' chrome.exe ', cls: 'Chrome_WidgetWin_1' }, 'chrome.exe · Klasse Chrome_WidgetWin_1'],
    [{ cls: 'CabinetWClass', title: 'Downloads', titleMode: 'starts' }, 'Klasse CabinetWClass · Titel beginnt mit „Downloads“'],
    [{ exe: 'a.exe', title: 'ignored', titleMode: 'any' }, 'a.exe'],
    [{ title: 'x', titleMode: 'weird' }, 'Titel egal „x“'],
    [{ exe: '', cls: '  ', title: '' }, ''],
    [{ exe: 'ApplicationFrameHost.exe', title: 'Rechner', titleMode: 'contains' }, 'ApplicationFrameHost.exe · Titel enthält „Rechner“'],
  ];
  for (const [r, want] of cases) assert.equal(ruleText(r), want, JSON.stringify(r));
});

test('target text uses program and class only when switched on', () => {
  const cases = [
    [newTarget(), 'Kein Ziel festgelegt'],
    [{ exe: 'code.exe' }, 'code.exe'],
    [{ exe: 'code.exe', useExe: false }, 'Kein Ziel festgelegt'],
    [{ exe: 'code.exe', cls: 'K', useCls: true }, 'code.exe · Klasse K'],
    [{ exe: 'code.exe', cls: 'K' }, 'code.exe'],
    [{ exe: 'x.exe', useExe: false, title: 'Notiz', titleMode: 'equals' }, 'Titel ist genau „Notiz“'],
    [null, 'Kein Ziel festgelegt'],
  ];
  for (const [t, want] of cases) assert.equal(targetText(t), want, JSON.stringify(t));
});

test('two rules are the same as stored, missing fields at their defaults', () => {
  const cases = [
    [{ exe: 'a.exe' }, { exe: 'a.exe', cls: '', title: '', titleMode: 'any' }, true],
    [{ exe: 'a.exe' }, { exe: 'A.exe' }, false],
    [{ exe: 'a.exe' }, { exe: 'a.exe ' }, false],
    [{ title: 'x', titleMode: 'contains' }, { title: 'x' }, false],
    [{ title: 'x', titleMode: 'any' }, { title: 'x' }, true],
    [{ cls: 'K' }, { cls: 'K', exe: '' }, true],
  ];
  for (const [a, b, want] of cases) {
    assert.equal(sameRule(a, b), want, JSON.stringify([a, b]));
    assert.equal(sameRule(b, a), want, 'symmetric');
  }
});

test('completed rules and the rules worth storing', () => {
  assert.deepEqual(completeRule({ exe: 'a.exe', extra: 1 }), { exe: 'a.exe', cls: '', title: '', titleMode: 'any', extra: 1 });
  const list = [{ exe: '  ' }, { exe: ' a.exe ', cls: ' K ', title: ' T ' }, { title: ' Mail ', titleMode: 'contains' }];
  assert.deepEqual(countingRules(list), [
    { exe: 'a.exe', cls: 'K', title: ' T ', titleMode: 'any' },
    { exe: '', cls: '', title: ' Mail ', titleMode: 'contains' },
  ]);
  assert.equal(countingRules(list, true)[1].title, 'Mail');
  assert.deepEqual(countingRules(undefined), []);
});

test('the pick answer is split at tabs and each field unescaped', () => {
  const cases = [
    ['notepad.exe\tC:\\\\Win\\\\notepad.exe\tNotepad\tDok – Editor',
      { exe: 'notepad.exe', path: 'C:\\Win\\notepad.exe', cls: 'Notepad', title: 'Dok – Editor' }],
    ['a\\tb\tp\tc\tline\\nnext', { exe: 'a\tb', path: 'p', cls: 'c', title: 'line\nnext' }],
    ['x\\y\t\t\t', { exe: 'xy', path: '', cls: '', title: '' }],
    ['trail\\', { exe: 'trail', path: '', cls: '', title: '' }],
    ['', { exe: '', path: '', cls: '', title: '' }],
    ['only', { exe: 'only', path: '', cls: '', title: '' }],
    ['e\tp\tc\tt\textra', { exe: 'e', path: 'p', cls: 'c', title: 't' }],
    [null, { exe: '', path: '', cls: '', title: '' }],
  ];
  for (const [text, want] of cases) assert.deepEqual(parsePick(text), want, JSON.stringify(text));
});

test('a picked window becomes a rule by scope kind', () => {
  const app = { exe: 'ApplicationFrameHost.exe', path: 'p', cls: 'K', title: 'Rechner' };
  const appLower = { ...app, exe: 'applicationframehost.EXE' };
  const plain = { exe: 'chrome.exe', path: 'p', cls: 'K', title: 'Neuer Tab' };
  const cases = [
    [plain, true, { exe: 'chrome.exe', cls: '', title: '', titleMode: 'any' }],
    [app, true, { exe: 'ApplicationFrameHost.exe', cls: '', title: 'Rechner', titleMode: 'contains' }],
    [appLower, true, { exe: 'applicationframehost.EXE', cls: '', title: 'Rechner', titleMode: 'contains' }],
    [plain, false, { exe: 'chrome.exe', cls: '', title: 'Neuer Tab', titleMode: 'any' }],
    [app, false, { exe: 'ApplicationFrameHost.exe', cls: '', title: 'Rechner', titleMode: 'any' }],
  ];
  for (const [pick, text, want] of cases) assert.deepEqual(pickedRule(pick, text), want, JSON.stringify([pick.exe, text]));
  assert.equal(pickedMessage(plain), 'Ausgewählt: chrome.exe');
  assert.equal(pickedMessage({ exe: '', title: 'x' }), 'Fenster ausgewählt');
});

test('remembering a window appends only new counting rules', () => {
  const settings = {};
  const cases = [
    [{ exe: ' ' }, false, 0],
    [{ exe: 'a.exe' }, true, 1],
    [{ exe: 'a.exe', cls: '', title: '', titleMode: 'any' }, false, 1],
    [{ exe: 'a.exe', title: 'x', titleMode: 'contains' }, true, 2],
    [{ cls: 'K', extra: 'dropped' }, true, 3],
  ];
  for (const [rule, appended, count] of cases) {
    assert.equal(rememberRule(settings, rule), appended, JSON.stringify(rule));
    assert.equal((settings.winKnown || []).length, count);
  }
  assert.deepEqual(settings.winKnown[2], { exe: '', cls: 'K', title: '', titleMode: 'any' });
});

test('suggestions are the counting known windows not yet in the list', () => {
  const known = [{ exe: 'a.exe' }, { exe: '' }, { exe: 'b.exe', titleMode: 'any' }, 'junk', { cls: 'K' }];
  const list = [{ exe: 'b.exe', cls: '', title: '', titleMode: 'any' }];
  assert.deepEqual(suggestions(known, list).map(s => s.index), [0, 4]);
  assert.deepEqual(suggestions(known, undefined).map(s => s.index), [0, 2, 4]);
  assert.deepEqual(suggestions(undefined, list), []);
});

test('scope keys and row keys', () => {
  const kinds = [['g', 'g', false], ['d', 'd', false], ['e', 'e', true], ['c:12', 'c', true], ['k:m.1', 'k', true],
    ['c:', '', false], ['x', '', false], ['', '', false]];
  for (const [scope, kind, text] of kinds) {
    assert.equal(scopeKind(scope), kind, scope);
    assert.equal(isTextScope(scope), text, scope);
  }
  const rows = [['g.0', { scope: 'g', index: 0 }], ['k:m.1.12', { scope: 'k:m.1', index: 12 }],
    ['g.', null], ['g', null], ['g.-1', null], ['g.1.5', { scope: 'g.1', index: 5 }], ['e.x', null]];
  for (const [key, want] of rows) assert.deepEqual(splitRowKey(key), want, key);
});
