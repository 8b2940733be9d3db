// The window pick service and the rule-list editor, driven through their
// action handlers and document listeners against a fake bridge.
import test, { mock } from 'node:test';
import assert from 'node:assert/strict';
import { state } from '../../src/frame/state.js';
import { installIo } from '../../src/frame/io.js';
import { allSaved } from '../../src/frame/store.js';
import { emptyData } from '../../src/rules/model.js';
import { pick, requestPick, wPick, clearPick, pickContext } from '../../src/features/pick.js';
import { ruleEditor, exclEditor, registerScope, xList, ROW_MOVED } from '../../src/features/rule-editor.js';

// Only the notice is looked up in the page by these modules.
const toastEl = { innerHTML: '', classList: { toggle() {}, add() {}, remove() {} } };
// The page's other parts take what a redraw writes; `drawnAt.main` counts the page's redraws.
const drawnAt = {};
const stub = id => ({
  get innerHTML() { return ''; },
  set innerHTML(v) { drawnAt[id] = (drawnAt[id] || 0) + 1; },
  querySelector: () => null,
});
const stubs = new Map();
globalThis.document = {
  getElementById: id => (id === 'toast' ? toastEl : stubs.get(id) || stubs.set(id, stub(id)).get(id)),
  querySelector: () => null,
  activeElement: null,
};
mock.timers.enable({ apis: ['setTimeout'] });

let calls = [];
let saves = [];
let failPick = '';
function useBridge(bridge = true) {
  calls = [];
  saves = [];
  installIo({
    bridge,
    call(name, args) {
      if (name === 'save_data') { saves.push(JSON.parse(args.json)); return Promise.resolve(null); }
      calls.push([name, args]);
      return failPick ? Promise.reject(failPick) : Promise.resolve(null);
    },
    notify() {},
  });
}
const lastToast = () => toastEl.innerHTML;
const settle = async () => { for (let i = 0; i < 5; i++) await Promise.resolve(); await allSaved(); };

function freshDoc() {
  state.data = emptyData('light', '2026-01-01T00:00:00.000Z');
  state.data.settings.pcId = 'me';
  state.data.settings.pcs = { me: { name: 'Tisch', color: '#4DA3FF' } };
  state.docLoaded = true;
  state.cur = 'text';
  toastEl.innerHTML = '';
}

// The snippet editor's working copy, lent to the editor as scope `e`.
const editor = { rules: null, redraws: 0 };
registerScope('e', { list: () => editor.rules, redraw: () => { editor.redraws++; } });

const handlers = {};
ruleEditor.listeners((type, selector, fn) => { (handlers[type] = handlers[type] || []).push(fn); });
const fire = (type, el) => { for (const fn of handlers[type]) fn(el); };

