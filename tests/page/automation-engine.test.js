// The engine's answers read and applied to the working copy, and the
// editor's pure helpers around them.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  draftOf, aNormalize, newStep, addStep, addState, setPerState, aSyncAll, aReanchor, posText, sendLabel, autoSteps, autoWhere, autoDpi,
} from '../../src/rules/automation.js';
import {
  resultLines, recStepFromCols, recPos, recAfter, recApply, dbgApplyResult, aPickedPos, PICK_UNREADABLE, REC_UNREADABLE, DBG_UNREADABLE,
} from '../../src/rules/automation-engine.js';

function envOf() { let n = 0; return { uid: () => 'n' + (++n), dpi: 144 }; }
const T = (...f) => f.join('\t');
const fresh = env => draftOf(null, { pcId: 'pc' }, env);
const saved = (states, env) => aNormalize(draftOf({ id: 'f1', keys: 'F1', states }, {}, env), env);
const waits = (count, env) => Array.from({ length: count }, () => newStep('wait', env));
const strip = s => { const { id, sid, ...rest } = s; return rest; };

test('result lines: CR LF and LF, empty lines skipped, backslashes unescaped', () => {
  const text = '@rec\tok\r\n\r\n@recstep\ttext\ta\\tb\\nc\\\\d\\"e\t-1\nlast\\';
  assert.deepEqual(resultLines(text), [['@rec', 'ok'], ['@recstep', 'text', 'a\tb\nc\\d"e', '-1'], ['last']]);
});

test('recPos, recAfter: no position, the screen dpi for 0, own waits', () => {
  assert.equal(recPos(['-', '0', '0', '0'], 0, 144), null);
  assert.deepEqual(recPos(['ur', '12', '-3', '0'], 0, 144), { anchor: 'ur', x: 12, y: -3, dpi: 144 });
  assert.deepEqual(recPos(['ol', '1', '2', 'zz'], 0, 144), { anchor: 'ol', x: 1, y: 2, dpi: 144 });
  assert.deepEqual(recPos(['ol', '1', '2', '120'], 0, 144), { anchor: 'ol', x: 1, y: 2, dpi: 120 });
  const after = [['250', 250], ['0', 0], ['-1', null], ['', null], [undefined, null], ['abc', null], ['Infinity', null]];
  for (const [col, want] of after) assert.equal(recAfter(col), want, String(col));
});

test('recStepFromCols: every kind, and other kinds skipped', () => {
  const cases = [
    [['@recstep', 'click', 'r', '1', 'or', '10', '20', '96', '300'], { t: 'click', btn: 'r', dbl: true, pos: { anchor: 'or', x: 10, y: 20, dpi: 96 }, afterMs: 300 }],
    [['@recstep', 'click', 'l', '0', '-', '0', '0', '0', '-1'], { t: 'click', btn: 'l', dbl: false, pos: null, afterMs: null }],
    [['@recstep', 'keys', '^c', '100'], { t: 'keys', keys: '^c', afterMs: 100 }],
    [['@recstep', 'text', 'Hallo\nWelt', ''], { t: 'text', text: 'Hallo\nWelt', afterMs: null }],
    [['@recstep', 'wait', '750', '-1'], { t: 'wait', ms: 750, afterMs: null }],
    [['@recstep', 'wheel', 'up', '4', 'ul', '5', '6', '0', '0'], { t: 'wheel', dir: 'up', n: 4, pos: { anchor: 'ul', x: 5, y: 6, dpi: 144 }, afterMs: 0 }],
    [['@recstep', 'drag', 'm', 'ol', '1', '2', '96', 'ur', '3', '4', '192', '50'],
      { t: 'drag', btn: 'm', from: { anchor: 'ol', x: 1, y: 2, dpi: 96 }, to: { anchor: 'ur', x: 3, y: 4, dpi: 192 }, afterMs: 50 }],
    [['@recstep', 'launch', 'C:\\x.exe', '-a', 'x.exe', 'Doc', 'contains', '10'],
      { t: 'launch', path: 'C:\\x.exe', args: '-a', exe: 'x.exe', title: 'Doc', titleMode: 'contains', afterMs: 10 }],
    [['@recstep', 'launch', '', '', 'x.exe'], { t: 'launch', path: '', args: '', exe: 'x.exe', title: '', titleMode: 'any', afterMs: null }],
    [['@recstep', 'hover', '1'], null],
  ];
  for (const [cols, want] of cases) {
    const s = recStepFromCols(cols, envOf());
    if (!want) { assert.equal(s, null, cols[1]); continue; }
    assert.equal(s.id, 'n1', 'every step gets a new id');
    assert.deepEqual(strip(s), want, cols.join(' '));
  }
});

