// Building a flow from the editor's working copy: every check with its
// message, what is saved, approval, and the recorder's keys.
import test from 'node:test';
import assert from 'node:assert/strict';
import { draftOf, aNormalize, newStep } from '../../src/rules/automation.js';
import { aBuild, autoApproved, approveAuto, recKeyTaken } from '../../src/rules/automation-build.js';
import { Transfer } from '../../src/transfer.js';

const NOW = '2026-03-03T10:00:00.000Z';
const PC = 'pc-a';
function envOf() { let n = 0; return { uid: () => 'id' + (++n), dpi: 120 }; }
const doc = (hotkeys = [], settings = {}) => ({ schemaVersion: 1, snippets: [], categories: [], dateStrings: [], hotkeys, settings: { pcId: PC, ...settings } });

// A new draft with keys and the given steps in one state (or several states).
function draft(steps, fields = {}, env = envOf()) {
  const d = draftOf(null, { pcId: PC }, env);
  d.keys = '^F9';
  if (steps) d.states[0].steps = steps.map(s => ({ ...newStep(s.t, env), ...s }));
  return Object.assign(d, fields);
}

test('aBuild: each check refuses with its message', () => {
  const at = 'Schritt 1: ';
  const cases = [
    ['no keys', draft(null, { keys: '' }), 'Bitte einen Shortcut festlegen'],
    ['a program flow naming nothing', draft(null, { any: false }), 'Bitte das Programm festlegen, in dem der Ablauf gilt (oder „überall“ wählen)'],
    ['title mode regex with a bad pattern', draft(null, { any: false, target: { exe: '', cls: '', title: 'a(', titleMode: 'regex' } }), 'Ungültiger Regex: a('],
    ['pause 2001', draft(null, { pause: 2001 }), 'Die Pause muss zwischen 0 und 2000 ms liegen'],
    ['pause −1', draft(null, { pause: -1 }), 'Die Pause muss zwischen 0 und 2000 ms liegen'],
    ['an empty state', draft([]), 'Jeder Zustand braucht mindestens einen Schritt'],
    ['61 steps', draft(Array.from({ length: 61 }, () => ({ t: 'wait', ms: 0, afterMs: 0 }))), 'Höchstens 60 Schritte je Zustand'],
    ['all steps off', draft([{ t: 'wait', off: true }]), 'Jeder Zustand braucht mindestens einen eingeschalteten Schritt'],
    ['own wait 10001', draft([{ t: 'click', afterMs: 10001 }]), at + 'Die Wartezeit danach muss zwischen 0 und 10 000 ms liegen (oder leer bleiben für die normale Pause)'],
    ['click with button x', draft([{ t: 'click', btn: 'x' }]), at + 'Angaben prüfen'],
    ['click at x 20001', draft([{ t: 'click', pos: { anchor: 'ol', x: 20001, y: 0, dpi: 96 } }]), at + 'Angaben prüfen'],
    ['click with dpi 0', draft([{ t: 'click', pos: { anchor: 'ol', x: 0, y: 0, dpi: 0 } }]), at + 'Angaben prüfen'],
    ['click at corner "mitte"', draft([{ t: 'click', pos: { anchor: 'mitte', x: 0, y: 0 } }]), at + 'Angaben prüfen'],
    ['keys of blanks', draft([{ t: 'keys', keys: '  ' }]), at + 'Bitte eine Taste festlegen'],
    ['wait 10001', draft([{ t: 'wait', ms: 10001 }]), at + 'Die Wartezeit muss zwischen 0 und 10 000 ms liegen'],
    ['wait −1', draft([{ t: 'wait', ms: -1 }]), at + 'Die Wartezeit muss zwischen 0 und 10 000 ms liegen'],
    ['empty text', draft([{ t: 'text', text: '' }]), at + 'Bitte einen Text eingeben'],
    ['2001 characters', draft([{ t: 'text', text: 'ä'.repeat(2001) }]), at + 'Höchstens 2000 Zeichen'],
    ['wheel n 51', draft([{ t: 'wheel', n: 51 }]), at + 'Rastungen 1 bis 50'],
    ['wheel n 0', draft([{ t: 'wheel', n: 0 }]), at + 'Rastungen 1 bis 50'],
    ['wheel direction sideways', draft([{ t: 'wheel', dir: 'left' }]), at + 'Rastungen 1 bis 50'],
    ['drag without "to"', draft([{ t: 'drag', to: null }]), at + 'Angaben prüfen'],
    ['launch without path and program', draft([{ t: 'launch', path: ' ', exe: '' }]), at + 'Bitte Pfad oder Programmname angeben'],
    ['launch with a bad title pattern', draft([{ t: 'launch', exe: 'a.exe', titleMode: 'regex', title: '[' }]), at + 'Ungültiger Regex: ['],
    ['an unknown kind', draft([{ t: 'zap' }]), at + 'unbekannter Schritt'],
    ['a keys step beyond the backend\'s 200 characters', draft([{ t: 'keys', keys: 'a'.repeat(201) }]), at + 'Angaben prüfen'],
    ['six waits of 10 s with the 500 ms own delay every new step carries', draft(Array.from({ length: 6 }, () => ({ t: 'wait', ms: 10000 }))),
      'Ein Zustand darf mit allen Pausen höchstens 60 Sekunden dauern'],
  ];
  for (const [name, d, want] of cases) assert.deepEqual(aBuild(doc(), d, envOf(), NOW), { error: want }, name);
});

