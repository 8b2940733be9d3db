// The window pick service and the rule-list editor, driven through their
// action handlers and document listeners against a fake bridge.
import test, { mock } from 'node:test';
import assert from 'node:assert/strict';
import { state } from '../../src/frame/state.js';
import { installIo } from '../../src/frame/io.js';
import { allSaved } from '../../src/frame/store.js';
import { emptyData } from '../../src/rules/model.js';
import { pick, requestPick, wPick, clearPick, pickContext } from '../../src/features/pick.js';
import { ruleEditor, exclEditor, registerScope, xList } from '../../src/features/rule-editor.js';

// Only the notice is looked up in the page by these modules.
const toastEl = { innerHTML: '', classList: { toggle() {}, add() {}, remove() {} } };
globalThis.document = { getElementById: id => (id === 'toast' ? toastEl : null), querySelector: () => null };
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

function field(rowKey, xf, value) {
  const title = { disabled: false };
  const row = { dataset: { x: rowKey }, querySelector: s => (s === '[data-xf="title"]' ? title : null) };
  return { dataset: { xf }, value, title, closest: s => (s === '[data-x]' ? row : null) };
}
const button = (attr, value) => ({ dataset: { [attr]: value } });
const type = (rowKey, xf, value) => { const el = field(rowKey, xf, value); fire('input', el); return el; };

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
  failPick = 'Zugriff verweigert';
  assert.equal(await wPick({ kind: 'g', take() { throw new Error('no answer expected'); } }), false);
  failPick = '';
  assert.equal(lastToast(), 'Fensterauswahl nicht möglich: Zugriff verweigert');
  assert.equal(pickContext(), null);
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
  await settle();
  assert.equal(saves.length, 1, 'the working copy changes without a write');

  fire('click', button('kdel', 'e.0'));
  await settle();
  assert.deepEqual(state.data.settings.winKnown.map(k => k.exe), ['b.exe']);
  assert.equal(saves.length, 2);
  assert.equal(editor.redraws, 4, 'the editor redraws without the removed suggestion');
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
