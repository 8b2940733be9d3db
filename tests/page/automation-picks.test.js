// The automation editor's picks through a stand-in bridge: an answer that
// does not read as a position leaves the step, and a pick lives only as long
// as the editor that asked for it.
import test, { mock } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { fakeBridge } from './fake-bridge.js';
import { state } from '../../src/frame/state.js';
import { emptyData } from '../../src/rules/model.js';
import { ed, aOpen, aClose } from '../../src/features/automation-draft.js';
import { aPick, aPickTarget, dbgStart, engineActions } from '../../src/features/automation-engine.js';
import { wPicked } from '../../src/features/pick.js';
import { PICK_UNREADABLE } from '../../src/rules/automation-engine.js';

const dom = installFakeDom();
const toastText = () => dom.byId('toast').html;
const flush = () => new Promise(r => setImmediate(r));

function flow(id, exe) {
  return {
    id, module: 'auto', action: 'macro', keys: '^!' + id, name: id, enabled: true, deletedAt: null, updatedAt: 'T',
    mouseBack: true, pause: 500, notify: false, target: { any: false, exe, cls: '', title: '', titleMode: 'any' },
    states: [{ id: id + 's', name: '', steps: [{ id: id + 'a', t: 'click', sid: id + 'x', btn: 'l', dbl: false, pos: { anchor: 'or', x: 5, y: 6, dpi: 96 }, afterMs: 500 }] }],
  };
}

test.beforeEach(() => {
  mock.timers.enable({ apis: ['setTimeout'] });
  state.data = emptyData('light', 'T');
  state.data.hotkeys = [flow('f1', 'eins.exe'), flow('f2', 'zwei.exe')];
});
test.afterEach(() => { aClose(); mock.timers.reset(); });

test('a position answer that does not read as a pick leaves the step and says so', async () => {
  const calls = fakeBridge({ request_pick: null });
  const d = aOpen(state.data.hotkeys[0]);
  aPick('0.pos');
  await flush();
  assert.deepEqual(calls, [['request_pick', { mode: 'pos:or' }]]);
  wPicked('');
  assert.deepEqual(d.states[0].steps[0].pos, { anchor: 'or', x: 5, y: 6, dpi: 96 });
  assert.equal(toastText(), PICK_UNREADABLE);
});

test('closing the editor ends its window pick; a late answer fills no other flow', async () => {
  fakeBridge({ request_pick: null });
  aOpen(state.data.hotkeys[0]);
  aPickTarget();
  await flush();
  aClose();
  const other = aOpen(state.data.hotkeys[1]);
  wPicked('chrome.exe\tC:\\\\chrome.exe\tCls\tTab');
  assert.equal(other.target.exe, 'zwei.exe');
  assert.equal(ed.aDraft, other);

  // Its own pick is taken.
  aPickTarget();
  await flush();
  wPicked('notepad.exe\tC:\\\\notepad.exe\tCls\tEditor');
  assert.equal(other.target.exe, 'notepad.exe');
});

test('a position pick goes only to the step it was asked for', async () => {
  fakeBridge({ request_pick: null, debug_start: null });
  const answer = '@pos\tapp.exe\tCls\tTitel\t800\t600\t30\t40\t96';
  const second = { id: 'f1b', t: 'click', sid: 'f1y', btn: 'l', dbl: false, pos: { anchor: 'ol', x: 1, y: 2, dpi: 96 }, afterMs: 500 };
  const cases = [
    // The step before it is removed while the pick runs: the point must not land on its successor.
    ['removed meanwhile', async d => { d.states[0].steps.splice(0, 1); wPicked(answer); }, ''],
    // The debugger's answer with another number of steps replaces them all.
    ['replaced by the debugger', async () => {
      await dbgStart();
      wPicked(answer);
      assert.equal(toastText(), 'Die Auswahl wird übernommen, sobald das Debuggen endet.');
      engineActions.dbgdone('@dbg\tf1\n@recstep\twait\t5\t-1\n@recstep\tclick\tl\t0\tol\t1\t2\t96\t-1\n@recstep\twait\t6\t-1\n');
    }, 'Debuggen beendet. Nicht vergessen zu speichern! Die ausgewählte Stelle wurde nicht übernommen: Der Schritt hat sich beim Debuggen geändert.'],
  ];
  for (const [what, meanwhile, notice] of cases) {
    state.data.hotkeys[0].states[0].steps[1] = second;
    const d = aOpen(state.data.hotkeys[0]);
    aPick('0.pos');
    await flush();
    dom.byId('toast').html = '';
    await meanwhile(d);
    assert.ok(d.states[0].steps.every(s => !s.pos || s.pos.x !== 30), what + ': no step took the point');
    assert.equal(toastText(), notice, what);
    aClose();
  }
});