const rec = (n, status = 'ok') => ['@rec\t' + status, ...Array.from({ length: n }, (_, i) => T('@recstep', 'wait', String(i), '-1'))].join('\n');

test('recApply: a fresh flow loses its placeholder; 55 steps take only 5 of 8', () => {
  const env = envOf();
  const d = fresh(env);
  assert.deepEqual(recApply(() => d, rec(3), env), []);
  assert.deepEqual(d.states[0].steps.map(s => s.ms), [0, 1, 2]);

  const full = saved([{ id: 's', steps: waits(55, env) }], env);
  assert.deepEqual(recApply(() => full, rec(8), env), ['Nur 5 von 8 aufgezeichneten Schritten angehängt (60 je Zustand).']);
  assert.equal(full.states[0].steps.length, 60);
  assert.deepEqual(full.states[0].steps.slice(55).map(s => s.ms), [0, 1, 2, 3, 4]);
});

test('recApply: limit, nothing recorded, no answer, and opening a new flow', () => {
  const env = envOf();
  let opened = 0;
  const open = () => { opened++; return fresh(env); };
  assert.deepEqual(recApply(open, '', env), ['Aufnahme nicht möglich. Läuft die Engine?']);
  assert.deepEqual(recApply(open, '@rec\tok\n@other\tx\n@recstep\thover\n', env), ['Es wurde nichts aufgezeichnet.']);
  assert.equal(opened, 0, 'nothing to take opens nothing');
  const d = fresh(env);
  assert.deepEqual(recApply(() => d, rec(2, 'limit'), env), ['Bei 60 Schritten automatisch beendet. Bei Bedarf in zwei Abläufe aufteilen.']);
  let made = null;
  recApply(() => (made = open()), rec(1), env);
  assert.equal(opened, 1);
  assert.equal(made.states[0].steps[0].t, 'wait');
});

test('recApply: a shared three-state flow gets the same steps in all states, same sids, own ids', () => {
  const env = envOf();
  const d = saved([1, 2, 3].map(k => ({ id: 's' + k, steps: [{ ...newStep('wait', env), sid: 'w' }] })), env);
  d.states.forEach((st, k) => { st.steps[0].id = 'own' + k; });
  recApply(() => d, rec(2), env);
  const added = d.states.map(st => st.steps.slice(1));
  assert.ok(added.every(list => list.length === 2));
  assert.equal(new Set(added.map(l => l[0].sid)).size, 1);
  assert.equal(new Set(added.flat().map(s => s.id)).size, 6);
});

test('a new step in a shared three-state flow reaches all three with one sid', () => {
  const env = envOf();
  const d = fresh(env);
  addState(d, env);
  addState(d, env);
  assert.equal(d.states.length, 3);
  addStep(d, 'keys', env);
  const last = d.states.map(st => st.steps[st.steps.length - 1]);
  assert.ok(last.every(s => s.t === 'keys' && s.sid === last[0].sid));
  assert.equal(new Set(last.map(s => s.id)).size, 3);
});

test('"je Zustand" off: the shown values apply everywhere, with the notice', () => {
  const env = envOf();
  const d = fresh(env);
  addState(d, env);
  setPerState(d, 0, true);
  d.states[1].steps[0].btn = 'r';
  d.cs = 0;
  assert.deepEqual(setPerState(d, 0, false), { notice: 'Die Werte dieses Zustands gelten jetzt in allen Zuständen.' });
  aSyncAll(d, env);
  assert.equal(d.states[1].steps[0].btn, 'l');
  assert.deepEqual(setPerState(d, 0, true), {});
});

function debugging(env) {
  const steps = [
    { ...newStep('click', env), sid: 'a', perState: true },
    { ...newStep('wait', env), sid: 'b', off: true },
    { ...newStep('keys', env), sid: 'c', keys: 'x' },
  ];
  const d = saved([{ id: 's1', steps }, { id: 's2', steps: JSON.parse(JSON.stringify(steps)) }], env);
  d.dbg = true;
  return d;
}
const dbg = (id, ...steps) => ['@dbg\t' + id, ...steps].join('\n');

