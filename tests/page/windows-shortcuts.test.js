// Window shortcuts: approval of program starts, the working copy, the
// checks of saving in their order, the pick answer, and the row texts.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  launchSig, launchApproved, approveLaunch, wcfg, wDraftOf, wCheck, wTopCheck, wStore, pickAnswer, pickIntoTarget, wHint,
  keys2Help, wRowTitle, wKeysSub, wBehaviour,
} from '../../src/rules/windows-shortcuts.js';

const sw = (fields = {}) => ({
  id: 'w1', module: 'win', action: 'wswitch', keys: 'F8', enabled: true, deletedAt: null,
  target: { exe: 'explorer.exe', cls: '', title: '', titleMode: 'any', useExe: true, useCls: false },
  launch: { on: true, path: 'C:\\Windows\\explorer.exe', args: '' }, ...fields,
});
const doc = (hotkeys = [], settings = {}) => ({ hotkeys, dateStrings: [], snippets: [], categories: [], settings });

test('launch signature: path, arguments and the program only when it is used', () => {
  assert.equal(launchSig(sw()), 'C:\\Windows\\explorer.exe\n\nexplorer.exe');
  assert.equal(launchSig(sw({ target: { exe: 'x.exe', useExe: false } })), 'C:\\Windows\\explorer.exe\n\n');
  assert.equal(launchSig({ id: 'z' }), '\n\n');
  assert.equal(launchSig(sw({ launch: { on: true, path: ' p ', args: '-a' } })), ' p \n-a\nexplorer.exe', 'untrimmed');
});

test('a start is approved when off, or when this PC holds exactly its signature', () => {
  const settings = {};
  const h = sw();
  assert.equal(launchApproved(settings, h), false);
  approveLaunch(settings, h);
  assert.deepEqual(settings.launchOk, { w1: 'C:\\Windows\\explorer.exe\n\nexplorer.exe' });
  assert.equal(launchApproved(settings, h), true);
  const cases = [
    [{ launch: { on: true, path: 'C:\\Windows\\explorer.exe', args: '/e' } }, false],
    [{ target: { exe: 'EXPLORER.EXE', useExe: true } }, false],
    [{ target: { exe: 'other.exe', useExe: false }, launch: { on: true, path: 'C:\\Windows\\explorer.exe', args: '' } }, false],
    [{ launch: { on: false, path: 'anything', args: '' } }, true],
    [{ id: 'w2' }, false],
  ];
  for (const [fields, want] of cases) assert.equal(launchApproved(settings, sw(fields)), want, JSON.stringify(fields));
  approveLaunch(settings, sw({ id: 'w2' }));
  assert.deepEqual(Object.keys(settings.launchOk), ['w1', 'w2'], 'other approvals stay');
});

test('the working copy completes a stored record', () => {
  const c = wcfg({ prefer: 'odd', tabKey: 'PGDN', frameColor: '#12345', whenActive: 'back', frame: 0, target: { exe: 'a.exe' }, exclude: [{ exe: 'x' }] });
  assert.deepEqual(c, {
    name: '', prefer: 'window', keys2: '', tabKey: 'next',
    target: { exe: 'a.exe', cls: '', title: '', titleMode: 'any', useExe: true, useCls: false },
    launch: { on: false, path: '', args: '' }, frame: true, frameColor: '#1FF3CD', whenActive: 'back',
    exclude: [{ exe: 'x', cls: '', title: '', titleMode: 'any' }],
  });
  assert.equal(wcfg({ prefer: 'auto', frame: false }).prefer, 'auto');
  assert.equal(wcfg({ frame: false }).frame, false);
  const d = wDraftOf(sw(), {});
  assert.equal(d.unconfirmed, true);
  assert.equal(d.type, 'switch');
  assert.equal(wDraftOf({ id: 't', action: 'wtop', keys: '^!Space' }, {}).type, 'top');
  assert.equal(wDraftOf(null, {}).unconfirmed, false);
});