// What the editor drew for a scope, read back from its markup as the page
// holds it: the rows' and the suggestions' attributes by their key.
const unesc = v => v.replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
function drawn(scope) {
  const html = exclEditor(null, scope);
  const attrs = tag => Object.fromEntries([...tag.matchAll(/data-([a-z]+)="([^"]*)"/g)].map(m => [m[1], unesc(m[2])]));
  const out = new Map();
  for (const m of html.matchAll(/<(?:div|button)\b[^>]*>/g)) {
    const a = attrs(m[0]);
    const kind = a.x !== undefined ? 'row' : a.xsug !== undefined ? 'xsug' : a.kdel !== undefined ? 'kdel' : '';
    if (!kind) continue;
    const title = { disabled: false };
    out.set(kind + ' ' + (a.x ?? a.xsug ?? a.kdel), { dataset: a, title, querySelector: s => (s === '[data-xf="title"]' ? title : null) });
  }
  return out;
}
function drawnRow(rowKey) {
  return drawn(rowKey.slice(0, rowKey.lastIndexOf('.'))).get('row ' + rowKey) || { dataset: { x: rowKey }, querySelector: () => null };
}
function field(rowKey, xf, value, row = drawnRow(rowKey)) {
  return { dataset: { xf }, value, title: row.title, closest: s => (s === '[data-x]' ? row : null) };
}
// A button as drawn: a row's delete sits in its row, a suggestion carries what it showed.
function button(attr, value, drawnEl = null) {
  if (attr === 'xdel') {
    const row = drawnEl || drawnRow(value);
    return { dataset: { xdel: value }, closest: s => (s === '[data-x]' ? row : null) };
  }
  if (attr === 'xsug' || attr === 'kdel') {
    const chip = drawnEl || drawn(value.slice(0, value.lastIndexOf('.'))).get(attr + ' ' + value);
    return { dataset: chip ? { ...chip.dataset } : { [attr]: value } };
  }
  return { dataset: { [attr]: value } };
}
const type = (rowKey, xf, value, row) => { const el = field(rowKey, xf, value, row); fire('input', el); return el; };

test('a pick request goes to the engine only inside the app', async () => {
  freshDoc();
  useBridge(false);
  assert.equal(await wPick({ kind: 'g', take() {} }), false);
  assert.equal(lastToast(), 'Die Fensterauswahl gibt es nur in der App');
  assert.equal(pickContext(), null);
  const cases = [
    [undefined, {}],
    ['pos:ol', { mode: 'pos:ol' }],
  ];
  for (const [mode, args] of cases) {
    useBridge(true);
    assert.equal(await requestPick(mode, { kind: 'x', take() {} }), true);
    assert.deepEqual(calls, [['request_pick', args]]);
  }
  // A refused request clears the context and says what was to be picked.
  const refusals = [
    [undefined, 'Fensterauswahl nicht möglich: Zugriff verweigert'],
    ['pos:ol', 'Das Auswählen ist nicht möglich: Zugriff verweigert'],
  ];
  for (const [mode, want] of refusals) {
    failPick = 'Zugriff verweigert';
    assert.equal(await requestPick(mode, { kind: 'g', take() { throw new Error('no answer expected'); } }), false);
    failPick = '';
    assert.equal(lastToast(), want);
    assert.equal(pickContext(), null);
  }
});

test('the answer reaches the one current context, once', async () => {
  freshDoc();
  useBridge();
  const picked = pick.hooks.actions.picked;
  const got = [];
  await wPick({ kind: 'a', take: p => got.push(['a', p]) });
  await wPick({ kind: 'b', take: p => got.push(['b', p]) });
  picked('chrome.exe\tC:\\\\c.exe\tChrome_WidgetWin_1\tTab\\tEins');
  picked('late.exe\t\t\t');
  assert.deepEqual(got, [['b', { exe: 'chrome.exe', path: 'C:\\c.exe', cls: 'Chrome_WidgetWin_1', title: 'Tab\tEins' }]]);
  assert.equal(lastToast(), 'Ausgewählt: chrome.exe');

  await requestPick('pos:ur', { kind: 'pos', take: t => got.push(['pos', t]) });
  toastEl.innerHTML = '';
  picked('120\t340');
  assert.deepEqual(got.at(-1), ['pos', '120\t340']);
  assert.equal(lastToast(), '', 'a point answer is the automation editor\'s to announce');

  await wPick({ kind: 'dlg', take: () => false });
  picked('x.exe\t\t\t');
  assert.equal(lastToast(), '', 'an answer whose owner is gone is dropped silently');

  await wPick({ kind: 'dlg', take: () => { throw new Error('closed dialogs get nothing'); } });
  clearPick('other');
  assert.notEqual(pickContext(), null);
  clearPick('dlg');
  picked('x.exe\t\t\t');

  let cancelled = 0;
  await wPick({ kind: 'g', take: () => { throw new Error('cancelled'); }, cancel: () => { cancelled++; } });
  pick.hooks.actions.pickcancel('');
  assert.equal(lastToast(), 'Auswahl abgebrochen');
  assert.equal(cancelled, 1);
  picked('x.exe\t\t\t');
});

test('typing stores at once and saves 400 ms after the last input where the document holds the list', async () => {
  freshDoc();
  useBridge();
  state.data.categories.push({ id: 'c1', name: 'Mail', sortOrder: 0, updatedAt: 'old', deletedAt: null });
  state.data.settings.winExclude = [{ exe: '', cls: '', title: '', titleMode: 'any' }];
  const cases = [
    // [scope, list, saved list in the stored document]
    ['g', () => state.data.settings.winExclude, d => d.settings.winExclude],
    ['c:c1', () => xList('c:c1'), d => d.categories[0].windows],
  ];
  for (const [scope, list, stored] of cases) {
    if (!list().length) list().push({ exe: '', cls: '', title: '', titleMode: 'any' });
    saves = [];
    type(scope + '.0', 'exe', 'Inv');
    mock.timers.tick(300);
    type(scope + '.0', 'exe', 'Inventor.exe');
    mock.timers.tick(399);
    await settle();
    assert.equal(saves.length, 0, scope + ': nothing written while typing');
    assert.equal(list()[0].exe, 'Inventor.exe', scope + ': the rule holds the text at once');
    mock.timers.tick(1);
    await settle();
    assert.equal(saves.length, 1, scope + ': one write after the pause');
    assert.equal(stored(saves[0])[0].exe, 'Inventor.exe');
  }
  assert.notEqual(state.data.categories[0].updatedAt, 'old', 'the category is stamped');

  editor.rules = [{ exe: '', cls: '', title: '', titleMode: 'any' }];
  saves = [];
  type('e.0', 'cls', 'Notepad');
  mock.timers.tick(1000);
  await settle();
  assert.equal(editor.rules[0].cls, 'Notepad');
  assert.equal(saves.length, 0, 'the working copy reaches the document only through its own save');
});

test('the title mode switches the title field on and off', () => {
  freshDoc();
  useBridge();
  editor.rules = [{ exe: '', cls: '', title: 'x', titleMode: 'any' }];
  const cases = [['contains', false], ['any', true], ['regex', false], ['bogus', true]];
  for (const [mode, disabled] of cases) {
    const el = type('e.0', 'titleMode', mode);
    assert.equal(el.title.disabled, disabled, mode);
    assert.equal(editor.rules[0].titleMode, mode);
  }
});

test('a finished edit offers the rule to the known windows in text scopes only', async () => {
  freshDoc();
  useBridge();
  state.data.settings.winExclude = [{ exe: 'cad.exe', cls: '', title: '', titleMode: 'any' }];
  editor.rules = [{ exe: 'word.exe', cls: '', title: '', titleMode: 'any' }, { exe: ' ', cls: '', title: '', titleMode: 'any' }];
  const cases = [['g.0', 0], ['e.1', 0], ['e.0', 1], ['e.0', 1]];
  for (const [rowKey, known] of cases) {
    fire('change', field(rowKey, 'exe', ''));
    assert.equal((state.data.settings.winKnown || []).length, known, rowKey);
  }
  await settle();
  assert.deepEqual(saves.at(-1).settings.winKnown, [{ exe: 'word.exe', cls: '', title: '', titleMode: 'any' }]);
});

test('add, delete, suggestion and removing a suggestion', async () => {
  freshDoc();
  useBridge();
  state.data.settings.winKnown = [{ exe: 'a.exe', cls: '', title: '', titleMode: 'any' }, { exe: 'b.exe', cls: 'K', title: '', titleMode: 'any' }];
  editor.rules = [];
  editor.redraws = 0;
  fire('click', button('xadd', 'g'));
  await settle();
  assert.deepEqual(state.data.settings.winExclude, [{ exe: '', cls: '', title: '', titleMode: 'any' }]);
  assert.equal(saves.length, 1, 'the page list is saved at once');

  fire('click', button('xsug', 'e.1'));
  assert.deepEqual(editor.rules, [{ exe: 'b.exe', cls: 'K', title: '', titleMode: 'any' }]);
  assert.equal(editor.redraws, 1);
  assert.notEqual(editor.rules[0], state.data.settings.winKnown[1], 'a copy, not the known entry');

  fire('click', button('xadd', 'e'));
  fire('click', button('xdel', 'e.0'));
  assert.deepEqual(editor.rules, [{ exe: '', cls: '', title: '', titleMode: 'any' }]);
  fire('click', button('xdel', 'e.5'));
  assert.equal(editor.rules.length, 1, 'a row that is gone removes nothing');
  assert.equal(lastToast(), ROW_MOVED, 'and says so, drawing the list again');
  await settle();
  assert.equal(saves.length, 1, 'the working copy changes without a write');

  fire('click', button('kdel', 'e.0'));
  await settle();
  assert.deepEqual(state.data.settings.winKnown.map(k => k.exe), ['b.exe']);
  assert.equal(saves.length, 2);
  assert.equal(editor.redraws, 5, 'the editor redraws without the removed suggestion');
});

test('a picked window lands in the list of the scope that asked', async () => {
  freshDoc();
  useBridge();
  const picked = pick.hooks.actions.picked;
  const plain = 'chrome.exe\tC:\\\\chrome.exe\tChrome_WidgetWin_1\tNeuer Tab';
  const store = 'ApplicationFrameHost.exe\t\tApplicationFrameWindow\tRechner';
  const cases = [
    // [scope, answer, rules after, notice]
    ['g', plain, [{ exe: 'chrome.exe', cls: '', title: 'Neuer Tab', titleMode: 'any' }], 'Ausgewählt: chrome.exe'],
    ['e', plain, [{ exe: 'chrome.exe', cls: '', title: '', titleMode: 'any' }], 'Ausgewählt: chrome.exe'],
    ['e', plain, [{ exe: 'chrome.exe', cls: '', title: '', titleMode: 'any' }], 'Ausgewählt: chrome.exe'],
    ['e', store, [{ exe: 'chrome.exe', cls: '', title: '', titleMode: 'any' },
      { exe: 'ApplicationFrameHost.exe', cls: '', title: 'Rechner', titleMode: 'contains' }], 'Ausgewählt: ApplicationFrameHost.exe'],
    ['e', '\t\t\tOhne Programm', null, 'Fenster ausgewählt'],
  ];
  editor.rules = [];
  for (const [scope, answer, want, notice] of cases) {
    fire('click', button('xpick', scope));
    await settle();
    assert.deepEqual(calls.at(-1), ['request_pick', {}]);
    picked(answer);
    const list = scope === 'g' ? state.data.settings.winExclude : editor.rules;
    assert.deepEqual(list, want || list, scope);
    assert.equal(lastToast(), notice);
  }
  assert.equal(editor.rules.length, 2, 'a pick without a program adds no rule');
  assert.deepEqual(state.data.settings.winKnown.map(k => k.exe), ['chrome.exe', 'ApplicationFrameHost.exe']);
  await settle();
  assert.deepEqual(saves.at(-1).settings.winExclude[0].exe, 'chrome.exe');

  fire('click', button('xpick', 'e'));
  await settle();
  editor.rules = null;
  toastEl.innerHTML = '';
  picked(plain);
  assert.equal(lastToast(), '', 'the editor closed meanwhile: the answer is dropped');
});

test('the editor markup: rows, empty texts, suggestions and escaping', () => {
  freshDoc();
  state.data.settings.winKnown = [{ exe: 'a.exe' }, { exe: 'x"<b>.exe' }, { exe: '' }];
  const cases = [
    // [scope, rules, present, absent]
    ['g', [], ['Keine Ausnahmen.', 'data-xpick="g"', 'data-xadd="g"'], ['Schon gewählte Fenster:']],
    ['e', [], ['Noch kein Fenster gewählt.', 'Schon gewählte Fenster:', 'data-xsug="e.0"', 'data-kdel="e.1"', 'x&quot;&lt;b&gt;.exe'], ['<b>', 'e.2']],
    ['c:c1', [{ exe: 'a.exe' }], ['data-x="c:c1.0"', 'data-xdel="c:c1.0"', 'value="a.exe"', 'data-xsug="c:c1.1"'], ['data-xsug="c:c1.0"', 'Noch kein']],
    ['d', [{ exe: 'q"x', title: 't', titleMode: 'contains' }], ['value="q&quot;x"', '<option value="contains" selected>Titel enthält'], ['disabled', 'Schon gewählte']],
    ['k:m1', [{ title: 't' }], ['data-x="k:m1.0"', 'placeholder="Titel" aria-label="Titel" spellcheck="false" disabled'], []],
  ];
  for (const [scope, rules, present, absent] of cases) {
    const html = exclEditor(rules, scope);
    for (const p of present) assert.ok(html.includes(p), `${scope}: ${p}`);
    for (const a of absent) assert.ok(!html.includes(a), `${scope}: not ${a}`);
  }
});

// A merge replaces the lists while the editor still shows the rows drawn
// before it: every action goes to the rule the row showed, wherever the
// merge put it, and never to the rule that now sits at the row's place.
test('after a merge under a drawn list, a row acts on the rule it showed', async () => {
  const rule = (exe, cls = '') => ({ exe, cls, title: '', titleMode: 'any' });
  const names = list => list.map(r => r.exe + (r.cls ? '/' + r.cls : ''));
  const MOVED = 'Nichts entfernt: Diese Zeile war inzwischen anderswo geändert oder entfernt worden';
  const KEPT = 'Als neue Zeile behalten: Die bisherige war inzwischen anderswo geändert oder entfernt worden';
  const cases = [
    // [what, drawn list, list after the merge, action on the drawn rows, list after, notice]
    ['removed elsewhere, then removed here', ['alt.exe', 'zwei.exe'], ['zwei.exe'],
      rows => fire('click', button('xdel', 'g.0', rows.get('row g.0'))), ['zwei.exe'], MOVED],
    ['a rule put in front, then one removed here', ['alt.exe', 'zwei.exe'], ['neu.exe', 'alt.exe', 'zwei.exe'],
      rows => fire('click', button('xdel', 'g.0', rows.get('row g.0'))), ['neu.exe', 'zwei.exe'], ''],
    ['a rule put in front, then typing in a row', ['alt.exe', 'zwei.exe'], ['neu.exe', 'alt.exe', 'zwei.exe'],
      rows => type('g.1', 'cls', 'Kl', rows.get('row g.1')), ['neu.exe', 'alt.exe', 'zwei.exe/Kl'], ''],
    ['typing in a row whose rule went elsewhere', ['alt.exe', 'zwei.exe'], ['alt.exe'],
      rows => type('g.1', 'cls', 'Kl', rows.get('row g.1')), ['alt.exe', 'zwei.exe/Kl'], KEPT],
    ['typing in a row whose rule changed elsewhere', ['alt.exe', 'zwei.exe'], ['alt.exe', 'drei.exe'],
      rows => type('g.1', 'exe', 'zwei2.exe', rows.get('row g.1')), ['alt.exe', 'drei.exe', 'zwei2.exe'], KEPT],
  ];
  for (const [what, before, after, act, want, notice] of cases) {
    freshDoc();
    useBridge();
    state.data.settings.winExclude = before.map(e => rule(e));
    const rows = drawn('g');
    state.data.settings.winExclude = after.map(e => rule(e));
    act(rows);
    mock.timers.tick(400);
    await settle();
    assert.deepEqual(names(state.data.settings.winExclude), want, what);
    assert.deepEqual(names(saves.length ? saves.at(-1).settings.winExclude : after.map(e => rule(e))), want, what + ': stored');
    assert.equal(lastToast(), notice, what + ': notice');
  }
});

test('the rows keep acting on their rules after typing and after a rule came back as new', async () => {
  freshDoc();
  useBridge();
  const rule = exe => ({ exe, cls: '', title: '', titleMode: 'any' });
  state.data.settings.winExclude = [rule('a.exe'), rule('b.exe')];
  const row = drawnRow('g.1');
  type('g.1', 'exe', 'b2.exe', row);
  type('g.1', 'exe', 'b23.exe', row);
  assert.deepEqual(state.data.settings.winExclude.map(r => r.exe), ['a.exe', 'b23.exe'], 'one rule takes every key');
  state.data.settings.winExclude = [rule('b23.exe')];
  type('g.1', 'exe', 'b234.exe', row);
  type('g.1', 'exe', 'b2345.exe', row);
  assert.deepEqual(state.data.settings.winExclude.map(r => r.exe), ['b2345.exe'], 'found at its new place');
  state.data.settings.winExclude = [rule('a.exe')];
  type('g.1', 'exe', 'b23456.exe', row);
  type('g.1', 'exe', 'b234567.exe', row);
  assert.deepEqual(state.data.settings.winExclude.map(r => r.exe), ['a.exe', 'b234567.exe'], 'kept once as new, then edited there');
  fire('click', button('xdel', 'g.1', row));
  assert.deepEqual(state.data.settings.winExclude.map(r => r.exe), ['a.exe'], 'its delete removes it');
});

test('suggestions and their removal act on the window they showed, not on its place in the known list', async () => {
  const known = exe => ({ exe, cls: '', title: '', titleMode: 'any' });
  freshDoc();
  useBridge();
  editor.rules = [];
  state.data.settings.winKnown = [known('a.exe'), known('b.exe'), known('c.exe')];
  const chips = drawn('e');
  state.data.settings.winKnown = [known('c.exe'), known('a.exe')];
  fire('click', button('xsug', 'e.1', chips.get('xsug e.1')));
  assert.deepEqual(editor.rules.map(r => r.exe), ['b.exe'], 'the shown suggestion is added, though gone from the known list');
  fire('click', button('kdel', 'e.0', chips.get('kdel e.0')));
  assert.deepEqual(state.data.settings.winKnown.map(k => k.exe), ['c.exe'], 'the shown window leaves the known list');
  fire('click', button('kdel', 'e.1', chips.get('kdel e.1')));
  assert.deepEqual(state.data.settings.winKnown.map(k => k.exe), ['c.exe'], 'one gone already removes nothing else');
});

test('a list whose category or menu was deleted elsewhere takes nothing and says so', async () => {
  const cases = [
    ['c:c1', () => { state.data.categories[0].deletedAt = '2026-02-01T00:00:00.000Z'; },
      'Nicht gespeichert: Die Kategorie war inzwischen anderswo gelöscht worden'],
    ['k:m1', () => { state.data.settings.ctxMenus = []; },
      'Nicht gespeichert: Das Menü war inzwischen anderswo gelöscht worden'],
  ];
  for (const [scope, remove, notice] of cases) {
    const acts = [
      row => type(scope + '.0', 'exe', 'neu.exe', row),
      row => fire('click', button('xdel', scope + '.0', row)),
      () => fire('click', button('xadd', scope)),
      chip => fire('click', button('xsug', scope + '.0', chip)),
    ];
    for (const [n, act] of acts.entries()) {
      mock.timers.tick(1000);
      await settle();
      freshDoc();
      useBridge();
      state.data.categories.push({ id: 'c1', name: 'Mail', sortOrder: 0, updatedAt: 'T0', deletedAt: null, windows: [{ exe: 'a.exe' }] });
      state.data.settings.ctxMenus = [{ id: 'm1', name: 'M', rules: [{ exe: 'a.exe' }], items: [] }];
      state.data.settings.winKnown = [{ exe: 'b.exe', cls: '', title: '', titleMode: 'any' }];
      const row = n === 3 ? drawn(scope).get('xsug ' + scope + '.0') : drawnRow(scope + '.0');
      remove();
      const before = JSON.stringify(state.data);
      const redraws = drawnAt.main || 0;
      act(row);
      mock.timers.tick(400);
      await settle();
      assert.equal(JSON.stringify(state.data), before, scope + ': nothing written');
      assert.equal(saves.length, 0, scope + ': nothing stored');
      assert.equal(lastToast(), notice, scope);
      if (scope.startsWith('k:')) assert.equal(drawnAt.main, redraws + 1, 'the page drops the menu\'s card');
    }
  }
});
