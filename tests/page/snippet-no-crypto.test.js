// The snippet editor without what only the program gives: when no feature
// provides encryption the switch says so and turns back off, and a save that
// wants a seal stores nothing; in a plain browser the switches that need the
// program are not drawn.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { installIo } from '../../src/frame/io.js';
import { formOf, winOf, catIndex } from '../../src/rules/snippets.js';
import { snip } from '../../src/features/snippet-state.js';
import { saveSnippet, encChanged, editorMarkup, NO_CRYPTO } from '../../src/features/snippet-editor.js';

const dom = installFakeDom();
const T0 = '2026-01-01T00:00:00.000Z';

function editing(enc) {
  const s = { id: 's1', trigger: 'pin', text: 'Pin 4711', categoryId: null, mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null };
  state.data = { schemaVersion: 1, updatedAt: T0, categories: [], snippets: [s], dateStrings: [], hotkeys: [], settings: { pcId: 'me' } };
  state.docLoaded = true;
  state.cur = 'text';
  state.sel = 's1';
  snip.ed = { ...formOf(s, catIndex(state.data)), enc };
  snip.eWin = winOf(s);
  dom.byId('toast').innerHTML = '';
  return structuredClone(s);
}

test('without an encryption feature the switch and the save refuse with their notice', async () => {
  const calls = [];
  installIo({ bridge: true, call(name) { calls.push(name); return Promise.resolve(null); }, listen() {}, localGet: () => null, localSet() {}, notify() {} });
  const sw = { checked: true };
  const cases = [
    ['switch on', () => { editing(false); return encChanged(sw); }, () => assert.equal(sw.checked, false, 'the switch goes back off')],
    ['save sealed', () => { editing(true); return saveSnippet(); }, () => assert.equal(state.sel, 's1', 'the editor stays open')],
  ];
  for (const [name, act, after] of cases) {
    const before = editing(false);
    await act();
    assert.ok(dom.byId('toast').innerHTML.includes(NO_CRYPTO), name);
    assert.deepEqual(state.data.snippets[0], before, name);
    assert.deepEqual(calls, [], name);
    after();
  }
});

test('"Verschlüsselt" and "Geheim" are drawn only with the program behind the page', () => {
  for (const bridge of [true, false]) {
    installIo({ bridge, call: () => Promise.resolve(null), listen() {}, localGet: () => null, localSet() {}, notify() {} });
    editing(false);
    const html = editorMarkup();
    assert.match(html, /id="e-trig"/, 'the editor is drawn');
    for (const id of ['e-enc', 'e-ask', 'e-local']) assert.equal(html.includes(`id="${id}"`), bridge, `${id}, bridge ${bridge}`);
    assert.equal(html.includes('Geheim'), bridge, `the label, bridge ${bridge}`);
  }
});
