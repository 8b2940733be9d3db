// The automation editor against a stand-in bridge: the unsaved-changes
// warning, one pending test request, a recording held while debugging, and
// a drag whose end the engine did not report.
import test, { mock } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { fakeBridge } from './fake-bridge.js';
import { state } from '../../src/frame/state.js';
import { emptyData } from '../../src/rules/model.js';
import { aBuild } from '../../src/rules/automation-build.js';
import { ed, env, aOpen, aClose, aField, aAnchor } from '../../src/features/automation-draft.js';
import { aRequestClose, automation } from '../../src/features/automation.js';
import { register, handlers } from '../../src/frame/register.js';
import { aTest, aPick, dbgStart, engineActions, REC_DROPPED, TEST_PENDING_MS } from '../../src/features/automation-engine.js';
import { aStepBody } from '../../src/features/automation-view.js';
import { wPicked } from '../../src/features/pick.js';

const dom = installFakeDom();
register(automation);
// What the page's listeners run for an event on an element of `selector`.
const handler = (type, selector) => (el, e) => (handlers[type] || []).filter(h => h.selector === selector).forEach(h => h.fn(el, e));
const toastText = () => dom.byId('toast').html;
const flush = () => new Promise(r => setImmediate(r));
const WARNING = 'Es gibt ungespeicherte Änderungen. Mit Strg + S speichern, oder Esc bzw. „Abbrechen“ noch einmal drücken zum Verwerfen.';

function flow(id, steps) {
  return {
    id, module: 'auto', action: 'macro', keys: '^!' + id, name: id, enabled: true, deletedAt: null, updatedAt: 'T',
    mouseBack: true, pause: 500, notify: false, target: { any: true },
    states: [{ id: id + 's', name: '', steps: steps || [{ id: id + 'a', t: 'click', sid: id + 'x', btn: 'l', dbl: false, pos: { anchor: 'ol', x: 5, y: 6, dpi: 96 }, afterMs: 500 }] }],
  };
}
// A field of the form as the listeners hand it over.
const field = (attr, at, value) => ({ type: 'number', tagName: 'INPUT', value, getAttribute: a => (a === attr ? at : null) });

test.beforeEach(() => {
  mock.timers.enable({ apis: ['setTimeout'] });
  state.data = emptyData('light', 'T');
  state.data.hotkeys = [flow('f1')];
  dom.byId('toast').html = '';
});
test.afterEach(() => {
  // A pending test outlives the editor; its time ends it.
  mock.timers.tick(TEST_PENDING_MS);
  aClose();
  ed.held.length = 0;
  mock.timers.reset();
});

test('after the warning, every change to the draft asks again before it is discarded', async () => {
  fakeBridge({ request_pick: null, debug_start: null });
  const cases = [
    ['a picked position', async () => {
      aPick('0.pos');
      await flush();
      wPicked('@pos\tapp.exe\tCls\tTitel\t800\t600\t30\t40\t96');
    }],
    ['a recording', async () => engineActions.recdone('@rec\tok\n@recstep\tkeys\t^v\t-1\n')],
    ['a debugger result', async () => {
      await dbgStart();
      engineActions.dbgdone('@dbg\tf1\n@recstep\tclick\tr\t0\tol\t7\t8\t96\t-1\n');
    }],
  ];
  for (const [what, change] of cases) {
    const d = aOpen(state.data.hotkeys[0]);
    d.name = 'geändert';
    aRequestClose();
    assert.equal(toastText(), WARNING, what);
    await change();
    aRequestClose();
    assert.equal(ed.aDraft, d, what + ': the change is not discarded without a new warning');
    assert.equal(toastText(), WARNING, what);
    aRequestClose();
    assert.equal(ed.aDraft, null, what + ': the second press after the new warning discards');
  }
});

test('"Ablauf testen": one request at a time, until its watchdog withdrew it or could have', async () => {
  const calls = fakeBridge({ auto_test: [null, null, new Error('Schreibfehler'), null] });
  const tests = () => calls.filter(([name]) => name === 'auto_test').length;
  aOpen(state.data.hotkeys[0]);
  aTest();
  aTest();
  await flush();
  aTest();
  assert.equal(tests(), 1, 'a double click sends one request');
  assert.match(dom.byId('a-body').html, /id="a-test" class="btn" disabled/);

  // The watchdog withdrew it: the next test may go.
  engineActions.testcancel();
  assert.doesNotMatch(dom.byId('a-body').html, /id="a-test" class="btn" disabled/);
  aTest();
  await flush();
  assert.equal(tests(), 2);

  // The engine took it: after the watchdog's delay the next test may go.
  mock.timers.tick(TEST_PENDING_MS - 1);
  aTest();
  assert.equal(tests(), 2);
  mock.timers.tick(1);
  aTest();
  await flush();
  assert.equal(tests(), 3);
  assert.equal(toastText(), 'Der Test ist nicht möglich: Schreibfehler');
  // A refused request is not pending.
  aTest();
  await flush();
  assert.equal(tests(), 4);
});

