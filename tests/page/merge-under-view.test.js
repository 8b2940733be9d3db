// A merge from another computer lands while a view shows what it drew
// before: the import's comparison, the snippet editor, and the second press
// of a double click on a dialog that has closed.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { register } from '../../src/frame/register.js';
import { allSaved } from '../../src/frame/store.js';
import { SAVED_ANEW } from '../../src/rules/base.js';
import { chooseAll } from '../../src/rules/exchange.js';
import { sameItems, carryChoices } from '../../src/rules/recompare.js';
import { ghostPress, DOUBLE_MS, DOUBLE_PX } from '../../src/frame/overlay.js';
import { xov, xs } from '../../src/features/xov.js';
import { transferDialog, xImportOpen, xImportGo, COMPARED_AGAIN } from '../../src/features/transfer-dialog.js';
import { snippets } from '../../src/features/snippets.js';
import { snip } from '../../src/features/snippet-state.js';
import { saveSnippet, goneEditing } from '../../src/features/snippet-editor.js';
import { syncApplyRows, syncAfterChange } from '../../src/features/sync.js';
import { formOf, winOf, catIndex } from '../../src/rules/snippets.js';
import { fakeBridge as bridge, tick } from './fake-bridge.js';

const dom = installFakeDom();
register(xov);
register(transferDialog);
register(snippets);

const T0 = '2026-01-01T00:00:00.000Z';
const LATER = '2030-01-01T00:00:00.000Z';
const sn = (id, trigger, text) => ({ id, trigger, text, categoryId: null, mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null });

function page(snippetsHere) {
  state.data = {
    schemaVersion: 1, updatedAt: T0, categories: [], dateStrings: [], hotkeys: [], snippets: snippetsHere,
    settings: { theme: 'light', pcId: 'me', pcs: { me: { name: 'Tisch', color: '#4DA3FF' } } },
    sync: { userEmail: 'a@b.de', lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] },
  };
  state.docLoaded = true;
  state.cur = 'set';
  state.sel = null;
  dom.byId('toast').innerHTML = '';
  // The redraw waits behind a dialog; the fake document draws no page.
  dom.byId('xov').classList.add('overlay');
  dom.byId('xov').hidden = false;
}

// What the other computer did: deleted one snippet and made another.
const deleted = s => ({ kind: 'snippet', id: s.id, updatedAt: LATER, deleted: true, body: { ...s, deletedAt: LATER, updatedAt: LATER } });
const made = (id, trigger, text) => ({ kind: 'snippet', id, updatedAt: LATER, deleted: false, body: sn(id, trigger, text) });
function merge(rows) {
  assert.equal(syncApplyRows(rows), true);
  syncAfterChange();
}

const FILE = JSON.stringify({ app: 'velquor', format: 1, schemaVersion: 1, exportedAt: T0, data: { snippets: [
  sn('adr', 'adr', 'Datei-Straße 9'), sn('f-neu', 'neu', 'aus der Datei'), sn('f-gr', 'gr', 'Grüße aus der Datei'),
] } });
const adr = sn('adr', 'adr', 'Hier-Straße 1');
const gr = sn('gr-here', 'gr', 'Grüße');
const stored = calls => JSON.parse(calls.filter(c => c[0] === 'save_data').at(-1)[1].json);
const items = () => xs.items.map(it => [it.inc.trigger, it.status]);

test('a merge while the import comparison is open: compared again, and "Übernehmen" applies what the dialog then shows', async () => {
  page([adr, gr]);
  const calls = bridge({ save_data: null, backup_now: null });
  assert.equal(xImportOpen(FILE), true);
  assert.deepEqual(items(), [['adr', 'diff'], ['neu', 'new'], ['gr', 'clash']]);
  chooseAll(xs.items, xs.choice);
  const grChoice = xs.choice[xs.items[2].id];
  merge([deleted(adr), made('a-neu', 'neu', 'von A')]);

  assert.deepEqual(items(), [['adr', 'new'], ['neu', 'clash'], ['gr', 'clash']], 'the dialog shows the comparison of now');
  assert.equal(dom.byId('toast').innerHTML, COMPARED_AGAIN);
  assert.deepEqual(xs.choice[xs.items[2].id], grChoice, 'the unchanged item keeps the user\'s choice');
  assert.deepEqual(xs.choice[xs.items[1].id], { take: true, res: 'skip' }, 'a changed item starts afresh');

  assert.equal(await xImportGo(), true);
  await allSaved();
  const live = stored(calls).snippets.filter(s => !s.deletedAt);
  assert.deepEqual(live.filter(s => s.trigger.startsWith('neu')).map(s => [s.trigger, s.text]), [['neu', 'von A']],
    'the file\'s "neu" is not slipped in as "neu2"');
  assert.equal(live.find(s => s.trigger === 'adr').text, 'Datei-Straße 9', 'the deleted one comes back as shown: new');
  assert.match(dom.byId('toast').innerHTML, /^Importiert: 1 neu, 1 ersetzt/);
});

test('a merge during the import\'s backup: nothing applied, the new comparison shown with its notice', async () => {
  page([adr, gr]);
  const calls = bridge({ save_data: null, backup_now: () => { merge([deleted(adr)]); return null; } });
  xImportOpen(FILE);
  chooseAll(xs.items, xs.choice);
  const before = JSON.stringify(state.data);
  assert.equal(await xImportGo(), false);
  await tick();
  assert.equal(JSON.stringify(state.data.snippets.filter(s => !s.deletedAt)), JSON.stringify(JSON.parse(before).snippets.filter(s => s.id !== 'adr')));
  assert.deepEqual(calls.map(c => c[0]), ['backup_now'], 'nothing stored');
  assert.deepEqual(items(), [['adr', 'new'], ['neu', 'new'], ['gr', 'clash']]);
  assert.equal(dom.byId('toast').innerHTML, COMPARED_AGAIN);
  assert.equal(xs.busy, false, 'the dialog takes the next "Übernehmen"');
});

