// Context menus: the catalog, references and their labels, the change stamp.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  ctxCatalog, ctxEntryOf, ctxRefreshLabels, ctxItem, ctxAddGroups, ctxSnippetChoices, ctxTrigger, CTX_SEED_STAMP,
} from '../../src/rules/ctxmenu.js';
import { parseBrowserInfo } from '../../src/rules/settings.js';
import { Transfer } from '../../src/transfer.js';

const T = '2026-03-04T05:06:07.000Z';
const preview = f => `<${f}>`;
const hk = f => ({ module: 'text', keys: '', enabled: true, updatedAt: T, deletedAt: null, ...f });
function doc(lists = {}, settings = {}) {
  return { categories: [], snippets: [], dateStrings: [], hotkeys: [], ...lists, settings };
}

test('the catalog lists what a menu can hold, with group and label', () => {
  const d = doc({
    hotkeys: [
      hk({ id: 'r', module: 'date', action: 'rename', fn: 'replace', format: 'yyMMdd', seedKey: 'r:^d' }),
      hk({ id: 'r2', module: 'date', action: 'rename', name: 'Mein Datum', format: '' }),
      hk({ id: 't1', module: 'google', action: 'gtranslate', params: { from: 'en', to: 'de' } }),
      hk({ id: 't2', module: 'google', action: 'gtranslate', params: {} }),
      hk({ id: 't3', module: 'google', action: 'gtranslate', params: { from: 'xx', to: 'yy' } }),
      hk({ id: 'w', module: 'win', action: 'wswitch', name: 'Chrome wechseln', pcId: 'other', enabled: false }),
      hk({ id: 'a', module: 'auto', action: 'macro', name: 'Ablauf' }),
      hk({ id: 'add', action: 'add' }),
      hk({ id: 'noModule', module: undefined, action: 'search' }),
      hk({ id: 'cur', action: 'cursor' }), hk({ id: 'dat', action: 'datum' }), hk({ id: 'clip', action: 'clipboard' }),
      hk({ id: 'gone', action: 'center', deletedAt: T }),
    ],
    dateStrings: [{ id: 'd', trigger: 'ddd', format: 'yyMMdd_', seedKey: 'd:ddd', deletedAt: null }, { id: 'dx', trigger: 'x', format: 'y', deletedAt: T }],
    snippets: [
      { id: 's1', trigger: 'mfg', text: 'Mit  freundlichen\n\tGrüßen und noch mehr Text danach', deletedAt: null },
      { id: 's2', trigger: 'pw', text: '', encrypted: true, deletedAt: null },
      { id: 's3', trigger: 'neu', text: 'x', draft: true, deletedAt: null },
    ],
  });
  const cat = ctxCatalog(d, preview);
  assert.deepEqual(cat.map(e => [e.src, e.id, e.group, e.label]), [
    ['hotkey', 'r', 'Umbenennen', 'Umbenennen: Namen durch das Datum ersetzen (<yyMMdd>)'],
    ['hotkey', 'r2', 'Umbenennen', 'Mein Datum'],
    ['hotkey', 't1', 'Google & Web', 'Übersetzen (Englisch → Deutsch)'],
    ['hotkey', 't2', 'Google & Web', 'Übersetzen (Sprache erkennen → Deutsch)'],
    ['hotkey', 't3', 'Google & Web', 'Übersetzen (xx → yy)'],
    ['hotkey', 'w', 'Fenster', 'Chrome wechseln'],
    ['hotkey', 'a', 'Automationen', 'Ablauf'],
    ['hotkey', 'add', 'Textbausteine', 'Neuen Textbaustein anlegen'],
    ['hotkey', 'noModule', 'Textbausteine', 'Smart-Search öffnen'],
    ['date', 'd', 'Datum', 'Datum: <yyMMdd_> (ddd)'],
    ['snippet', 's1', 'Textbausteine', 'mfg – Mit freundlichen Grüßen und no'],
    ['snippet', 's2', 'Textbausteine', 'pw'],
  ]);
  assert.equal(cat[0].seedKey, 'r:^d');
  assert.equal(cat[1].seedKey, '');
  // The add list: groups in their order without snippets; snippets sorted on their own.
  assert.deepEqual(ctxAddGroups(cat).map(g => [g.group, g.entries.map(e => e.pos)]), [
    ['Datum', [9]], ['Umbenennen', [0, 1]], ['Textbausteine', [7, 8]], ['Google & Web', [2, 3, 4]], ['Fenster', [5]], ['Automationen', [6]],
  ]);
  assert.deepEqual(ctxSnippetChoices(cat).map(e => e.id), ['s1', 's2']);
});

test('a reference finds its source by id, else by seed key', () => {
  const cat = [
    { src: 'hotkey', id: 'h1', seedKey: 'r:^d', label: 'A' },
    { src: 'date', id: 'd1', seedKey: 'd:ddd', label: 'B' },
    { src: 'date', id: 'd2', seedKey: '', label: 'C' },
  ];
  const cases = [
    { name: 'by id', item: { src: 'date', ref: 'd2', seedKey: 'd:ddd' }, want: 'C' },
    { name: 'by seed key on another computer', item: { src: 'date', ref: 'elsewhere', seedKey: 'd:ddd' }, want: 'B' },
    { name: 'id of another list', item: { src: 'hotkey', ref: 'd1', seedKey: '' }, want: null },
    { name: 'seed key of another list', item: { src: 'snippet', ref: 'x', seedKey: 'r:^d' }, want: null },
    { name: 'gone without seed key', item: { src: 'hotkey', ref: 'x', seedKey: '' }, want: null },
  ];
  for (const c of cases) {
    const e = ctxEntryOf(cat, c.item);
    assert.equal(e ? e.label : null, c.want, c.name);
  }
  assert.deepEqual(ctxItem(cat[1], () => 'n'), { id: 'n', kind: 'ref', src: 'date', ref: 'd1', seedKey: 'd:ddd', label: '', enabled: true });
});

