// The dialog "Kategorien" against the fake bridge: a typed name kept however
// the dialog closes, and a delete that needs a confirming click the user
// has had the time to see.
import test, { mock } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { allSaved } from '../../src/frame/store.js';
import { hook, hookFor, handlers, register } from '../../src/frame/register.js';
import { snippets } from '../../src/features/snippets.js';
import { catsOpen, catsClose, catKeys, delCat } from '../../src/features/categories.js';
import { SAVED_ANEW, GONE_ALREADY } from '../../src/rules/base.js';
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
// The field holds the name the dialog drew until the user types over it.
function typeName(id, name) {
  const el = dom.createElement('input');
  el.setAttribute('data-catname', id);
  el.defaultValue = state.data.categories.find(c => c.id === id).name;
  el.value = name === undefined ? el.defaultValue : name;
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

// A pass from another computer lands while the dialog is open; the field
// still shows what the dialog drew.
const T1 = '2026-02-01T00:00:00.000Z';
const ESC = () => catKeys({ key: 'Escape', defaultPrevented: false, preventDefault() {} });
const CLOSE_WAYS = [['Esc', ESC], ['"Fertig"', () => catsClose()], ['a click beside', () => hookFor('closeBeside', 'catov')()]];

test('a name field left as drawn renames nothing, even after another computer renamed the category', async () => {
  const renamed = () => { state.data.categories = [{ ...state.data.categories[0], name: 'Büro', updatedAt: T1 }]; };
  const cases = [
    // [what, the merge, what the field holds (undefined: as drawn), name after]
    ['nothing merged', () => {}, undefined, 'Arbeit'],
    ['renamed elsewhere', renamed, undefined, 'Büro'],
    ['renamed elsewhere, only blanks added here', renamed, ' Arbeit ', 'Büro'],
  ];
  for (const [way, close] of CLOSE_WAYS) {
    for (const [what, merge, typed, name] of cases) {
      page();
      const calls = bridge({ save_data: null });
      catsOpen();
      typeName('work', typed);
      merge();
      close();
      await allSaved();
      const c = state.data.categories[0];
      assert.deepEqual([c.name, c.updatedAt], [name, what === 'nothing merged' ? T0 : T1], `${way}, ${what}`);
      assert.equal(calls.some(x => x[0] === 'save_data'), false, `${way}, ${what}: nothing stored`);
    }
  }
});

test('a name typed for a category deleted elsewhere becomes a new category, and the notice says so', async () => {
  for (const [way, close] of CLOSE_WAYS) {
    page();
    state.data.categories[0].windows = [{ exe: 'outlook.exe', cls: '', title: '', titleMode: 'any' }];
    const calls = bridge({ save_data: null });
    catsOpen();
    typeName('work', 'Büro');
    state.data.categories = [{ ...state.data.categories[0], deletedAt: T1, updatedAt: T1 }];
    const gone = JSON.stringify(state.data.categories[0]);
    close();
    await allSaved();
    assert.equal(JSON.stringify(state.data.categories[0]), gone, `${way}: the deleted one stays as the merge left it`);
    const live = state.data.categories.filter(c => !c.deletedAt);
    assert.deepEqual(live.map(c => [c.name, c.windows.map(r => r.exe)]), [['Büro', ['outlook.exe']]], `${way}: kept as a new category with its windows`);
    assert.notEqual(live[0].id, 'work', way);
    assert.deepEqual(stored(calls).categories.filter(c => !c.deletedAt).map(c => c.name), ['Büro'], `${way}: stored`);
    assert.equal(dom.byId('toast').innerHTML.includes('Kategorie gespeichert' + SAVED_ANEW), true, way);
  }
  // Left as drawn, there is nothing to keep.
  page();
  const calls = bridge({ save_data: null });
  catsOpen();
  typeName('work');
  state.data.categories[0].deletedAt = T1;
  ESC();
  await allSaved();
  assert.equal(state.data.categories.filter(c => !c.deletedAt).length, 0);
  assert.equal(calls.some(x => x[0] === 'save_data'), false);
});

test('deleting a category deleted elsewhere meanwhile says so', async () => {
  page();
  const calls = bridge({ save_data: null });
  catsOpen();
  state.data.categories[0].deletedAt = T1;
  delCat('work');
  await allSaved();
  assert.equal(dom.byId('toast').innerHTML.includes(GONE_ALREADY), true);
  assert.equal(calls.some(x => x[0] === 'save_data'), false);
  catsClose();
});

// A pass lands while the dialog is open: its rows show the document as the
// merge left it, but a row someone types in stays as it was drawn until
// they are done with it.
test('the open dialog draws its rows again after a merge, not under the hands of someone typing in one', async () => {
  const rule = { exe: 'outlook.exe', cls: '', title: '', titleMode: 'any' };
  const merges = [
    ['renamed elsewhere', () => { state.data.categories = [{ ...state.data.categories[0], name: 'Büro', updatedAt: T1 }]; },
      html => html.includes('value="Büro"') && !html.includes('value="Arbeit"')],
    ['windows chosen elsewhere', () => { state.data.categories = [{ ...state.data.categories[0], windows: [rule], updatedAt: T1 }]; },
      html => html.includes('value="outlook.exe"')],
    ['deleted elsewhere', () => { state.data.categories = [{ ...state.data.categories[0], deletedAt: T1, updatedAt: T1 }]; },
      html => !html.includes('data-catname="work"') && html.includes('Noch keine Kategorien.')],
  ];
  // Where the focus is when the merge lands: the field for a new category
  // keeps what is typed in it; a field in a row is being typed in.
  const inRow = () => {
    const el = typeName('work', 'Arb');
    el.closest = sel => (sel === '#catlist' ? dom.byId('catlist') : null);
    el.tagName = 'INPUT';
    return el;
  };
  // How the user leaves the row's field: the event the dialog hears.
  const focusIn = {
    'the new category\'s field': [() => { const el = dom.byId('cat-new'); el.value = 'Priv'; el.focus(); return el; }],
    'a row\'s name field, left by a press': [inRow, 'pointerup', {}],
    'a row\'s name field, left with Tab': [inRow, 'keydown', { key: 'Tab' }],
  };
  for (const [what, merge, showsMerge] of merges) {
    for (const [where, [focus, leaveType, leaveEvent]] of Object.entries(focusIn)) {
      const name = `${what}, focus in ${where}`;
      page();
      bridge({ save_data: null });
      catsOpen();
      snip.catWinOpen = 'work';
      dom.byId('catlist').innerHTML = '';
      hook('redrawCats');
      const drawn = dom.byId('catlist').innerHTML;
      assert.ok(drawn.includes('value="Arbeit"') && drawn.includes('Noch kein Fenster gewählt.'), name + ': drawn before');
      const field = focus();
      const typed = field.value;
      merge();
      hook('afterMerge');
      const typing = where !== 'the new category\'s field';
      assert.equal(showsMerge(dom.byId('catlist').innerHTML), !typing, name + ': the rows as the merge left them');
      if (typing) assert.equal(dom.byId('catlist').innerHTML, drawn, name + ': the rows as drawn');
      assert.equal(document.activeElement, field, name + ': the focus stays');
      assert.equal(field.value, typed, name + ': what is typed stays');
      if (typing) {
        // Done typing: the rows are drawn once the press's click has landed, or the focus has moved on.
        document.activeElement = null;
        mock.timers.enable({ apis: ['setTimeout'] });
        try {
          for (const h of handlers[leaveType] || []) if (h.selector === '#catov') h.fn(dom.byId('catov'), leaveEvent);
          mock.timers.tick(0);
        } finally {
          mock.timers.reset();
        }
        assert.equal(showsMerge(dom.byId('catlist').innerHTML), true, name + ': drawn once the field is left');
      }
      catsClose();
    }
  }
  // A closed dialog draws nothing.
  page();
  merges[0][1]();
  hook('afterMerge');
  assert.equal(dom.byId('catlist').innerHTML, '');
});
