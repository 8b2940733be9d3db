// Key notation, clash rules and the checks of saving a shortcut.
import test from 'node:test';
import assert from 'node:assert/strict';
import { ahkKey, comboOf, captureStep, keysLabel, heldAfter } from '../../src/rules/hotkeys.js';
import {
  hkTaken, hkName, triggerTaken, gcfg, resultText, googleTitle, scopeLine, choiceLabel, hkCheck, hkStore,
} from '../../src/rules/shortcuts.js';

// A German keyboard as the browser engine's layout map reports it.
const DE = new Map([
  ['KeyY', 'z'], ['KeyZ', 'y'], ['KeyQ', 'q'], ['KeyA', 'a'], ['Minus', 'ß'], ['BracketLeft', 'ü'], ['Quote', 'ä'],
  ['Backquote', '^'], ['Equal', '´'], ['Slash', '-'], ['Digit1', '1'], ['IntlBackslash', '<'],
]);
// mods: c Ctrl, a Alt, s Shift, m Meta, g AltGr as the event's own flags.
const ev = (code, key = '', mods = '') => ({
  code, key, ctrlKey: mods.includes('c'), altKey: mods.includes('a'), shiftKey: mods.includes('s'), metaKey: mods.includes('m'),
  getModifierState: m => m === 'AltGraph' && mods.includes('g'),
});

test('a key press becomes the engine notation, with and without a layout map', () => {
  const cases = [
    // [what, event, layout, combination]
    ['Ctrl+Alt on the German Z key', ev('KeyY', 'z', 'ca'), DE, '^!z'],
    ['the German Y key', ev('KeyZ', 'y'), DE, 'y'],
    ['ß from the map', ev('Minus', 'ß', 'c'), DE, '^ß'],
    ['ü from the map', ev('BracketLeft', 'ü', 'ca'), DE, '^!ü'],
    ['Shift gives the lower case', ev('KeyA', 'A', 's'), DE, '+a'],
    ['^ cannot be a key', ev('Backquote', 'Dead', 'c'), DE, ''],
    ['all modifiers in their order', ev('KeyQ', 'q', 'msca'), DE, '^!+#q'],
    ['no map: the produced letter', ev('KeyY', 'z', 'c'), null, '^z'],
    ['no map: AltGr symbol falls back to the Latin letter', ev('KeyQ', '@', 'ca'), null, '^!q'],
    ['no map: empty map entry falls back too', ev('KeyQ', 'q', 'c'), new Map([['KeyQ', '']]), '^q'],
    ['no map: a digit key gives its digit', ev('Digit1', '!', 'cs'), null, '^+1'],
    ['no map: Minus gives its own ß', ev('Minus', 'ß', 'c'), null, '^ß'],
    ['no map: Quote with Shift has no fallback', ev('Quote', 'Ä', 'cs'), null, ''],
    ['a map entry of two characters is not one key', ev('KeyA', 'a', 'c'), new Map([['KeyA', 'ab']]), '^a'],
    ['numpad digit', ev('Numpad5', '5', 'c'), DE, '^Numpad5'],
    ['numpad operator', ev('NumpadAdd', '+', 'c'), DE, ''],
    ['F-key', ev('F8', 'F8'), DE, 'F8'],
    ['F-key with two digits', ev('F12', 'F12', 'c'), null, '^F12'],
    ['named key', ev('Space', ' ', 'ca'), DE, '^!Space'],
    ['page down', ev('PageDown', 'PageDown', 'a'), DE, '!PgDn'],
    ['arrow', ev('ArrowUp', 'ArrowUp', 'c'), DE, '^Up'],
    ['modifier alone', ev('ControlLeft', 'Control', 'c'), DE, ''],
    ['caps lock', ev('CapsLock', 'CapsLock'), DE, ''],
  ];
  for (const [what, e, layout, want] of cases) assert.equal(comboOf(e, layout), want, what);
  assert.equal(ahkKey(ev('KeyY', 'z', 'ca'), DE), 'z');
});

// An event whose engine reports AltGr through getModifierState.
const altGr = e => ({ ...e, getModifierState: m => m === 'AltGraph' });
// AltGr held where the engine reports it only through its own press.
const ALTGR = heldAfter({}, ev('AltRight', 'AltGraph'), true);