test('dbgApplyResult: same count replaces by rank, another count replaces the list, zero changes nothing', () => {
  const env = envOf();
  const same = debugging(env);
  const before = same.states[0].steps.map(s => [s.id, s.sid]);
  assert.equal(dbgApplyResult(same, dbg('f1', T('@recstep', 'click', 'r', '0', '-', '0', '0', '0', '-1'), T('@recstep', 'keys', 'y', '20')), env),
    'Debuggen beendet. Nicht vergessen zu speichern!');
  const st = same.states[0].steps;
  assert.equal(same.dbg, false);
  assert.deepEqual(st.map(s => [s.id, s.sid]), before, 'ids and sids stay, the switched-off step keeps its place');
  assert.deepEqual([st[0].btn, st[0].perState, st[1].off, st[2].keys, st[2].afterMs], ['r', true, true, 'y', 20]);

  const other = debugging(env);
  dbgApplyResult(other, dbg('f1', T('@recstep', 'wait', '5', '-1')), env);
  assert.deepEqual(other.states[0].steps.map(s => s.t), ['wait']);
  assert.equal(other.shared, false);
  assert.ok(other.states.every(s => s.steps.every(x => !x.perState)), 'per-state switches disappear');

  const none = debugging(env);
  const kept = JSON.stringify(none.states);
  dbgApplyResult(none, dbg('f1'), env);
  assert.equal(JSON.stringify(none.states), kept);
  assert.equal(none.dbg, false);
});

test('dbgApplyResult: another flow, a closed editor, and "debug" for a new flow', () => {
  const env = envOf();
  const d = debugging(env);
  const kept = JSON.stringify(d.states);
  assert.equal(dbgApplyResult(d, dbg('f2', T('@recstep', 'wait', '5', '-1')), env),
    'Debuggen beendet, aber der Editor zeigt inzwischen einen anderen Ablauf. Korrekturen wurden nicht übernommen.');
  assert.equal(d.dbg, false);
  assert.equal(JSON.stringify(d.states), kept);
  assert.equal(dbgApplyResult(null, dbg('f1'), env), 'Debuggen beendet, aber der Editor zeigt diesen Ablauf nicht mehr.');
  assert.equal(dbgApplyResult({ ...d, dbg: false }, dbg('f1'), env), 'Debuggen beendet, aber der Editor zeigt diesen Ablauf nicht mehr.');
  const n = fresh(env);
  n.dbg = true;
  dbgApplyResult(n, dbg('debug', T('@recstep', 'wait', '5', '-1')), env);
  assert.equal(n.states[0].steps[0].ms, 5);
});

test('dbgApplyResult: an answer without its "@dbg" line cannot be read and changes nothing', () => {
  const cases = [
    ['steps only', T('@recstep', 'wait', '5', '-1')],
    ['empty', ''],
    ['another result', T('@rec', 'ok') + '\n' + T('@recstep', 'wait', '5', '-1')],
    ['"@dbg" not first', T('@recstep', 'wait', '5', '-1') + '\n' + dbg('f1')],
  ];
  for (const [what, text] of cases) {
    const env = envOf();
    const d = debugging(env);
    const kept = JSON.stringify(d.states);
    assert.equal(dbgApplyResult(d, text, env), DBG_UNREADABLE, what);
    assert.equal(d.dbg, false, what);
    assert.equal(JSON.stringify(d.states), kept, what);
  }
});