test('saving a switch: checks in their order', () => {
  const other = { id: 'o1', module: 'text', action: 'center', keys: '^!c', deletedAt: null };
  const d = doc([other]);
  const draft = (o = {}) => {
    const w = wDraftOf(null, {});
    Object.assign(w, { keys: 'F8', target: { ...w.target, exe: 'chrome.exe' } }, o);
    return w;
  };
  const t = (o) => ({ exe: 'chrome.exe', cls: '', title: '', titleMode: 'any', useExe: true, useCls: false, ...o });
  const cases = [
    [{ keys: '' }, 'Bitte einen Shortcut festlegen'],
    [{ keys: '^!C' }, 'Bereits vergeben: Textbausteine öffnen'],
    [{ keys2: 'f8' }, 'Haupt- und Zusatz-Shortcut sind gleich'],
    [{ keys2: '^!c' }, 'Bereits vergeben: Textbausteine öffnen'],
    [{ target: t({ useExe: false }) }, 'Bitte mindestens ein Merkmal des Fensters festlegen'],
    [{ target: t({ exe: '   ' }) }, 'Bitte mindestens ein Merkmal des Fensters festlegen'],
    [{ target: t({ useExe: false, cls: 'X', useCls: false, title: 'a', titleMode: 'any' }) }, 'Bitte mindestens ein Merkmal des Fensters festlegen'],
    [{ target: t({ title: 'a(b', titleMode: 'regex' }) }, 'Ungültiger Regex: a(b'],
    [{ target: t({ title: 'a(b', titleMode: 'contains' }) }, null],
    [{ exclude: [{ exe: '', cls: '', title: '[x', titleMode: 'regex' }] }, 'Ungültiger Regex: [x'],
    [{ exclude: [{ exe: '', cls: '', title: '', titleMode: 'regex' }] }, null],
    // Checked as stored, trimmed: "abc\ " compiles, the stored "abc\" does not.
    [{ target: t({ title: 'abc\\ ', titleMode: 'regex' }) }, 'Ungültiger Regex: abc\\'],
    [{ exclude: [{ exe: '', cls: '', title: 'abc\\ ', titleMode: 'regex' }] }, 'Ungültiger Regex: abc\\'],
    [{ exclude: [{ exe: '', cls: '', title: ' ^a$ ', titleMode: 'regex' }] }, null],
    [{ launch: { on: true, path: ' ', args: '' }, target: t({ useExe: false, cls: 'C', useCls: true }) }, 'Zum Starten fehlt der Programmpfad'],
    [{ launch: { on: true, path: '', args: '' } }, null],
  ];
  for (const [o, want] of cases) {
    const r = wCheck(d, draft(o), 'T');
    assert.equal(r.error || null, want, JSON.stringify(o));
  }
});

test('saving a switch stores the record, drops blank exclusions and approves the start', () => {
  const d = doc([]);
  const w = wDraftOf(null, {});
  Object.assign(w, {
    keys: 'F6', keys2: '+F6', name: '  Chrome ', pcId: 'pa',
    target: { ...w.target, exe: ' chrome.exe ', title: ' x ' },
    launch: { on: true, path: ' C:\\c.exe ', args: ' --new ' },
    exclude: [{ exe: ' ', cls: '', title: '', titleMode: 'any' }, { exe: ' cad.exe ', cls: '', title: ' T ', titleMode: 'contains' }],
  });
  const r = wCheck(d, w, 'T1');
  wStore(d, w, r.values, () => 'n1');
  assert.deepEqual(d.hotkeys, [{
    id: 'n1', module: 'win', enabled: true, deletedAt: null, action: 'wswitch', keys: 'F6', keys2: '+F6', prefer: 'window', tabKey: 'next',
    name: 'Chrome', target: { exe: 'chrome.exe', cls: '', title: 'x', titleMode: 'any', useExe: true, useCls: false },
    launch: { on: true, path: 'C:\\c.exe', args: '--new' }, whenActive: 'next',
    exclude: [{ exe: 'cad.exe', cls: '', title: 'T', titleMode: 'contains' }], updatedAt: 'T1', pcId: 'pa',
  }]);
  assert.deepEqual(d.settings.launchOk, { n1: 'C:\\c.exe\n--new\nchrome.exe' });
  assert.equal(launchApproved(d.settings, d.hotkeys[0]), true);
});

test('saving keep-on-top: keys, clash, regex; frame only for keep-on-top', () => {
  const d = doc([{ id: 'g', module: 'google', action: 'gsearch', keys: '^+g', deletedAt: null }]);
  const top = wDraftOf({ id: 't', action: 'wtop', keys: '', frameColor: '#abcdef' }, {});
  assert.equal(wTopCheck(d, top, 'T').error, 'Bitte einen Shortcut festlegen');
  top.keys = '^+G';
  assert.equal(wTopCheck(d, top, 'T').error, 'Bereits vergeben: Google-Suche');
  top.keys = '^!Space';
  top.exclude = [{ exe: 'a.exe', cls: '', title: '(', titleMode: 'regex' }];
  assert.equal(wTopCheck(d, top, 'T').error, 'Ungültiger Regex: (');
  top.exclude = [{ exe: 'a.exe', cls: '', title: 'a\\ ', titleMode: 'regex' }];
  assert.equal(wTopCheck(d, top, 'T').error, 'Ungültiger Regex: a\\');
  top.exclude = [];
  assert.deepEqual(wTopCheck(d, top, 'T').values, { frame: true, frameColor: '#abcdef', keys: '^!Space', name: '', exclude: [], updatedAt: 'T' });
  const ext = wDraftOf({ id: 'e', action: 'wext', keys: 'F1' }, {});
  assert.deepEqual(Object.keys(wTopCheck(d, ext, 'T').values), ['keys', 'name', 'exclude', 'updatedAt']);
});