test('without a layout map a key is named by its own character, else by its US place', () => {
  const cases = [
    // [what, event, held modifiers, combination]
    ['ß', ev('Minus', 'ß', 'c'), {}, '^ß'],
    ['ü', ev('BracketLeft', 'ü', 'c'), {}, '^ü'],
    ['ö', ev('Semicolon', 'ö', 'ca'), {}, '^!ö'],
    ['ä', ev('Quote', 'ä', 'c'), {}, '^ä'],
    ['Ä with Caps Lock is still ä', ev('Quote', 'Ä', 'c'), {}, '^ä'],
    ['the German < key', ev('IntlBackslash', '<', 'c'), {}, '^<'],
    ['the German - key', ev('Slash', '-', 'c'), {}, '^-'],
    ['a digit', ev('Digit7', '7', 'c'), {}, '^7'],
    ['Shift: ? is not the key\'s own, US Minus', ev('Minus', '?', 'cs'), {}, '^+-'],
    ['Shift on a digit: the digit', ev('Digit7', '/', 'cs'), {}, '^+7'],
    ['Shift on ö: US Semicolon', ev('Semicolon', 'Ö', 'cs'), {}, '^+;'],
    ['AltGr reported by the event: US Minus', altGr(ev('Minus', '\\', 'c')), {}, '^-'],
    ['AltGr held: the digit', ev('Digit7', '{', 'c'), ALTGR, '^7'],
    ['AltGr held on ü: no US character', ev('BracketLeft', '~', 'c'), ALTGR, ''],
    ['AltGr on a letter: its Latin letter', altGr(ev('KeyQ', '@')), {}, 'q'],
    ['# cannot be a key', ev('Backslash', '#', 'c'), {}, ''],
    ['+ cannot be a key', ev('BracketRight', '+', 'c'), {}, ''],
    ['a dead key', ev('Equal', 'Dead', 'c'), {}, ''],
    ['a control character', ev('BracketLeft', '\u001b', 'c'), {}, ''],
    ['the layout map wins over the press', ev('Minus', '?', 'cs'), { map: DE }, '^+ß'],
  ];
  for (const [what, e, { map = null, ...held }, want] of cases) assert.equal(comboOf(e, map, held), want, what);
});

test('the Win key counts as held from its own press, whatever the engine calls it', () => {
  const cases = [
    // [what, key presses (down or up) before, the press, capture step]
    ...['Super', 'Hyper', 'Meta', 'OS'].map(k => [`${k} alone waits`, [], ev('OSLeft', k), { wait: true }]),
    ['Super held, then P', [['down', 'Super']], ev('KeyP', 'p'), { keys: '#p' }],
    ['Hyper held, then Ctrl+ß', [['down', 'Hyper']], ev('Minus', 'ß', 'c'), { keys: '^#ß' }],
    ['OS held, then Ctrl+Alt+Shift+F5', [['down', 'OS']], ev('F5', 'F5', 'cas'), { keys: '^!+#F5' }],
    ['Super let go before P', [['down', 'Super'], ['up', 'Super']], ev('KeyP', 'p'), { error: 'Bitte Strg, Alt, Umschalt oder Win dazunehmen' }],
    ['other keys leave Super held', [['down', 'Super'], ['down', 'Control'], ['up', 'Control']], ev('KeyP', 'p'), { keys: '#p' }],
    ['metaKey alone is Win too', [], ev('KeyP', 'p', 'm'), { keys: '#p' }],
    ['AltGr held, then ß: no own character', [['down', 'AltGraph']], ev('Minus', '\\', 'c'), { keys: '^-' }],
  ];
  for (const [what, before, e, want] of cases) {
    const held = before.reduce((h, [dir, key]) => heldAfter(h, { key }, dir === 'down'), {});
    assert.deepEqual(captureStep(e, null, [], held), want, what);
  }
});

// A modifier's own press or release, as [down, code, key, flags].
const held = steps => steps.reduce((h, [down, code, key, mods = '']) => heldAfter(h, ev(code, key, mods), down), {});
const NEED_MOD = { error: 'Bitte Strg, Alt, Umschalt oder Win dazunehmen' };