// Lines whose numbers or positions do not read as the engine writes them.
const BROKEN_LINES = [
  ['click without x', T('@recstep', 'click', 'l', '0', 'ol', '', '5', '96', '-1')],
  ['click with a word for y', T('@recstep', 'click', 'l', '0', 'or', '5', 'oben', '96', '-1')],
  ['click with a fraction', T('@recstep', 'click', 'l', '0', 'ol', '1.5', '5', '96', '-1')],
  ['click with a blank x', T('@recstep', 'click', 'l', '0', 'ol', ' ', '5', '96', '-1')],
  ['click with an empty corner', T('@recstep', 'click', 'l', '0', '', '5', '5', '96', '-1')],
  ['click with an unknown corner', T('@recstep', 'click', 'l', '0', 'mitte', '5', '5', '96', '-1')],
  ['click cut short', T('@recstep', 'click', 'l', '0')],
  ['wait without ms', T('@recstep', 'wait', '', '-1')],
  ['wait with a word', T('@recstep', 'wait', 'kurz', '-1')],
  ['wheel without n', T('@recstep', 'wheel', 'up', '', '-', '0', '0', '0', '-1')],
  ['wheel with a broken position', T('@recstep', 'wheel', 'up', '3', 'ul', '5', 'x', '96', '-1')],
  ['drag with a broken end', T('@recstep', 'drag', 'l', 'ol', '1', '2', '96', 'ur', '', '4', '96', '-1')],
];
const hasNaN = v => JSON.stringify(v, (k, x) => (Number.isNaN(x) ? 'NaN!' : x)).includes('NaN!');

test('a recorded or debugged line with broken numbers never puts NaN into the draft', () => {
  for (const [what, line] of BROKEN_LINES) {
    assert.equal(recStepFromCols(line.split('\t'), envOf()), false, what);

    // A recording keeps the lines that read and says how many it left out.
    const env = envOf();
    const d = saved([{ id: 's', steps: waits(1, env) }], env);
    const notices = recApply(() => d, ['@rec\tok', T('@recstep', 'keys', '^v', ''), line].join('\n'), env);
    assert.deepEqual(notices, [REC_UNREADABLE + '1.'], what);
    assert.deepEqual(d.states[0].steps.map(s => s.t), ['wait', 'keys'], what);
    assert.ok(!hasNaN(d), what);

    // Nothing readable: nothing is taken and no editor is opened for it.
    let opened = 0;
    assert.deepEqual(recApply(() => { opened++; return fresh(env); }, '@rec\tok\n' + line, env), [REC_UNREADABLE + '1.'], what);
    assert.equal(opened, 0, what);

    // The debugger's answer is taken whole or not at all.
    const dd = debugging(envOf());
    const kept = JSON.stringify(dd.states);
    assert.equal(dbgApplyResult(dd, dbg('f1', T('@recstep', 'click', 'r', '0', '-', '0', '0', '0', '-1'), line), envOf()), DBG_UNREADABLE, what);
    assert.equal(JSON.stringify(dd.states), kept, what);
    assert.equal(dd.dbg, false, what + ': the debugging ends');
  }
  // Whole numbers, "-" for no position and a dpi with a fraction read as before.
  assert.deepEqual(strip(recStepFromCols(['@recstep', 'wheel', 'down', '2', '-', '0', '0', '0', '-1'], envOf())),
    { t: 'wheel', dir: 'down', n: 2, pos: null, afterMs: null });
  assert.deepEqual(recPos(['ol', '-7', '0', '95.6'], 0, 144), { anchor: 'ol', x: -7, y: 0, dpi: 96 });
});

test('aPickedPos: corners measured from the picked window, dpi fallback, vanished steps', () => {
  const pick = dpi => T('@pos', 'app.exe', 'Cls', 'Titel', '800', '600', '700', '100', dpi);
  const cases = [
    ['ol', '120', { x: 700, y: 100, dpi: 120 }],
    ['or', '96', { x: 100, y: 100, dpi: 96 }],
    ['ur', '96', { x: 100, y: 500, dpi: 96 }],
    ['ul', '0', { x: 700, y: 500, dpi: 144 }],
    ['ol', 'abc', { x: 700, y: 100, dpi: 144 }],
  ];
  for (const [anchor, dpi, want] of cases) {
    const env = envOf();
    const d = fresh(env);
    addState(d, env);
    d.cs = 0;
    const notice = aPickedPos(d, { kind: 'pos', state: 1, i: 0, path: 'pos', anchor }, pick(dpi), 144);
    assert.deepEqual(d.states[1].steps[0].pos, { anchor, ...want, ww: 800, wh: 600 }, anchor + ' ' + dpi);
    assert.equal(d.cs, 1, 'the picked state is shown');
    assert.equal(notice, 'Stelle festgelegt: ' + posText(d.states[1].steps[0].pos) + ' · app.exe');
  }
  const d = fresh(envOf());
  assert.equal(aPickedPos(d, { kind: 'pos', state: 0, i: 3, path: 'pos', anchor: 'ol' }, pick('96'), 144), '');
});

