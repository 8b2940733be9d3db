// A merge may delete the record an open dialog edits: every dialog's save
// then keeps the edit as a new live record and leaves the deleted one alone,
// and its notice says what happened.
import test from 'node:test';
import assert from 'node:assert/strict';
import { savedNotice, SAVED_ANEW, liveById, editTarget } from '../../src/rules/base.js';
import { hkStore } from '../../src/rules/shortcuts.js';
import { wStore, wDraftOf, wCheck } from '../../src/rules/windows-shortcuts.js';
import { dStore, dDraftOf, dCheck } from '../../src/rules/dates.js';

const GONE = '2026-02-01T00:00:00.000Z';
const gone = rec => ({ ...rec, deletedAt: GONE, updatedAt: GONE });
const doc = () => ({ hotkeys: [], dateStrings: [], settings: {} });

const google = { id: 'g1', module: 'google', action: 'gsearch', keys: '^!g', enabled: true, updatedAt: 'T0', deletedAt: null };
const sw = {
  id: 'w1', module: 'win', action: 'wswitch', keys: 'F6', enabled: true, updatedAt: 'T0', deletedAt: null,
  target: { exe: 'chrome.exe', cls: '', title: '', titleMode: 'any', useExe: true, useCls: false }, launch: { on: true, path: 'C:\\c.exe', args: '' },
};
const date = { id: 'd1', trigger: 'dd', format: 'yyMMdd', mode: 'instant', ask: false, enabled: true, updatedAt: 'T0', deletedAt: null };

// [what, list, the record, store(doc, id) → the stored record and the edited field's value]
const CASES = [
  ['shortcut dialog', 'hotkeys', google, d => hkStore(d, {
    id: 'g1', module: 'google', action: 'gsearch', keys: '^!h', localOnly: false, pcId: '', params: {},
  }, { action: 'gsearch', keys: '^!h', updatedAt: 'T2' }, () => 'new'), r => r.keys, '^!h'],
  ['window dialog', 'hotkeys', sw, d => {
    const w = { ...wDraftOf(sw, d.settings), keys: 'F7' };
    return wStore(d, w, wCheck(d, w, 'T2').values, () => 'new');
  }, r => r.keys, 'F7'],
  ['date dialog', 'dateStrings', date, d => {
    const s = { ...dDraftOf('str', date), format: 'dd.MM.' };
    return dStore(d, s, dCheck(d, s, 'T2').values, () => 'new');
  }, r => r.format, 'dd.MM.'],
];

test('a save into a live record stays in it; into one deleted meanwhile it becomes a new live record', () => {
  for (const [what, list, rec, store, edited, want] of CASES) {
    const live = doc();
    live[list].push(structuredClone(rec));
    const same = store(live);
    assert.equal(same, live[list][0], what + ': the live record takes the edit');
    assert.equal(live[list].length, 1, what);
    assert.equal(savedNotice('Gespeichert', rec.id, same), 'Gespeichert', what);

    const d = doc();
    d[list].push(gone(rec));
    const kept = JSON.stringify(d[list][0]);
    const made = store(d);
    assert.equal(JSON.stringify(d[list][0]), kept, what + ': the deleted record is left as the merge made it');
    assert.equal(made.id, 'new', what);
    assert.equal(made.deletedAt, null, what);
    assert.equal(edited(made), want, what + ': the edit is kept');
    assert.equal(liveById(d[list], 'new'), made, what);
    assert.equal(savedNotice('Gespeichert', rec.id, made), 'Gespeichert' + SAVED_ANEW, what);
  }
});

test('a switch saved anew is approved under its new id', () => {
  const d = doc();
  d.hotkeys.push(gone(sw));
  const w = { ...wDraftOf(sw, d.settings), keys: 'F7' };
  const made = wStore(d, w, wCheck(d, w, 'T2').values, () => 'new');
  assert.deepEqual(Object.keys(d.settings.launchOk), ['new']);
  assert.equal(made.launch.path, 'C:\\c.exe');
});

test('a record gone from the list altogether is made anew too; a new record tells nothing extra', () => {
  const list = [];
  const made = editTarget(list, 'vanished', () => ({ id: 'n1' }));
  assert.deepEqual(list, [made]);
  assert.equal(savedNotice('Ablauf gespeichert', 'vanished', made), 'Ablauf gespeichert' + SAVED_ANEW);
  assert.equal(savedNotice('Ablauf gespeichert', null, editTarget(list, null, () => ({ id: 'n2' }))), 'Ablauf gespeichert');
});