test('a modifier is told by its physical key and let go by the same key', () => {
  const cases = [
    // [what, presses and releases before, the press, capture step]
    ['Shift, then Alt giving Meta', [[true, 'ShiftLeft', 'Shift', 's'], [true, 'AltLeft', 'Meta', 'as']],
      ev('KeyK', 'K', 'cas'), { keys: '^!+k' }],
    ['Alt, then Shift', [[true, 'AltLeft', 'Alt', 'a'], [true, 'ShiftLeft', 'Shift', 'as']], ev('KeyK', 'K', 'cas'), { keys: '^!+k' }],
    ['right Alt giving Meta', [[true, 'ShiftRight', 'Shift', 's'], [true, 'AltRight', 'Meta', 'as']], ev('KeyK', 'K', 'as'), { keys: '!+k' }],
    ['Alt giving Meta let go as Alt', [[true, 'AltLeft', 'Meta', 'as'], [false, 'AltLeft', 'Alt', 's']], ev('KeyY', 'z', 'ca'), { keys: '^!z' }],
    ['Alt giving Super is Alt too', [[true, 'AltLeft', 'Super', 'a']], ev('Semicolon', 'ö', 'c'), { keys: '^ö' }],
    ['Win on its own code', [[true, 'MetaLeft', 'Super']], ev('KeyE', 'e'), { keys: '#e' }],
    ['right Win on the older code', [[true, 'OSRight', 'OS']], ev('KeyE', 'e', 'c'), { keys: '^#e' }],
    ['Win let go under another name', [[true, 'MetaLeft', 'Super'], [false, 'MetaLeft', 'Meta']], ev('KeyE', 'e'), NEED_MOD],
    ['one Win let go, the other still down', [[true, 'MetaLeft', 'Super'], [true, 'MetaRight', 'Super'], [false, 'MetaLeft', 'Super']],
      ev('KeyE', 'e'), { keys: '#e' }],
    ['a release of Alt leaves Win down', [[true, 'MetaLeft', 'Super'], [false, 'AltLeft', 'Alt']], ev('KeyE', 'e'), { keys: '#e' }],
    ['Hyper on a key of no known code', [[true, '', 'Hyper']], ev('KeyE', 'e'), { keys: '#e' }],
    ['AltGr on the right Alt key', [[true, 'AltRight', 'AltGraph']], ev('Minus', '\\', 'c'), { keys: '^-' }],
    ['AltGr where the layout puts it on the Win key', [[true, 'MetaRight', 'AltGraph']], ev('Digit7', '{', 'c'), { keys: '^7' }],
    ['AltGr let go under another name', [[true, 'AltRight', 'AltGraph'], [false, 'AltRight', 'Alt']], ev('Minus', 'ß', 'c'), { keys: '^ß' }],
    // Keys the X server makes up for a symbol no key carries have no code.
    ['AltGr of no known code let go', [[true, 'Unidentified', 'AltGraph'], [false, 'Unidentified', 'AltGraph']],
      ev('Minus', 'ß', 'c'), { keys: '^ß' }],
    ['AltGr of no known code, another such key let go', [[true, 'Unidentified', 'AltGraph'], [false, 'Unidentified', 'Alt']],
      ev('Minus', '\\', 'c'), { keys: '^-' }],
    // Where the engine flags a modifier on its own press, a press without
    // the flag shows that its release was missed.
    ['Meta flagged, then a press that denies it', [[true, 'MetaLeft', 'Meta', 'm'], [true, 'ControlLeft', 'Control', 'c']],
      ev('KeyE', 'e', 'c'), { keys: '^e' }],
    ['Super not flagged: no press denies it', [[true, 'OSLeft', 'Super'], [true, 'ControlLeft', 'Control', 'c']],
      ev('KeyE', 'e', 'c'), { keys: '^#e' }],
    ['AltGr flagged, then a press that denies it', [[true, 'AltRight', 'AltGraph', 'g']], ev('Minus', 'ß', 'c'), { keys: '^ß' }],
  ];
  // The page's watch sees each press before the capture does.
  for (const [what, before, e, want] of cases) assert.deepEqual(captureStep(e, null, [], heldAfter(held(before), e, true)), want, what);
});