test('the same items keep their choices; changed or new ones take their starting choice', () => {
  const it = (id, status, text, local = null) => ({ id, kind: 'snippet', status, inc: { id: 'x' + text, text }, local });
  const was = [it('i0', 'diff', 'a', { id: 'l', text: 'b' }), it('i1', 'new', 'c'), it('i2', 'clash', 'd', { id: 'm' })];
  const choice = { i0: { take: true, res: 'replace' }, i1: { take: false, res: 'skip' }, i2: { take: true, res: 'both' } };
  const CASES = [
    ['nothing changed', was.map(x => ({ ...x })), { i0: choice.i0, i1: choice.i1, i2: choice.i2 }, true],
    ['a local side changed', [it('i0', 'diff', 'a', { id: 'l', text: 'neu' }), it('i1', 'new', 'c'), it('i2', 'clash', 'd', { id: 'm' })],
      { i0: { take: true, res: 'skip' }, i1: choice.i1, i2: choice.i2 }, false],
    ['the local side went: now new', [it('i0', 'new', 'a'), it('i1', 'new', 'c'), it('i2', 'clash', 'd', { id: 'm' })],
      { i0: { take: true, res: 'skip' }, i1: choice.i1, i2: choice.i2 }, false],
    ['an item more, before the others', [it('i0', 'new', 'z'), ...was.map((x, i) => ({ ...x, id: 'i' + (i + 1) }))],
      { i0: { take: true, res: 'skip' }, i1: choice.i0, i2: choice.i1, i3: choice.i2 }, false],
  ];
  for (const [what, now, want, same] of CASES) {
    const fresh = Object.fromEntries(now.map(x => [x.id, { take: true, res: 'skip' }]));
    assert.deepEqual(carryChoices(was, choice, now, fresh), want, what);
    assert.equal(sameItems(now, was), same, what);
  }
});

// The editor holds snippet "weg"; the other computer deletes it.
function editing(change) {
  page([sn('weg', 'weg', 'alter Text')]);
  state.cur = 'text';
  state.sel = 'weg';
  const s = state.data.snippets[0];
  snip.ed = formOf(s, catIndex(state.data));
  snip.eWin = winOf(s);
  snip.edBase = JSON.stringify([snip.ed, snip.eWin]);
  change();
}

test('a snippet deleted elsewhere while its form holds input: the form stays and says so; saving keeps it as a new one', async () => {
  const inForm = { closest: sel => (sel === '.ed' ? {} : null), tagName: 'BUTTON' };
  const CASES = [
    ['typed text', () => { snip.ed.text = 'neuer Text'; }, ['neuer Text', 'instant']],
    ['the mode toggle', () => { snip.ed.mode = 'confirm'; }, ['alter Text', 'confirm']],
    ['nothing changed, the cursor in the form', () => { dom.activeElement = inForm; }, ['alter Text', 'instant']],
    ['nothing changed', () => {}, null],
  ];
  for (const [what, change, kept] of CASES) {
    dom.activeElement = null;
    editing(change);
    merge([deleted(state.data.snippets[0])]);
    assert.equal(state.sel, kept ? 'weg' : null, what);
    assert.equal(dom.byId('toast').innerHTML, kept ? goneEditing('weg') : '', what);
    if (!kept) { assert.equal(snip.ed, null, what); continue; }
    dom.byId('toast').innerHTML = '';
    merge([made('other', 'dort', 'vom anderen PC')]);
    assert.deepEqual([state.sel, dom.byId('toast').innerHTML], ['weg', ''], what + ': a later pass keeps the form and tells it no more');
    const calls = bridge({ save_data: null });
    await saveSnippet();
    await allSaved();
    const anew = stored(calls).snippets.filter(s => !s.deletedAt && s.trigger === 'weg');
    assert.equal(anew.length, 1, what);
    assert.notEqual(anew[0].id, 'weg', what);
    assert.deepEqual([anew[0].text, anew[0].mode], kept, what + ': the input is what is stored');
    assert.equal(dom.byId('toast').innerHTML, 'Gespeichert' + SAVED_ANEW, what);
  }
});

test('the second press of a double click counts only while it lands on the dialog its first press began in', () => {
  const at = (t, x = 100, y = 200, detail = 1) => ({ timeStamp: t, clientX: x, clientY: y, detail });
  const prev = { inside: {}, at: 1000, x: 100, y: 200 };
  const CASES = [
    ['the dialog closed, same spot, quick', prev, at(1000 + DOUBLE_MS), true, false, true],
    ['the dialog closed, a little off', prev, at(1200, 100 + DOUBLE_PX, 200 - DOUBLE_PX), true, false, true],
    ['the dialog closed, counted as a double click by the browser', prev, at(5000, 400, 400, 2), true, false, true],
    ['the dialog open, the press on it', prev, at(1100), false, true, false],
    ['the dialog open, the spot no longer on it', prev, at(1100), false, false, true],
    ['too late', prev, at(1001 + DOUBLE_MS), true, false, false],
    ['too far', prev, at(1100, 100 + DOUBLE_PX + 1), true, false, false],
    ['the first press on the page', { ...prev, inside: null }, at(1100), true, false, false],
  ];
  for (const [what, p, e, hidden, holds, want] of CASES) assert.equal(ghostPress(p, e, hidden, holds), want, what);
});