test('"Debuggen": a second click before the engine\'s answer sends nothing', async () => {
  const calls = fakeBridge({ debug_start: null });
  const d = aOpen(state.data.hotkeys[0]);
  const first = dbgStart();
  dbgStart();
  await first;
  assert.equal(calls.filter(([name]) => name === 'debug_start').length, 1);
  assert.equal(d.dbg, true);
});

test('"Abbrechen" during debugging drops the recording held for the draft and says so; no editor opens', async () => {
  fakeBridge({ debug_start: null });
  aOpen(state.data.hotkeys[0]);
  await dbgStart();
  engineActions.recdone('@rec\tok\n@recstep\tkeys\t^v\t-1\n');
  assert.equal(toastText(), 'Die Aufnahme wird angehängt, sobald das Debuggen endet.');
  aRequestClose();
  assert.equal(ed.aDraft, null, 'no editor "Neuer Ablauf" opened unasked');
  assert.equal(toastText(), REC_DROPPED);
  engineActions.dbgdone('@dbg\tf1\n');
  assert.equal(ed.aDraft, null);
  assert.equal(toastText(), 'Debuggen beendet, aber der Editor zeigt diesen Ablauf nicht mehr.');

  // Debugging that ends with the editor open still takes the held recording.
  const d = aOpen(state.data.hotkeys[0]);
  await dbgStart();
  engineActions.recdone('@rec\tok\n@recstep\tkeys\t^v\t-1\n');
  engineActions.dbgdone('@dbg\tf1\n');
  assert.deepEqual(d.states[0].steps.map(s => s.t), ['click', 'keys']);
});

test('a drag end the engine answered with "-" is drawn as a position to fill in; saving waits for it', () => {
  const d = aOpen(flow('f2', []));
  engineActions.recdone('@rec\tok\n@recstep\tdrag\tl\tol\t10\t20\t96\t-\t0\t0\t0\t-1\n');
  const s = d.states[0].steps[0];
  assert.equal(s.to, null);
  const html = aStepBody(s, 0, false);
  for (const part of ['data-aanchor="0.to"', 'data-af="0.to.x"', 'data-af="0.to.y"', 'data-apick="0.to"', 'Stelle fehlt']) {
    assert.ok(html.includes(part), part);
  }
  assert.equal(aBuild(state.data, d, env(), 'T2').error, 'Schritt 1: Angaben prüfen');

  // The first edit of the missing end makes it a position.
  aField(field('data-af', '0.to.x', '40'));
  assert.deepEqual([s.to.anchor, s.to.x, s.to.y], ['ol', 40, 0]);
  assert.ok(!aBuild(state.data, d, env(), 'T2').error);

  // A corner chosen for a missing end, too.
  s.from = null;
  aAnchor({ getAttribute: a => (a === 'data-aanchor' ? '0.from' : null), value: 'ur' });
  assert.deepEqual([s.from.anchor, s.from.x, s.from.y], ['ur', 0, 0]);
});

test('a state name typed and left by a click: the clicked button stays in place, Enter ends the renaming', () => {
  aOpen(state.data.hotkeys[0]);
  handler('click', '#a-state-ren')(dom.byId('a-state-ren'), {});
  assert.match(dom.byId('a-body').html, /id="a-state-name"/, 'the name field is shown');
  const name = dom.byId('a-state-name');
  name.value = 'Angemeldet';
  handler('input', '#a-state-name')(name, {});
  // The press on "Speichern" takes the focus from the field: its change comes first.
  const save = dom.byId('a-save');
  handler('change', '#a-state-name')(name, {});
  assert.equal(dom.byId('a-save'), save, 'no redraw takes the button away before its click');
  assert.equal(ed.aDraft.states[0].name, 'Angemeldet');
  let stopped = false;
  handler('keydown', '#a-state-name')(name, { key: 'Enter', preventDefault() { stopped = true; } });
  assert.equal(stopped, true);
  assert.doesNotMatch(dom.byId('a-body').html, /id="a-state-name"/, 'Enter ends the renaming');
  assert.match(dom.byId('a-body').html, /Angemeldet/);
});
