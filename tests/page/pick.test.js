// A window pick's answer in the page, against a fake bridge.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { saveData } from '../../src/frame/store.js';
import { emptyData } from '../../src/rules/model.js';
import { wPick, wPicked } from '../../src/features/pick.js';
import { fakeBridge } from './fake-bridge.js';

const dom = installFakeDom();

test('a pick whose list saves at once says "Ausgewählt" only when the save was taken', async () => {
  for (const loaded of [true, false]) {
    state.data = emptyData('light', '2026-01-01T00:00:00.000Z');
    state.docLoaded = loaded;
    state.loadError = 'data.json stammt von einer neueren Version. Bitte VELQUOR aktualisieren.';
    dom.byId('toast').innerHTML = '';
    fakeBridge();
    const rules = [];
    await wPick({ kind: 'c', take: pick => { rules.push(pick.exe); saveData(); return true; } });
    wPicked('notepad.exe\tC:\\Windows\\notepad.exe\tNotepad\tUnbenannt\n');
    assert.deepEqual(rules, ['notepad.exe'], `loaded ${loaded}`);
    // Not loaded, the refusal went out as the frame's notice and stays the last word.
    assert.equal(dom.byId('toast').innerHTML, loaded ? 'Ausgewählt: notepad.exe' : '', `loaded ${loaded}`);
  }
});
