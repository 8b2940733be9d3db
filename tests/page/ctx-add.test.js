// The add lists of a context menu against the fake bridge: a choice adds the
// entry the list showed, even when a merge changed the catalog meanwhile,
// and one deleted meanwhile is refused with a notice.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { state } from '../../src/frame/state.js';
import { allSaved } from '../../src/frame/store.js';
import { register, handlers } from '../../src/frame/register.js';
import { ctxmenu, ctxMenuCard, datePreview, CTX_GONE } from '../../src/features/ctxmenu.js';
import { ctxCatalog } from '../../src/rules/ctxmenu.js';
import { fakeBridge as bridge } from './fake-bridge.js';

const dom = installFakeDom();
register(ctxmenu);

const T0 = '2026-01-01T00:00:00.000Z';
const hk = (id, action) => ({ id, module: 'google', action, keys: '', enabled: true, updatedAt: T0, deletedAt: null });
const date = { id: 'd1', trigger: 'dat', format: "'fest'", mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null };
const snippet = { id: 's1', trigger: 'mfg', text: 'Grüße', mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null };

function page() {
  state.data = {
    schemaVersion: 1, updatedAt: T0, categories: [], snippets: [snippet], dateStrings: [date], hotkeys: [hk('g1', 'gmaps')],
    settings: { theme: 'light', pcId: 'me', pcs: { me: { name: 'Tisch', color: '#4DA3FF' } }, ctxMenus: [{ id: 'm1', name: 'Menü', rules: [], items: [] }] },
  };
  state.docLoaded = true;
  state.cur = 'ctx';
  dom.byId('toast').innerHTML = '';
}

// The value of the option that reads `label` in the list the card draws now.
function optionFor(label) {
  const html = ctxMenuCard(state.data.settings.ctxMenus[0], 0, 1, ctxCatalog(state.data, datePreview));
  const m = [...html.matchAll(/<option value="([^"]*)">([^<]*)<\/option>/g)].find(x => x[2] === label);
  assert.ok(m, 'the list shows ' + label);
  return m[1].replaceAll('&amp;', '&');
}
// The user picks that option in the list of menu m1.
function choose(attr, value) {
  const card = { getAttribute: k => (k === 'data-cm' ? 'm1' : null) };
  const el = { value, getAttribute: k => (k === attr ? 'm1' : null), closest: () => card };
  for (const h of handlers.change.filter(x => x.selector === `[${attr}]`)) h.fn(el, {});
}
const stored = calls => JSON.parse(calls.filter(c => c[0] === 'save_data').at(-1)[1].json);

test('a choice adds the entry the list showed, whatever a merge put before it; one gone meanwhile is refused', async () => {
  const CASES = [
    ['a shortcut put before the date', 'data-cm-add', 'Datum: fest (dat)', d => { d.hotkeys = [hk('new', 'youtube'), ...d.hotkeys]; }, ['date', 'd1']],
    ['the shortcut before it deleted', 'data-cm-add', 'Datum: fest (dat)', d => { d.hotkeys = []; }, ['date', 'd1']],
    ['a snippet put before it in the snippet list', 'data-cm-snip', 'mfg – Grüße',
      d => { d.snippets = [{ ...snippet, id: 's0', trigger: 'abc', text: 'vorn' }, ...d.snippets]; }, ['snippet', 's1']],
    ['the chosen date deleted elsewhere', 'data-cm-add', 'Datum: fest (dat)', d => { d.dateStrings = [{ ...date, deletedAt: T0 }]; }, null],
    ['the chosen snippet deleted elsewhere', 'data-cm-snip', 'mfg – Grüße', d => { d.snippets = []; }, null],
  ];
  for (const [what, attr, label, merge, want] of CASES) {
    page();
    if (attr === 'data-cm-snip') choose('data-cm-add', 'snip');
    const value = optionFor(label);
    merge(state.data);
    const calls = bridge({ save_data: null });
    choose(attr, value);
    await allSaved();
    const items = state.data.settings.ctxMenus[0].items;
    if (want) {
      assert.deepEqual(items.map(it => [it.src, it.ref]), [want], what);
      assert.deepEqual(stored(calls).settings.ctxMenus[0].items.map(it => it.ref), [want[1]], what + ': stored');
    } else {
      assert.deepEqual(items, [], what + ': nothing added');
      assert.equal(dom.byId('toast').innerHTML, CTX_GONE, what);
      assert.equal(calls.filter(c => c[0] === 'save_data').length, 0, what + ': nothing stored');
    }
  }
});