test('aBuild: messages name the state when there are several', () => {
  const env = envOf();
  const d = draft([{ t: 'wait', ms: 100 }], {}, env);
  d.states.push({ id: 's2', name: '', steps: [{ ...newStep('wait', env), ms: 20000 }] });
  d.shared = false;
  assert.deepEqual(aBuild(doc(), d, env, NOW), { error: 'Schritt 1 (Zustand 2): Die Wartezeit muss zwischen 0 und 10 000 ms liegen' });
  d.states[1].steps = [];
  assert.deepEqual(aBuild(doc(), d, env, NOW), { error: 'Jeder Zustand braucht mindestens einen Schritt (Zustand 2)' });
});

test('aBuild: taken keys, except for flows bound to different programs', () => {
  const flow = (id, exe) => ({ id, module: 'auto', action: 'macro', keys: 'F1', enabled: true, name: 'F-' + id,
    target: exe ? { any: false, exe, cls: '', title: '', titleMode: 'any' } : { any: true }, states: [] });
  const inProg = exe => draft(null, { keys: 'F1', any: false, target: { exe, cls: '', title: '', titleMode: 'any' } });
  const cases = [
    ['another program', [flow('a', 'one.exe')], inProg('two.exe'), null],
    ['the same program', [flow('a', 'one.exe')], inProg('one.exe'), 'Bereits vergeben: F-a'],
    ['"überall" against a program flow', [flow('a', 'one.exe')], draft(null, { keys: 'F1' }), 'Bereits vergeben: F-a'],
    ['a text shortcut', [{ id: 't', module: 'text', action: 'add', keys: 'f1' }], inProg('two.exe'), 'Bereits vergeben: Neuen Textbaustein anlegen'],
    ['the recorder\'s pause key', [], draft(null, { keys: 'Pause' }), 'Bereits vergeben: Aufnahme: Pause'],
  ];
  for (const [name, hotkeys, d, want] of cases) {
    const r = aBuild(doc(hotkeys, { recorder: { pauseKeys: 'Pause' } }), d, envOf(), NOW);
    assert.equal(r.error || null, want, name);
  }
});

test('aBuild: the saved record, positions rounded, off steps kept as they are', () => {
  const env = envOf();
  const d = draft([
    { t: 'click', pos: { anchor: 'ur', x: 10.4, y: 20.6, ww: 800.2, wh: 600 }, afterMs: 250.4 },
    { t: 'keys', keys: ' ^c ', afterMs: null },
    { t: 'zap', off: true, junk: 1 },
    { t: 'launch', path: ' C:\\a.exe ', titleMode: 'odd' },
  ], { name: '  Mein Ablauf ', pause: 300.2, pcId: '' }, env);
  const r = aBuild(doc(), d, env, NOW);
  assert.equal(r.error, undefined);
  const [click, keys, off, launch] = r.flow.states[0].steps;
  assert.deepEqual({ ...click, id: 'x', sid: 'x' }, { id: 'x', sid: 'x', t: 'click', btn: 'l', dbl: false, afterMs: 250, pos: { anchor: 'ur', x: 10, y: 21, dpi: 120, ww: 800, wh: 600 } });
  assert.equal(keys.keys, '^c');
  assert.equal('afterMs' in keys, false, 'no own wait: the pause applies');
  assert.equal(off.off, true);
  assert.equal(off.junk, 1);
  assert.equal(launch.path, 'C:\\a.exe');
  assert.equal(launch.titleMode, 'any');
  assert.equal(r.flow.name, 'Mein Ablauf');
  assert.equal(r.flow.pause, 300);
  assert.equal(r.flow.updatedAt, NOW);
  assert.deepEqual(r.flow.target, { any: true });
  assert.notEqual(Transfer.autoSig({ ...r.flow, id: 'f' }), '', 'the backend reads what the editor builds');
});