// A keyboard as WebKitGTK reports it under X: the Alt key gives "Meta" while
// Shift is down, flagged as Meta on that press only; the Win key is never
// flagged; the other modifiers are flagged while down, on their own
// presses and releases too.
function x11Keyboard() {
  const down = new Set();
  const MODS = {
    ctrl: ['ControlLeft', () => 'Control'], alt: ['AltLeft', () => (down.has('shift') ? 'Meta' : 'Alt')],
    shift: ['ShiftLeft', () => 'Shift'], win: ['OSLeft', () => 'Super'],
  };
  const event = (code, key) => ({
    code, key, ctrlKey: down.has('ctrl'), altKey: down.has('alt'), shiftKey: down.has('shift'), metaKey: false,
  });
  let held = {};
  return {
    mod(name, isDown) {
      const [code, key] = MODS[name];
      if (isDown) down.add(name);
      const e = event(code, key());
      if (isDown && e.key === 'Meta') Object.assign(e, { altKey: false, metaKey: true });
      if (!isDown) down.delete(name);
      held = heldAfter(held, e, isDown);
      return captureStep(e, null, [], held);
    },
    press(code, key) {
      const e = event(code, key);
      held = heldAfter(held, e, true);
      return captureStep(e, null, [], held);
    },
  };
}
const orders = list => (list.length < 2 ? [list] : list.flatMap((x, i) => orders([...list.slice(0, i), ...list.slice(i + 1)]).map(o => [x, ...o])));
const SIGN = [['ctrl', '^'], ['alt', '!'], ['shift', '+'], ['win', '#']];

test('any of Ctrl, Alt, Shift and Win, pressed and let go in any order, count as pressed and none stays', () => {
  for (let set = 1; set < 16; set++) {
    const mods = SIGN.filter((_, i) => set & (1 << i));
    const want = mods.map(([, c]) => c).join('') + 'k';
    const names = mods.map(([m]) => m);
    for (const pressing of orders(names)) {
      for (const letting of orders(names)) {
        const kb = x11Keyboard();
        const what = `pressed ${pressing}, let go ${letting}`;
        for (const m of pressing) assert.deepEqual(kb.mod(m, true), { wait: true }, what);
        assert.deepEqual(kb.press('KeyK', 'K'), { keys: want }, what);
        for (const m of letting) kb.mod(m, false);
        kb.mod('ctrl', true);
        assert.deepEqual(kb.press('KeyZ', 'z'), { keys: '^z' }, `${what}, then Ctrl+Z`);
      }
    }
  }
});

test('a capture step waits, cancels, refuses or answers keys', () => {
  const cases = [
    ['Escape', ev('Escape', 'Escape'), [], { cancel: true }],
    ['Ctrl alone', ev('ControlLeft', 'Control', 'c'), [], { wait: true }],
    ['Shift alone', ev('ShiftLeft', 'Shift', 's'), [], { wait: true }],
    ['AltGr alone', ev('AltRight', 'AltGraph', 'ca'), [], { wait: true }],
    ['a letter alone', ev('KeyY', 'z'), [], { error: 'Bitte Strg, Alt, Umschalt oder Win dazunehmen' }],
    ['Pause alone', ev('Pause', 'Pause'), [], { error: 'Bitte Strg, Alt, Umschalt oder Win dazunehmen' }],
    ['Pause alone where allowed', ev('Pause', 'Pause'), ['Pause'], { keys: 'Pause' }],
    ['F8 alone', ev('F8', 'F8'), [], { keys: 'F8' }],
    ['unsupported key', ev('CapsLock', 'CapsLock', 'c'), [], { error: 'Diese Taste wird nicht unterstützt' }],
    ['Ctrl+Alt+Z', ev('KeyY', 'z', 'ca'), [], { keys: '^!z' }],
  ];
  for (const [what, e, allowed, want] of cases) assert.deepEqual(captureStep(e, DE, allowed), want, what);
});

test('combinations show in German', () => {
  const cases = [
    ['', 'Nicht belegt'], [null, 'Nicht belegt'], ['^!p', 'Strg + Alt + P'], ['^ß', 'Strg + ß'],
    ['#+^x', 'Strg + Umschalt + Win + X'], ['^!Space', 'Strg + Alt + Leertaste'], ['F8', 'F8'],
    ['!PgDn', 'Alt + Bild ↓'], ['^Numpad1', 'Strg + Numpad1'], ['^Left', 'Strg + ←'], ['+-', 'Umschalt + -'],
    ['^ü', 'Strg + Ü'], ['Pause', 'Pause'],
  ];
  for (const [keys, want] of cases) assert.equal(keysLabel(keys), want, String(keys));
});