test('the pick answer: fields unescaped, the trailing line break dropped', () => {
  const cases = [
    ['chrome.exe\tC:\\\\c.exe\tChrome_WidgetWin_1\tNeuer Tab\n', { exe: 'chrome.exe', path: 'C:\\c.exe', cls: 'Chrome_WidgetWin_1', title: 'Neuer Tab' }],
    ['a.exe\tp\tc\tZeile\\nzwei\\tTab\r\n', { exe: 'a.exe', path: 'p', cls: 'c', title: 'Zeile\nzwei\tTab' }],
    ['a.exe\tp\tc\tEnde\\n', { exe: 'a.exe', path: 'p', cls: 'c', title: 'Ende\n' }],
    ['\t\t\t', { exe: '', path: '', cls: '', title: '' }],
  ];
  for (const [text, want] of cases) assert.deepEqual(pickAnswer(text), want, JSON.stringify(text));
});

test('a picked window fills the target; a store app is matched by its title', () => {
  const w = wDraftOf(null, {});
  pickIntoTarget(w, pickAnswer('ApplicationFrameHost.exe\tC:\\\\W\\\\afh.exe\tApplicationFrameWindow\tRechner\n'));
  assert.deepEqual(w.target, { exe: 'ApplicationFrameHost.exe', cls: 'ApplicationFrameWindow', title: 'Rechner', titleMode: 'contains', useExe: true, useCls: false });
  assert.equal(w.launch.path, 'C:\\W\\afh.exe');
  assert.equal(w.name, 'ApplicationFrameHost');
  const named = { ...wDraftOf(sw({ name: 'Mein' }), {}) };
  pickIntoTarget(named, pickAnswer('\t\tcls\tT'));
  assert.equal(named.target.useExe, false);
  assert.equal(named.name, 'Mein');
  assert.equal(named.launch.path, 'C:\\Windows\\explorer.exe', 'a set path stays');
});

test('hints follow program, switch and mode', () => {
  const w = wDraftOf(null, {});
  w.target.exe = 'applicationframehost.EXE';
  assert.match(wHint(w), /^Store-App/);
  w.target.useExe = false;
  assert.equal(wHint(w), '');
  w.target.titleMode = 'equals';
  assert.match(wHint(w), /^Der Titel von Browsern/);
  assert.equal(keys2Help(w), 'Belegt die andere Funktion (Tabs wechseln). Beispiel Explorer: F8 wechselt das Fenster, Umschalt + F8 den Tab.');
  w.keys2 = '+F8';
  w.prefer = 'tab';
  assert.equal(keys2Help(w), 'Löst aus: Fenster wechseln. Beispiel Explorer: F8 wechselt das Fenster, Umschalt + F8 den Tab.');
});

test('row texts of switches and simple shortcuts', () => {
  const settings = {};
  const excl = [{ exe: 'a.exe' }, { exe: ' ' }];
  const text = parts => parts.map(p => (p.strong ? `*${p.text}*` : p.text)).join('');
  assert.equal(text(wBehaviour(sw({ exclude: excl }), settings)), '*Start wartet auf deine Bestätigung* · Fenster: schaltet durch · 1 Ausnahme');
  approveLaunch(settings, sw());
  assert.equal(text(wBehaviour(sw({ whenActive: 'back', exclude: [excl[0], excl[0]] }), settings)), 'Startet, falls nötig · Fenster: springt zurück · 2 Ausnahmen');
  assert.equal(text(wBehaviour(sw({ launch: { on: false }, whenActive: 'odd' }), settings)), 'Fenster: schaltet durch');
  assert.equal(text(wBehaviour({ action: 'wext', exclude: [] }, settings)), 'Gilt für alle Explorer-Fenster');
  assert.deepEqual(wRowTitle(sw()), ['explorer.exe', 'explorer.exe']);
  assert.deepEqual(wRowTitle(sw({ name: '', target: { useExe: false, exe: 'x' } })), ['x', 'Kein Ziel festgelegt']);
  assert.deepEqual(wRowTitle({ action: 'wtop' }), ['Fenster im Vordergrund halten', 'Heftet das aktive Fenster im Vordergrund an oder löst es wieder']);
  assert.equal(wKeysSub(sw({ prefer: 'auto', keys2: '+F8' })), 'Automatisch (Fenster, bei nur einem Fenster Tabs) · Umschalt + F8: Tabs wechseln');
  assert.equal(wKeysSub(sw()), 'Fenster wechseln');
});