function menuDoc() {
  return doc({
    hotkeys: [hk({ id: 'h', module: 'date', action: 'rename', format: 'yy' })],
    dateStrings: [{ id: 'd', trigger: 'ddd', format: 'dd', deletedAt: null }],
  }, {
    ctxMenus: [{ id: 'm', name: 'M', enabled: true, rules: [], items: [
      { id: 'i1', kind: 'ref', src: 'hotkey', ref: 'h', seedKey: '', label: 'alt', enabled: true },
      { id: 'i2', kind: 'ref', src: 'date', ref: 'd', seedKey: '', label: 'Getippt', custom: true, enabled: true },
      { id: 'i3', kind: 'ref', src: 'date', ref: 'weg', seedKey: '', label: 'Früher', enabled: true },
      { id: 'i4', kind: 'text', label: 'Text', text: 'Hallo', enabled: true },
      { id: 'i5', kind: 'sep', enabled: true },
    ] }],
  });
}

test('labels follow their sources; typed labels and lost sources keep theirs', () => {
  const d = menuDoc();
  ctxRefreshLabels(d, preview);
  assert.deepEqual(d.settings.ctxMenus[0].items.map(it => it.label),
    ['Umbenennen: Datum vor den Namen setzen (<yy>)', 'Getippt', 'Früher', 'Text', undefined]);
  // A renamed shortcut shows at once.
  d.hotkeys[0].name = 'Datum davor';
  ctxRefreshLabels(d, preview);
  assert.equal(d.settings.ctxMenus[0].items[0].label, 'Datum davor (<yy>)');
  // Without menus nothing is created.
  const empty = doc();
  ctxRefreshLabels(empty, preview);
  assert.equal('ctxMenus' in empty.settings, false);
});

test('refreshed labels keep the change stamp; the user\'s changes move it', () => {
  const later = '2026-06-01T00:00:00.000Z';
  const cases = [
    { name: 'only the minute changed', change: () => {}, preview: f => `[${f}]`, kept: true },
    { name: 'a source was renamed', change: d => { d.hotkeys[0].name = 'Neu'; }, preview, kept: true },
    { name: 'the user renamed the menu', change: d => { d.settings.ctxMenus[0].name = 'Anders'; }, preview, kept: false },
    { name: 'the user typed a label', change: d => Object.assign(d.settings.ctxMenus[0].items[0], { label: 'Meins', custom: true }), preview, kept: false },
    { name: 'the user switched an entry off', change: d => { d.settings.ctxMenus[0].items[3].enabled = false; }, preview, kept: false },
  ];
  for (const c of cases) {
    const d = menuDoc();
    ctxRefreshLabels(d, preview);
    d.settings._st = { ctxMenus: { v: JSON.stringify(d.settings.ctxMenus), t: CTX_SEED_STAMP } };
    c.change(d);
    ctxRefreshLabels(d, c.preview);
    Transfer.stampSettings(d.settings, later);
    assert.equal(d.settings._st.ctxMenus.t, c.kept ? CTX_SEED_STAMP : later, c.name);
    assert.equal(d.settings._st.ctxMenus.v, JSON.stringify(d.settings.ctxMenus), c.name);
  }
  // The stored shape stays: labels are kept in the menus.
  const d = menuDoc();
  ctxRefreshLabels(d, f => `[${f}]`);
  assert.equal(d.settings.ctxMenus[0].items[0].label, 'Umbenennen: Datum vor den Namen setzen ([yy])');
});

test('the trigger of this computer, with the default for what is not offered', () => {
  const cases = [[undefined, '^RButton'], ['MButton', 'MButton'], ['^+RButton', '^+RButton'], ['XButton1', '^RButton']];
  for (const [stored, want] of cases) assert.equal(ctxTrigger(stored === undefined ? {} : { ctxTrigger: stored }), want, String(stored));
});

test('parseBrowserInfo reads the engine\'s browser file', () => {
  const cases = [
    { name: 'empty text', text: '', want: null },
    { name: 'not a text', text: null, want: null },
    {
      name: 'every line kind, CR LF and unknown lines',
      text: 'installed\tchrome\tGoogle Chrome\r\ninstalled\tedge\r\ndefault\tedge\nauto\tchrome\nused\t\nwhatever\tx\n',
      want: { installed: { chrome: 'Google Chrome', edge: 'edge' }, def: 'edge', auto: 'chrome', used: '-' },
    },
    { name: 'an empty default means none', text: 'default\t\nauto\t', want: { installed: {}, def: '-', auto: '-', used: '-' } },
    { name: 'an installed line without id is ignored', text: 'installed\t\tName\ninstalled', want: { installed: {}, def: '-', auto: '-', used: '-' } },
    { name: 'a hostile id stays a plain key', text: 'installed\t__proto__\tx\ninstalled\tbrave\tBrave', want: { installed: { brave: 'Brave' }, def: '-', auto: '-', used: '-' } },
  ];
  for (const c of cases) assert.deepEqual(parseBrowserInfo(c.text), c.want, c.name);
});