const PC_A = 'pc-a', PC_B = 'pc-b';
const T = '2026-01-01T00:00:00.000Z';
const hk = f => ({ module: 'text', action: 'add', keys: '', enabled: true, updatedAt: T, deletedAt: null, ...f });
const flow = (id, keys, exe) => hk({ id, module: 'auto', action: 'macro', keys, ...(exe ? { target: { exe } } : {}) });
function clashDoc() {
  return {
    hotkeys: [
      hk({ id: 'a', module: 'google', action: 'gmaps', keys: '^!p', pcId: PC_A }),
      hk({ id: 'b', action: 'center', keys: '^!q' }),
      hk({ id: 'w', module: 'win', action: 'wswitch', name: 'Explorer', keys: '^1', keys2: '^2' }),
      hk({ id: 'd', action: 'search', keys: '^!d', deletedAt: T }),
      hk({ id: 'e', action: 'add', keys: '' }),
      flow('f1', '^m', 'a.exe'),
    ],
    settings: { recorder: { startKeys: '', pauseKeys: 'Pause', stopKeys: '^+s' } },
  };
}

test('hkTaken finds the first entry that takes a combination', () => {
  const d = clashDoc();
  const cases = [
    // [what, keys, ownId, pcId, ownRecord, ignoreId, taken id]
    ['same PC, other case', '^!P', null, PC_A, null, null, 'a'],
    ['other PC', '^!p', null, PC_B, null, null, null],
    ['no PC clashes with every PC', '^!p', null, '', null, null, 'a'],
    ['entry without PC clashes with any PC', '^!q', null, PC_B, null, null, 'b'],
    ['own record', '^!p', 'a', PC_A, null, null, null],
    ['second id ignored', '^!p', 'x', PC_A, null, 'a', null],
    ['second keys of a window switch', '^2', null, '', null, null, 'w'],
    ['deleted entries take nothing', '^!d', null, '', null, null, null],
    ['empty keys are never taken', '', null, '', null, null, null],
    ['recorder pause key', 'pause', null, PC_A, null, null, 'rec:pauseKeys'],
    ['recorder key as own entry', '^+s', 'rec:stopKeys', '', null, null, null],
    ['flow for another program', '^m', null, '', flow('new', '^m', 'b.exe'), null, null],
    ['flow for the same program', '^m', null, '', flow('new', '^m', 'A.EXE'), null, 'f1'],
    ['flow without program', '^m', null, '', flow('new', '^m', ''), null, 'f1'],
    ['Google shortcut against a bound flow', '^m', null, '', hk({ module: 'google', action: 'gsearch' }), null, 'f1'],
  ];
  for (const [what, keys, own, pc, rec, ignore, want] of cases) {
    const got = hkTaken(d, keys, own, pc, rec, ignore);
    assert.equal(got ? got.id : null, want, what);
  }
  assert.equal(hkName(hkTaken(d, 'Pause', null, '')), 'Aufnahme: Pause');
  assert.equal(hkTaken({ hotkeys: [] }, 'Pause', null, ''), null, 'no recorder settings');
});

test('hkName names an entry', () => {
  const cases = [
    [{ action: 'gsearch', name: 'Meine Suche' }, 'Meine Suche'],
    [{ action: 'rename', fn: 'replace' }, 'Umbenennen: Namen durch das Datum ersetzen'],
    [{ action: 'rename' }, 'Umbenennen: Datum vor den Namen setzen'],
    [{ action: 'websearch', params: { name: 'GitHub' } }, 'Eigene Suche: GitHub'],
    [{ action: 'gsearch' }, 'Google-Suche'],
    [{ action: 'macro' }, 'Automation'],
    [{ action: 'frobnicate' }, 'frobnicate'],
  ];
  for (const [h, want] of cases) assert.equal(hkName(h), want);
});

test('triggerTaken looks at live snippets, drafts and date strings on the same PC', () => {
  const d = {
    snippets: [{ id: 's1', trigger: 'mfg' }, { id: 's2', trigger: 'Entwurf', draft: true }, { id: 's3', trigger: 'alt', deletedAt: T }],
    dateStrings: [{ id: 'd1', trigger: 'heute', pcId: PC_A }],
  };
  const cases = [
    ['MFG', null, '', true], ['mfg', 's1', '', false], ['entwurf', null, '', true], ['alt', null, '', false],
    ['heute', null, PC_B, false], ['heute', null, PC_A, true], ['heute', null, '', true], ['nix', null, '', false],
  ];
  for (const [trigger, own, pc, want] of cases) assert.equal(triggerTaken(d, trigger, own, pc), want, `${trigger} ${own} ${pc}`);
});