test('aPickedPos: an answer that does not read as a pick leaves the step as it was', () => {
  const broken = [
    ['empty', ''],
    ['only the tag', '@pos'],
    ['no distances', T('@pos', 'app.exe', 'Cls', 'Titel', '800', '600')],
    ['empty distances', T('@pos', 'app.exe', 'Cls', 'Titel', '800', '600', '', '', '96')],
    ['blank size', T('@pos', 'app.exe', 'Cls', 'Titel', ' ', '600', '700', '100', '96')],
    ['words', T('@pos', 'app.exe', 'Cls', 'Titel', 'breit', '600', '700', '100', '96')],
    ['fractions', T('@pos', 'app.exe', 'Cls', 'Titel', '800', '600', '700.5', '100', '96')],
    ['hex', T('@pos', 'app.exe', 'Cls', 'Titel', '0x320', '600', '700', '100', '96')],
  ];
  for (const [what, text] of broken) {
    const env = envOf();
    const d = fresh(env);
    addState(d, env);
    d.cs = 0;
    const step = d.states[1].steps[0];
    const before = JSON.stringify(step);
    const notice = aPickedPos(d, { kind: 'pos', state: 1, i: 0, path: 'pos', anchor: 'or' }, text, 144);
    assert.equal(notice, PICK_UNREADABLE, what);
    assert.equal(JSON.stringify(d.states[1].steps[0]), before, what);
    assert.equal(d.cs, 0, what + ': the shown state stays');
  }
  // A window without a size keeps the point, without the size.
  const d = fresh(envOf());
  aPickedPos(d, { kind: 'pos', state: 0, i: 0, path: 'pos', anchor: 'ol' }, T('@pos', 'a.exe', '', '', '0', '0', '-5', '7', '96'), 144);
  assert.deepEqual(d.states[0].steps[0].pos, { anchor: 'ol', x: -5, y: 7, dpi: 96 });
});

test('texts: positions, send keys, list rows; re-anchoring; the screen dpi', () => {
  assert.equal(posText({ anchor: 'ur', x: 100, y: 500, ww: 800, wh: 600 }), '100 px von rechts, 500 px von unten (Fenster 800×600 px)');
  assert.equal(posText({ anchor: 'ol', x: 3, y: 4 }), '3 px von links, 4 px von oben');
  for (const [keys, want] of [['^c', 'Strg + C'], ['{Enter}', 'Enter'], ['^+{F5}', 'Strg + Umschalt + F5'], ['', '(keine Taste)'], ['  ', '(keine Taste)']]) {
    assert.equal(sendLabel(keys), want, keys);
  }
  const flow = { name: '', states: [{ steps: [{ t: 'wait' }, { t: 'wait', off: true }] }, { steps: [{ t: 'wait' }] }] };
  assert.equal(autoSteps(flow), '2 Zustände reihum · 2 Schritte');
  assert.equal(autoSteps({ states: [{ steps: [{ t: 'wait' }] }] }), '1 Schritt');
  assert.equal(autoWhere({ target: { any: true, exe: 'a.exe' } }), 'überall');
  assert.equal(autoWhere({ target: { any: false, exe: 'a.exe', cls: '', title: '', titleMode: 'any' } }), 'a.exe');
  assert.deepEqual(aReanchor({ anchor: 'ol', x: 100, y: 50, ww: 800, wh: 600 }, 'or'), { anchor: 'or', x: 700, y: 50, ww: 800, wh: 600 });
  assert.deepEqual(aReanchor({ anchor: 'ur', x: 700, y: 100, ww: 800, wh: 600 }, 'ol'), { anchor: 'ol', x: 100, y: 500, ww: 800, wh: 600 });
  assert.deepEqual(aReanchor({ anchor: 'ol', x: 100, y: 50 }, 'ur'), { anchor: 'ur', x: 100, y: 50 }, 'no window size: only the corner changes');
  for (const [ratio, want] of [[1, 96], [1.25, 120], [2, 192], [0.2, 48], [20, 960], [NaN, 96]]) assert.equal(autoDpi(ratio), want, String(ratio));
});
