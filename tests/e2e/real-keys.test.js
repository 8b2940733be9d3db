// Keys from a real keyboard: presses that come from the X server (xdotool)
// into the program, not WebDriver's own, which the web engine makes up with
// the key and flags the test names. The Win key, a German layout, and a
// capture that must not outlive the page or a dialog opened over it.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  TEST_MS, fixtureDoc, hotkey, readData, waitFor, waitForData, withDoc, click, goTo, text, shown, focused,
  focusProgramWindow, xkeys, xhold, keyboardLayout, sleep,
} = require('./kit');

const keysOf = (app, id) => { const d = readData(app); const h = d && d.hotkeys.find((x) => x.id === id); return h ? h.keys : null; };
const box = (id) => `[data-rec="${id}"]`;

function doc() {
  return fixtureDoc({
    hotkeys: [
      hotkey({ id: 'r1', action: 'add', keys: '^!p' }),
      hotkey({ id: 'r2', action: 'center', keys: '^ß' }),
      hotkey({ id: 'r3', action: 'search' }),
      hotkey({ id: 'r4', action: 'clipboard' }),
    ],
  });
}

// Clicks a row's key box and waits until it records.
async function startCapture(app, id) {
  await click(app, box(id));
  await waitFor(async () => (await text(app, box(id))) === 'Tasten drücken …', `capture running in ${id}`);
}

// Captures real key presses into a row; answers once the row shows them.
async function captureRow(app, id, combos, keys, label) {
  await startCapture(app, id);
  await xkeys(...combos);
  await waitForData(app, (d) => d.hotkeys.find((h) => h.id === id).keys === keys, `${id} stores ${keys}`);
  await waitFor(async () => (await text(app, box(id))) === label, `${id} shows ${label}`);
}

test('the Win key and the keys of a German keyboard are captured as pressed', { timeout: TEST_MS }, async () => {
  await withDoc(doc(), async (app) => {
    await goTo(app, 'keys');
    await focusProgramWindow();

    // Win pressed alone is a modifier: the capture waits, and the Win key
    // held down then counts with the next key.
    await startCapture(app, 'r1');
    xhold('super', true);
    xhold('super', false);
    await sleep(300);
    assert.equal(await text(app, box('r1')), 'Tasten drücken …', 'Win alone keeps the capture waiting');
    await xkeys('super+j');
    await waitForData(app, (d) => d.hotkeys.find((h) => h.id === 'r1').keys === '#j', 'r1 stores #j');
    assert.equal(await text(app, box('r1')), 'Win + J');
    await captureRow(app, 'r3', ['ctrl+super+F5'], '^#F5', 'Strg + Win + F5');

    keyboardLayout('de');
    try {
      await sleep(500);
      const cases = [
        // [row, xdotool keys, notation, label]
        ['r2', 'ctrl+adiaeresis', '^ä', 'Strg + Ä'],
        // The default "^ß" taken again by the row that holds it.
        ['r2', 'ctrl+ssharp', '^ß', 'Strg + ß'],
        ['r3', 'ctrl+udiaeresis', '^ü', 'Strg + Ü'],
        ['r4', 'ctrl+alt+odiaeresis', '^!ö', 'Strg + Alt + Ö'],
        ['r1', 'ctrl+alt+z', '^!z', 'Strg + Alt + Z'],
        // AltGr turns ß into a backslash, which is not the key's own
        // character: the key falls back to its US name.
        ['r1', 'ctrl+ISO_Level3_Shift+ssharp', '^-', 'Strg + -'],
      ];
      for (const [id, combo, keys, label] of cases) await captureRow(app, id, [combo], keys, label);
    } finally {
      keyboardLayout('us');
    }
  });
});

test('leaving the page or opening a dialog ends a capture started in a row', { timeout: TEST_MS }, async () => {
  await withDoc(doc(), async (app) => {
    await goTo(app, 'keys');
    await focusProgramWindow();

    // Ctrl+N on the snippet page makes a new snippet, not the row's keys.
    await startCapture(app, 'r1');
    await goTo(app, 'text');
    await xkeys('ctrl+n');
    await waitFor(async () => (await focused(app, 'id'))[0] === 'e-trig', 'a new snippet takes Ctrl+N');
    await sleep(300);
    assert.equal(keysOf(app, 'r1'), '^!p', 'the row keeps its keys');

    // A row click opens the dialog; the first Esc closes it.
    await goTo(app, 'keys');
    await startCapture(app, 'r1');
    await click(app, '[data-rowedit="r3"] .hk-aico');
    await waitFor(() => shown(app, '#hk-body #hk-save'), 'dialog open by a row click');
    assert.equal(await text(app, box('r1')), 'Strg + Alt + P', 'the row box shows its keys again');
    await xkeys('Escape');
    await waitFor(async () => !(await shown(app, '#hk-body #hk-save')), 'the first Esc closes the dialog');
    await xkeys('ctrl+m');
    await sleep(300);
    assert.equal(keysOf(app, 'r1'), '^!p', 'the row keeps its keys');
    assert.equal(await text(app, box('r1')), 'Strg + Alt + P');
  });
});