test('the result window of a Google shortcut and its description', () => {
  const cases = [
    [{ action: 'gtranslate' }, { window: true, sized: true, w: 1000, h: 800, esc: true, mins: 10 },
      'Eigenes Fenster, 1000 × 800 Pixel · Esc schließt das Fenster (10 Minuten)'],
    [{ action: 'gsearch' }, { window: false, sized: true, w: 1000, h: 800, esc: false, mins: 10 }, 'Neuer Tab im Browser'],
    [{ action: 'gsearch', window: true }, { window: true, sized: true, w: 1000, h: 800, esc: false, mins: 10 },
      'Eigenes Fenster, 1000 × 800 Pixel'],
    [{ action: 'gmaps', window: true, sized: false, esc: true, mins: 60 }, { window: true, sized: false, w: 1000, h: 800, esc: true, mins: 60 },
      'Eigenes Fenster, Vollbild · Esc schließt das Fenster (1 Stunde)'],
    [{ action: 'gsearch', esc: true, mins: 0 }, { window: false, sized: true, w: 1000, h: 800, esc: true, mins: 0 },
      'Neuer Tab im Browser · Esc schließt den Tab'],
    [{ action: 'gtranslate', window: false, w: '1200', h: 640, mins: 45 }, { window: false, sized: true, w: 1000, h: 640, esc: true, mins: 45 },
      'Neuer Tab im Browser · Esc schließt den Tab (45 Min.)'],
  ];
  for (const [h, cfg, text] of cases) {
    assert.deepEqual(gcfg(h), cfg, JSON.stringify(h));
    assert.equal(resultText(h), text, JSON.stringify(h));
  }
});

test('names, scope lines and choice labels of actions', () => {
  assert.deepEqual(googleTitle({ action: 'gtranslate', params: { from: 'auto', to: 'zh-CN' } }), ['Übersetzen', 'Sprache erkennen → Chinesisch (vereinfacht)']);
  assert.deepEqual(googleTitle({ action: 'gtranslate' }), ['Übersetzen', 'Deutsch → Englisch']);
  assert.deepEqual(googleTitle({ action: 'gtranslate', params: { from: 'xx', to: 'en' } }), ['Übersetzen', 'xx → Englisch']);
  assert.deepEqual(googleTitle({ action: 'websearch', params: { name: 'GitHub' } }), ['Eigene Suche', 'GitHub']);
  assert.equal(scopeLine('datum'), 'Gilt nur, solange der Editor der Textbausteine in diesem Fenster offen ist.');
  assert.equal(scopeLine('gsearch'), 'Sucht den markierten Text bei Google. Gilt in allen Programmen; ohne Markierung wird die Zwischenablage verwendet.');
  assert.equal(scopeLine('add'), 'Gilt in allen Programmen.');
  assert.equal(choiceLabel('clipboard'), 'Zwischenablage einfügen (nur im Editor)');
  assert.equal(choiceLabel('center'), 'Textbausteine öffnen');
});

const draft = f => ({
  id: null, module: 'google', action: 'gsearch', keys: '^!g', localOnly: false, pcId: '',
  window: false, sized: true, w: 1000, h: 800, esc: false, mins: 10, ...f,
  params: { from: 'de', to: 'en', name: '', url: '', ...(f && f.params) },
});
const web = (name, url) => draft({ action: 'websearch', params: { name, url } });
const URL_ERR = 'Die Adresse muss mit https:// beginnen, {text} enthalten und darf keine Leerzeichen haben';
const SIZE_ERR = 'Breite und Höhe müssen zwischen 400 und 4000 Pixel liegen';

