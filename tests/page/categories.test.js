// The dialog "Kategorien" against the fake bridge: a typed name kept however
// the dialog closes, and a delete that needs a confirming click the user
// has had the time to see.
import test, { mock } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { allSaved } from '../../src/frame/store.js';
import { hookFor, register } from '../../src/frame/register.js';
import { snippets } from '../../src/features/snippets.js';
import { catsOpen, catsClose, catKeys, delCat } from '../../src/features/categories.js';
import { snip } from '../../src/features/snippet-state.js';
import { fakeBridge as bridge } from './fake-bridge.js';

const dom = installFakeDom();
register(snippets);

const T0 = '2026-01-01T00:00:00.000Z';
// How long "Wirklich löschen?" stands before a click confirms it.
const CONFIRM_AFTER_MS = 400;

function page() {
  state.data = {
    schemaVersion: 1, updatedAt: T0, dateStrings: [], hotkeys: [],
    categories: [{ id: 'work', name: 'Arbeit', sortOrder: 0, updatedAt: T0, deletedAt: null }],
    snippets: [{ id: 's1', trigger: 'mfg', text: 'Grüße', categoryId: 'work', mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null }],
    settings: { theme: 'light', pcId: 'me', pcs: { me: { name: 'Tisch', color: '#4DA3FF' } } },
  };
  state.docLoaded = true;
  state.cur = 'text';
  state.sel = null;
  dom.byId('toast').innerHTML = '';
}
const stored = calls => JSON.parse(calls.filter(c => c[0] === 'save_data').at(-1)[1].json);

// The name field of a category, focused with a new name typed in it (no
// change event yet: that comes only when the field loses the focus).
function typeName(id, name) {
  const el = dom.createElement('input');
  el.setAttribute('data-catname', id);
  el.value = name;
  el.focus();
  return el;
}

test('a name typed and not yet left is kept whichever way the dialog closes', async () => {
  const esc = { key: 'Escape', defaultPrevented: false, preventDefault() { this.defaultPrevented = true; } };
  const ways = [
    ['Esc', () => catKeys({ ...esc })],
    ['"Fertig"', () => catsClose()],
    ['a click beside', () => hookFor('closeBeside', 'catov')()],
  ];
  for (const [way, close] of ways) {
    page();
    const calls = bridge({ save_data: null });
    catsOpen();
    typeName('work', ' Büro ');
    close();
    await allSaved();
    assert.equal(dom.byId('catov').hidden, true, way);
    assert.equal(state.data.categories[0].name, 'Büro', way);
    assert.equal(stored(calls).categories[0].name, 'Büro', `${way}: stored`);
  }
});

test('a blank name typed before closing keeps the stored one, with its notice', async () => {
  page();
  const calls = bridge({ save_data: null });
  catsOpen();
  typeName('work', '   ');
  catKeys({ key: 'Escape', defaultPrevented: false, preventDefault() {} });
  await allSaved();
  assert.equal(state.data.categories[0].name, 'Arbeit');
  assert.equal(calls.some(c => c[0] === 'save_data'), false);
  assert.match(dom.byId('toast').innerHTML, /Der Name darf nicht leer sein/);
});

test('deleting: the confirming click counts only once "Wirklich löschen?" has been shown for a moment', async () => {
  const cases = [
    { name: 'a double click', gap: 120, deleted: false },
    { name: 'just before the moment', gap: CONFIRM_AFTER_MS - 1, deleted: false },
    { name: 'once it has been seen', gap: CONFIRM_AFTER_MS, deleted: true },
    { name: 'much later', gap: 5000, deleted: true },
  ];
  mock.timers.enable({ apis: ['Date', 'setTimeout'], now: Date.parse(T0) });
  try {
    for (const c of cases) {
      page();
      const calls = bridge({ save_data: null });
      catsOpen();
      delCat('work');
      assert.equal(snip.catConfirm, 'work', `${c.name}: the question shows`);
      mock.timers.tick(c.gap);
      delCat('work');
      await allSaved();
      assert.equal(!!state.data.categories[0].deletedAt, c.deleted, c.name);
      assert.equal(calls.some(x => x[0] === 'save_data'), c.deleted, `${c.name}: stored`);
      if (!c.deleted) {
        // The question stays; a click after the moment deletes.
        assert.equal(snip.catConfirm, 'work', c.name);
        mock.timers.tick(CONFIRM_AFTER_MS);
        delCat('work');
        await allSaved();
        assert.ok(state.data.categories[0].deletedAt, `${c.name}: a later click deletes`);
      }
      catsClose();
    }
  } finally {
    mock.timers.reset();
  }
});
