// The page "Kontextmenü" against a fake bridge: what is typed into a card
// whose menu or entry another computer deleted meanwhile is kept.
import test, { mock } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { allSaved } from '../../src/frame/store.js';
import { ctxmenu, ctxAction } from '../../src/features/ctxmenu.js';
import { GONE_ALREADY } from '../../src/rules/base.js';
import { fakeBridge as bridge } from './fake-bridge.js';

const dom = installFakeDom();
mock.timers.enable({ apis: ['setTimeout'] });

const T0 = '2026-01-01T00:00:00.000Z';
const menu = () => ({
  id: 'm1', name: 'Grüße', enabled: true, rules: [],
  items: [{ id: 'i1', kind: 'text', label: 'Text', text: 'Hallo', enabled: true }, { id: 'i2', kind: 'sep', enabled: true }],
});
function page() {
  state.data = {
    schemaVersion: 1, updatedAt: T0, categories: [], snippets: [], dateStrings: [], hotkeys: [],
    settings: { theme: 'light', pcId: 'me', pcs: { me: { name: 'Tisch', color: '#4DA3FF' } }, ctxMenus: [menu()] },
  };
  state.docLoaded = true;
  state.cur = 'ctx';
  dom.byId('toast').innerHTML = '';
  // The page draws its cards.
  ctxmenu.views.ctx();
}

const handlers = [];
ctxmenu.listeners((type, selector, fn) => handlers.push({ type, selector, fn }));
// A control of the menu card `m1`, as the page drew it.
function control(attr, id, value) {
  const el = dom.createElement('input');
  el.setAttribute(attr, id);
  el.value = value;
  el.checked = !!value;
  el.closest = sel => (sel === '[data-cm]' ? { getAttribute: () => 'm1' } : sel === '.ctx-item' ? { classList: el.classList } : null);
  return el;
}
function fire(type, attr, el) {
  const h = handlers.find(x => x.type === type && x.selector.includes(`[${attr}]`));
  h.fn(el);
}
const stored = calls => JSON.parse(calls.filter(c => c[0] === 'save_data').at(-1)[1].json);

test('input in a card whose menu or entry went elsewhere brings it back with the input, and says so', async () => {
  const MENU_BACK = 'Das Menü war inzwischen anderswo gelöscht worden – mit deiner Eingabe wieder angelegt';
  const ITEM_BACK = 'Der Eintrag war inzwischen anderswo gelöscht worden – mit deiner Eingabe wieder angelegt';
  const noMenu = () => { state.data.settings.ctxMenus = []; };
  const noItem = () => { state.data.settings.ctxMenus = [{ ...menu(), items: [menu().items[1]] }]; };
  const renamed = () => { state.data.settings.ctxMenus = [{ ...menu(), name: 'Anderswo' }]; };
  const cases = [
    // [what, the merge, event, attribute, id, value, the menu after (name, enabled, items as id:label:text), notice]
    ['a name typed, menu gone', noMenu, 'input', 'data-cm-name', 'm1', 'Grüße neu', ['Grüße neu', true, ['i1:Text:Hallo', 'i2']], MENU_BACK],
    ['a label typed, menu gone', noMenu, 'input', 'data-ci-label', 'i1', 'Hallo!', ['Grüße', true, ['i1:Hallo!:Hallo', 'i2']], MENU_BACK],
    ['the switch, menu gone', noMenu, 'change', 'data-cm-on', 'm1', '', ['Grüße', false, ['i1:Text:Hallo', 'i2']], MENU_BACK],
    ['own text typed, entry gone', noItem, 'input', 'data-ci-text', 'i1', 'Servus', ['Grüße', true, ['i1:Text:Servus', 'i2']], ITEM_BACK],
    ['a name typed, menu renamed elsewhere', renamed, 'input', 'data-cm-name', 'm1', 'Hier', ['Hier', true, ['i1:Text:Hallo', 'i2']], ''],
    ['a label typed, nothing merged', () => {}, 'input', 'data-ci-label', 'i1', 'Gruß', ['Grüße', true, ['i1:Gruß:Hallo', 'i2']], ''],
  ];
  for (const [what, merge, type, attr, id, value, want, notice] of cases) {
    page();
    const calls = bridge({ save_data: null });
    merge();
    fire(type, attr, control(attr, id, value));
    mock.timers.tick(400);
    await allSaved();
    const show = m => [m.name, m.enabled !== false, m.items.map(i => [i.id, i.label, i.text].filter(x => x !== undefined).join(':'))];
    assert.deepEqual(state.data.settings.ctxMenus.map(show), [want], what);
    assert.deepEqual(stored(calls).settings.ctxMenus.map(show), [want], what + ': stored');
    assert.equal(dom.byId('toast').innerHTML.includes(notice), true, what + ': notice');
    if (!notice) assert.equal(dom.byId('toast').innerHTML, '', what + ': no notice');
  }
});

test('removing or moving what another computer removed already says so and draws the page again', async () => {
  const noMenu = () => { state.data.settings.ctxMenus = []; };
  const cases = [
    // [what, the merge, the button's attribute, its id]
    ['menu gone', noMenu, 'data-ci-del', 'i1'],
    ['entry gone', () => { state.data.settings.ctxMenus = [{ ...menu(), items: [] }]; }, 'data-ci-del', 'i1'],
    ['the menu deleted, gone already', noMenu, 'data-cm-del', 'm1'],
    ['the menu moved up, gone', noMenu, 'data-cm-up', 'm1'],
    ['the menu moved down, gone', noMenu, 'data-cm-down', 'm1'],
  ];
  for (const [what, merge, attr, id] of cases) {
    page();
    const calls = bridge({ save_data: null });
    merge();
    const after = JSON.stringify(state.data.settings.ctxMenus);
    dom.byId('main').innerHTML = 'the cards drawn before the pass';
    ctxAction(control(attr, id, ''));
    await allSaved();
    assert.equal(JSON.stringify(state.data.settings.ctxMenus), after, what + ': nothing comes back');
    assert.equal(calls.some(c => c[0] === 'save_data'), false, what + ': nothing stored');
    assert.equal(dom.byId('toast').innerHTML.includes(GONE_ALREADY), true, what + ': notice');
    assert.notEqual(dom.byId('main').innerHTML, 'the cards drawn before the pass', what + ': drawn again');
  }
});
