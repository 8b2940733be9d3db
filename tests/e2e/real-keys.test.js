// Keys from a real keyboard: presses that come from the X server (xdotool)
// into the program, not WebDriver's own, which the web engine makes up with
// the key and flags the test names. The Win key, a German layout, and a
// capture that must not outlive the page or a dialog opened over it.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  TEST_MS, fixtureDoc, hotkey, readData, waitFor, waitForData, withDoc, click, goTo, text, shown, focused,
  focusProgramWindow, xkeys, xhold, keyboardLayout, sleep, snippet, recordToasts, waitForToastSeen, paintedShot,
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

// Runs `body` under each standard layout the tests use, the US one last
// (what the display starts with), with the key that carries ö on the
// German one and a key of its own place on the US one.
async function underLayouts(body) {
  const layouts = [['de', 'odiaeresis', 'ö'], ['us', 'semicolon', ';']];
  try {
    for (const [name, xkey, key] of layouts) {
      keyboardLayout(name);
      await sleep(500);
      await body({ name, xkey, key });
    }
  } finally {
    keyboardLayout('us');
  }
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

// The usual X layouts give the Alt key "Meta" while Shift is down, and its
// release "Alt" once Shift is up: xdotool presses in the order named and
// lets Shift go before Alt.
test('Alt under Shift is Alt, in both orders, and no modifier outlives its key in later captures', { timeout: TEST_MS }, async () => {
  const rows = ['k1', 'k2', 'k3', 'k4', 'k5'];
  const d = fixtureDoc({ hotkeys: rows.map((id, i) => hotkey({ id, action: 'add', sortOrder: i })) });
  await withDoc(d, async (app) => {
    await goTo(app, 'keys');
    await focusProgramWindow();
    await underLayouts(async ({ name, xkey, key }) => {
      const cases = [
        // [row, xdotool keys, notation, label]
        ['k1', 'ctrl+shift+alt+k', '^!+k', 'Strg + Alt + Umschalt + K'],
        ['k2', 'ctrl+alt+z', '^!z', 'Strg + Alt + Z'],
        ['k3', `ctrl+${xkey}`, `^${key}`, `Strg + ${key.toUpperCase()}`],
        ['k1', 'ctrl+alt+shift+k', '^!+k', 'Strg + Alt + Umschalt + K'],
        ['k2', 'ctrl+alt+z', '^!z', 'Strg + Alt + Z'],
        ['k3', `ctrl+${xkey}`, `^${key}`, `Strg + ${key.toUpperCase()}`],
        ['k4', 'super+e', '#e', 'Win + E'],
        ['k5', 'ctrl+super+e', '^#e', 'Strg + Win + E'],
        ['k2', 'ctrl+alt+z', '^!z', 'Strg + Alt + Z'],
        ['k4', 'shift+alt+j', '!+j', 'Alt + Umschalt + J'],
        ['k5', 'super+shift+alt+ctrl+j', '^!+#j', 'Strg + Alt + Umschalt + Win + J'],
        ['k3', `ctrl+${xkey}`, `^${key}`, `Strg + ${key.toUpperCase()}`],
      ];
      // A row that holds the keys already shows them again only once the
      // capture ended with them.
      for (const [id, combo, keys, label] of cases) {
        await captureRow(app, id, [combo], keys, label).catch(async (e) => {
          throw new Error(`${name}: ${combo}: ${e.message} (stored ${keysOf(app, id)}, shown ${await text(app, box(id))})`);
        });
      }
      await paintedShot(app, `alt-under-shift-keys-${name}.png`);
    });

    // The dialog's capture, then its own Ctrl+S.
    await click(app, '#hk-add');
    await waitFor(() => shown(app, '#hk-body #hk-save'), 'the shortcut dialog');
    await click(app, '#hk-keys');
    await waitFor(async () => (await text(app, '#hk-keys')) === 'Tasten drücken …', 'capture running in the dialog');
    await xkeys('ctrl+shift+alt+j');
    await waitFor(async () => (await text(app, '#hk-keys')) === 'Strg + Alt + Umschalt + J', 'the dialog shows Ctrl+Shift+Alt+J');
    await xkeys('ctrl+s');
    await waitForData(app, (d) => d.hotkeys.some((h) => !rows.includes(h.id) && h.keys === '^!+j'), 'Ctrl+S saves the new shortcut');
  });
});

test('Alt under Shift is Alt for the editor\'s placeholder keys and the page keys', { timeout: TEST_MS }, async () => {
  const d = fixtureDoc({
    snippets: [snippet({ id: 's1', trigger: 'gruss', text: 'Hallo' })],
    hotkeys: [
      hotkey({ id: 'p1', action: 'datum', keys: '^!+k' }),
      hotkey({ id: 'p2', action: 'cursor', keys: '^!z' }),
      hotkey({ id: 'p3', action: 'clipboard', keys: '^ö' }),
      hotkey({ id: 'p4', action: 'clipboard', keys: '^;' }),
      hotkey({ id: 'p5', action: 'cursor', keys: '#e' }),
      hotkey({ id: 'p6', action: 'clipboard', keys: '^#e' }),
    ],
  });
  await withDoc(d, async (app) => {
    await goTo(app, 'text');
    await focusProgramWindow();
    await recordToasts(app);
    await underLayouts(async ({ name, xkey }) => {
      // A page key after Ctrl+Shift+Alt+K: Ctrl+N makes a new snippet.
      await xkeys('ctrl+shift+alt+k', 'ctrl+n');
      await waitFor(async () => (await focused(app, 'id'))[0] === 'e-trig', `${name}: Ctrl+N makes a new snippet`);
      const cases = [
        // [xdotool keys, notice]
        ['ctrl+shift+alt+k', 'Datum gesetzt'],
        ['ctrl+alt+z', 'Cursor-Marker gesetzt'],
        [`ctrl+${xkey}`, 'Zwischenablage gesetzt'],
        ['ctrl+alt+shift+k', 'Datum entfernt'],
        ['ctrl+alt+z', 'Cursor-Marker entfernt'],
        [`ctrl+${xkey}`, 'Zwischenablage entfernt'],
        ['super+e', 'Cursor-Marker gesetzt'],
        ['ctrl+super+e', 'Zwischenablage gesetzt'],
        ['ctrl+alt+shift+k', 'Datum gesetzt'],
      ];
      for (const [combo, notice] of cases) {
        await xkeys(combo);
        await waitForToastSeen(app, notice, `${name}: ${combo} gives "${notice}"`);
      }
      const area = await app.driver.executeScript('return document.getElementById("e-text").value');
      for (const mark of ['{datum}', '{cursor}', '{zwischenablage}']) assert.ok(area.includes(mark), `${name}: ${mark} in ${JSON.stringify(area)}`);
      await paintedShot(app, `alt-under-shift-editor-${name}.png`);
      // Leaves the new snippet, so that the next round makes another.
      await xkeys('Escape');
      await waitFor(async () => !(await shown(app, '#e-trig')), `${name}: the editor closed`);
    });
  });
});