test('saving checks the working copy and answers the German refusal', () => {
  const d = clashDoc();
  const cases = [
    ['no keys', draft({ keys: '' }), '1000', '800', 'Bitte einen Shortcut festlegen'],
    ['keys taken', draft({ keys: '^!P', pcId: PC_A }), '1000', '800', 'Bereits vergeben: Google Maps'],
    ['keys taken by the recorder', draft({ keys: 'Pause' }), '1000', '800', 'Bereits vergeben: Aufnahme: Pause'],
    ['same languages', draft({ action: 'gtranslate', params: { from: 'fr', to: 'fr' } }), '1000', '800', 'Quell- und Zielsprache sind gleich'],
    ['blank search name', web('   ', 'https://x.de/?q={text}'), '', '', 'Bitte einen Namen für die Suche eingeben'],
    ['unencrypted address', web('X', 'http://x.de/?q={text}'), '', '', URL_ERR],
    ['address without {text}', web('X', 'https://x.de/?q='), '', '', URL_ERR],
    ['address with a space', web('X', 'https://x.de/?q= {text}'), '', '', URL_ERR],
    ['address with a quote', web('X', 'https://x.de/"{text}'), '', '', URL_ERR],
    ['scheme alone', web('X', 'https://'), '', '', URL_ERR],
    // 500 characters, but more than the engine file's 500 bytes.
    ['address over 500 bytes', web('X', 'https://x.de/?q={text}&' + 'ä'.repeat(477)), '', '', URL_ERR],
    ['address with a control character', web('X', 'https://x.de/?q={text}\u0085'), '', '', URL_ERR],
    ['width too small', draft({ window: true }), '390', '800', SIZE_ERR],
    ['height too large', draft({ window: true }), '1000', '4010', SIZE_ERR],
    ['width empty', draft({ window: true }), '', '800', SIZE_ERR],
  ];
  for (const [what, dr, w, h, want] of cases) assert.deepEqual(hkCheck(d, dr, w, h, T), { error: want }, what);
});

test('saving answers the values to store', () => {
  const d = clashDoc();
  const g = { window: false, sized: true, w: 1000, h: 800, esc: false, mins: 10 };
  const cases = [
    ['the own keys again', draft({ id: 'a', keys: '^!p', pcId: PC_A }), '1000', '800',
      { action: 'gsearch', keys: '^!p', updatedAt: T, ...g }],
    ['taken on another PC only', draft({ keys: '^!p', pcId: PC_B }), '1000', '800',
      { action: 'gsearch', keys: '^!p', updatedAt: T, ...g }],
    ['translation', draft({ action: 'gtranslate', window: true, esc: true, params: { from: 'auto', to: 'de' } }), '1200', '700',
      { action: 'gtranslate', keys: '^!g', updatedAt: T, params: { from: 'auto', to: 'de' }, ...g, window: true, esc: true, w: 1200, h: 700 }],
    ['search address in capitals, trimmed', web(' GitHub ', ' HTTPS://github.com/search?q={text} '), '', '',
      { action: 'websearch', keys: '^!g', updatedAt: T, params: { name: 'GitHub', url: 'https://github.com/search?q={text}' }, ...g }],
    ['size bounds', draft({ window: true }), '4000', '400', { action: 'gsearch', keys: '^!g', updatedAt: T, ...g, window: true, w: 4000, h: 400 }],
    ['size unchecked without a fixed size', draft({ window: true, sized: false, w: 900 }), '', '12', { action: 'gsearch', keys: '^!g', updatedAt: T, ...g, window: true, sized: false, w: 900, h: 12 }],
    ['text module has no result window', draft({ module: 'text', action: 'add', window: true }), '1', '1', { action: 'add', keys: '^!g', updatedAt: T }],
  ];
  for (const [what, dr, w, h, want] of cases) assert.deepEqual(hkCheck(d, dr, w, h, T), { values: want }, what);
  const long = hkCheck(d, web('😀'.repeat(45), 'https://x.de/?q={text}'), '', '', T).values.params.name;
  assert.equal(Array.from(long).length, 40, 'name cut at 40 code points');
  assert.equal(long.length, 80);
});

test('storing updates the edited shortcut or appends a new one', () => {
  const d = {
    hotkeys: [hk({ id: 't', module: 'google', action: 'gtranslate', keys: '^t', params: { from: 'de', to: 'en' }, sortOrder: 3, pcId: PC_A })],
    settings: {}, sync: { userEmail: 'a@b.de' },
  };
  const edited = hkStore(d, draft({ id: 't', pcId: '', localOnly: true }), { action: 'gsearch', keys: '^g', updatedAt: 'T2' }, () => 'new');
  assert.deepEqual(edited, { id: 't', module: 'google', action: 'gsearch', keys: '^g', enabled: true, updatedAt: 'T2', deletedAt: null, sortOrder: 3, localOnly: true });
  assert.deepEqual(d.sync.purge, [{ kind: 'hotkey', id: 't', at: 'T2' }]);
  const added = hkStore(d, draft({ module: 'text', pcId: PC_B }), { action: 'add', keys: '^a', updatedAt: 'T3' }, () => 'n1');
  assert.deepEqual(added, { id: 'n1', module: 'text', enabled: true, deletedAt: null, action: 'add', keys: '^a', updatedAt: 'T3', pcId: PC_B });
  assert.equal(d.hotkeys.length, 2);
});