test('a new flow: one state, one click at the top-left corner with 500 ms, this PC', () => {
  const d = draftOf(null, { pcId: PC }, envOf());
  assert.equal(d.pcId, PC);
  assert.equal(d.states.length, 1);
  const [s] = d.states[0].steps;
  assert.deepEqual({ t: s.t, btn: s.btn, dbl: s.dbl, pos: s.pos, afterMs: s.afterMs }, { t: 'click', btn: 'l', dbl: false, pos: { anchor: 'ol', x: 0, y: 0, dpi: 120 }, afterMs: 500 });
});

test('approval: saving approves; a later change the signature covers withdraws it, a rename does not', () => {
  const d = draft([{ t: 'wait', ms: 100 }]);
  const rec = { id: 'flow-1', enabled: true, ...aBuild(doc(), d, envOf(), NOW).flow };
  const settings = {};
  assert.equal(autoApproved(settings, rec), false);
  assert.equal(approveAuto(settings, rec), true);
  assert.equal(autoApproved(settings, rec), true);
  rec.name = 'umbenannt';
  assert.equal(autoApproved(settings, rec), true);
  rec.states[0].steps[0].ms = 101;
  assert.equal(autoApproved(settings, rec), false);
  settings.autoOk['flow-1'] = Transfer.autoSig(rec).replace(',', ', ');
  assert.equal(autoApproved(settings, rec), false, 'a space after a comma is another signature');
  assert.equal(approveAuto(settings, { id: 'bad', keys: '', states: [] }), false, 'an unreadable flow is never approved');
});

test('recorder keys: start and stop may share keys, pause may not; every live shortcut of every PC counts', () => {
  const d = doc([{ id: 'o', module: 'text', action: 'add', keys: '^!o', pcId: 'other-pc' }],
    { recorder: { startKeys: '^!r', pauseKeys: 'Pause', stopKeys: '' } });
  const cases = [
    ['stopKeys', '^!r', null],
    ['pauseKeys', '^!r', 'rec:startKeys'],
    ['startKeys', 'Pause', 'rec:pauseKeys'],
    ['startKeys', '^!o', 'o'],
    ['startKeys', '^!x', null],
  ];
  for (const [which, keys, want] of cases) {
    const taken = recKeyTaken(d, which, keys);
    assert.equal(taken ? taken.id : null, want, `${which} ${keys}`);
  }
});

test('aNormalize: shared when kinds line up, per-state where values differ; else separate lists', () => {
  const click = (x, sid) => ({ id: 'c' + x, t: 'click', btn: 'l', pos: { anchor: 'ol', x, y: 0 }, ...(sid ? { sid } : {}) });
  const wait = sid => ({ id: 'w', t: 'wait', ms: 100, ...(sid ? { sid } : {}) });
  const open = states => aNormalize(draftOf({ id: 'f', keys: 'F1', states }, {}, envOf()), envOf());
  const a = open([{ steps: [wait(), click(1)] }, { steps: [wait(), click(2)] }]);
  assert.equal(a.shared, true);
  assert.deepEqual(a.states.map(st => st.steps.map(s => !!s.perState)), [[false, true], [false, true]]);
  assert.equal(a.states[0].steps[1].sid, a.states[1].steps[1].sid);
  const b = open([{ steps: [wait('s1'), click(1, 's2')] }, { steps: [wait('s1'), { ...click(2, 's2'), perState: false }] }]);
  assert.deepEqual(b.states.map(st => st.steps.map(s => !!s.perState)), [[false, false], [false, false]], 'trusted sids keep their switches');
  const c = open([{ steps: [wait(), click(1)] }, { steps: [{ ...click(2), perState: true }] }]);
  assert.equal(c.shared, false);
  assert.ok(c.states.every(st => st.steps.every(s => s.sid && !s.perState)));
});
