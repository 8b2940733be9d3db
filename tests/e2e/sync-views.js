// Views drawn before a pass from another computer lands, in the real
// program with two computers on one account: what the user then does acts
// on what the view showed, typed input stays, a comparison shows and applies
// what is there now, and a redraw that waited for a dialog comes when it
// closes. Runs from sync.test.js (the substitute service's one port).
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const kit = require('./kit');
const { registerByCode, syncNowOn, signOut } = require('./sync-kit');

const {
  Key, TEST_MS, T0, fixtureDoc, hotkey, snippet, readData, waitFor, waitForData, withDoc, withDocFiles, click, goTo, press, typeInto,
  waitForToast, recordToasts, waitForToastSeen, text, shown, focusOn, chooseByText, captureInto, choose, syncBodies, paintedShot,
} = kit;

const ANEW = ' – als neuer Eintrag, denn der bisherige war inzwischen anderswo gelöscht worden';
const knownTo = (doc, email) => ({ ...doc, sync: { userEmail: email, lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] } });
const live = (list) => list.filter((x) => !x.deletedAt);
const hk = (d, id) => d.hotkeys.find((h) => h.id === id);
const menu = (d) => d.settings.ctxMenus.find((m) => m.id === 'm1');

const docA = fixtureDoc({
  snippets: [snippet({ id: 's-weg', trigger: 'weg', text: 'alter Text' }), snippet({ id: 's-adr', trigger: 'adr', text: 'Hier-Straße 1' })],
  dateStrings: [{ id: 'd-fest', trigger: 'dat', format: "'fest'", mode: 'instant', ask: false, enabled: true, updatedAt: T0, deletedAt: null }],
  hotkeys: [
    hotkey({ id: 'g-keep', module: 'google', action: 'gmaps', keys: '^!m' }),
    hotkey({ id: 'tr', module: 'google', action: 'gtranslate', keys: '^!t', params: { from: 'de', to: 'en' } }),
  ],
  settings: { ctxMenus: [{ id: 'm1', name: 'Menü', enabled: true, rules: [], items: [] }] },
});
// The import file on B: a copy of a data.json kept among its backups.
const BACKUP = 'vor-import-20260301-080500.json';
const backup = JSON.stringify({ schemaVersion: 1, updatedAt: T0, categories: [], dateStrings: [], hotkeys: [], settings: {},
  snippets: [snippet({ id: 's-adr', trigger: 'adr', text: 'Datei-Straße 9' }), snippet({ id: 'f-neu', trigger: 'neu', text: 'aus der Datei' })] });

// A change has gone out to the account once a pass carried it.
function sent(check, what) {
  return waitFor(async () => (await syncBodies()).some((b) => b.changes.some(check)), what);
}
// A save on B: its pass starts three seconds later, with the view the test
// opens meanwhile still on the screen.
async function passSoon(b) {
  await goTo(b, 'google');
  await click(b, '[data-on="g-keep"]');
}
// Both computers after the passes: B sends, A takes; answers both documents.
async function bothAfterPasses(a, b, check, what) {
  await syncNowOn(b);
  const onB = await waitForData(b, check, `${what} on B`);
  await syncNowOn(a);
  const onA = await waitForData(a, check, `${what} on A`);
  return [onA, onB];
}

// A signed in with its data, B signed in to the same account and holding
// A's data; then `body(a, b)`.
async function twoComputers(email, body) {
  await withDoc(docA, async (a) => {
    await registerByCode(a, email);
    await waitForToast(a, 'Deine Daten wurden in dein Konto übernommen');
    await waitForData(a, (d) => d.sync && d.sync.userEmail === email && d.sync.lastAt, 'A synchronised');
    await withDocFiles(knownTo(fixtureDoc(), email), { ['backups/' + BACKUP]: backup }, async (b) => {
      await waitForData(b, (d) => d.snippets.some((s) => s.id === 's-weg') && d.settings.ctxMenus, 'B took A\'s data');
      await body(a, b);
    });
    await signOut(a);
  });
}

test('a pass lands while the shortcut dialog is open: Esc shows the list as the pass left it', { timeout: TEST_MS * 3 }, () => twoComputers('ansicht-esc@rechner.de', async (a, b) => {
  // The shortcut dialog is open on B when the new target language comes; Esc shows it.
  await goTo(a, 'google');
  await click(a, '[data-rowedit="tr"] .hk-res');
  await choose(a, '#hk-to', 'es');
  await click(a, '#hk-save');
  await waitForToast(a, 'Shortcut gespeichert');
  await syncNowOn(a);
  await sent((c) => c.id === 'tr' && c.body.params.to === 'es', 'A sent the translation');
  await passSoon(b);
  await click(b, '[data-rowedit="tr"] .hk-res');
  await waitForData(b, (d) => hk(d, 'tr').params.to === 'es', 'B merged the translation with the dialog open');
  assert.match(await text(b, '[data-rowedit="tr"]'), /Deutsch → Englisch/, 'the list waits behind the dialog');
  await press(b, Key.ESCAPE);
  await waitFor(async () => /Deutsch → Spanisch/.test(await text(b, '[data-rowedit="tr"]')), 'the row redrawn as the dialog closed');
  await paintedShot(b, 'views-after-esc.png');
  for (const d of await bothAfterPasses(a, b, (x) => hk(x, 'tr').params.to === 'es', 'the translation')) {
    assert.deepEqual(hk(d, 'tr').params, { from: 'de', to: 'es' });
  }
}));

test('a pass deletes the snippet whose form holds typed input: the form stays, says so, and saving keeps it as a new snippet', { timeout: TEST_MS * 3 }, () => twoComputers('ansicht-weg@rechner.de', async (a, b) => {
  // A deletes "weg" while B types in its editor and switches its mode.
  await goTo(a, 'text');
  await click(a, '.sn-row[data-sel="s-weg"]');
  await click(a, '#del');
  await waitForToast(a, 'GelöschtRückgängig');
  await syncNowOn(a);
  await sent((c) => c.id === 's-weg' && c.deleted, 'A sent the deletion');
  await recordToasts(b);
  await passSoon(b);
  await goTo(b, 'text');
  await click(b, '.sn-row[data-sel="s-weg"]');
  await typeInto(b, '#e-text', 'getippt');
  await click(b, '#e-mode');
  await waitForData(b, (d) => d.snippets.find((s) => s.id === 's-weg').deletedAt, 'B merged the deletion');
  await waitForToastSeen(b, 'Der Baustein „weg“ wurde inzwischen anderswo gelöscht. „Speichern“ legt ihn mit deinen Änderungen neu an.');
  assert.deepEqual(await b.driver.executeScript('return [document.getElementById("e-trig").value, document.getElementById("e-text").value]'),
    ['weg', 'getippt'], 'the form keeps what was typed');
  await paintedShot(b, 'views-snippet-gone.png');
  await click(b, '#save');
  await waitForToast(b, 'Gespeichert' + ANEW);
  const weg = (x) => live(x.snippets).find((s) => s.trigger === 'weg');
  for (const d of await bothAfterPasses(a, b, (x) => weg(x), 'the snippet kept anew')) {
    assert.deepEqual([weg(d).text, weg(d).mode], ['getippt', 'confirm']);
    assert.notEqual(weg(d).id, 's-weg');
  }
}));

test('a pass adds a shortcut while the add list of a menu has the focus: the entry the user chose is added', { timeout: TEST_MS * 3 }, () => twoComputers('ansicht-menue@rechner.de', async (a, b) => {
  // A adds a shortcut that comes before the date entries while B's add list has the focus.
  await goTo(a, 'google');
  await click(a, '#hk-add');
  await choose(a, '#hk-action', 'youtube');
  await captureInto(a, '#hk-keys', Key.CONTROL, Key.ALT, 'y');
  await click(a, '#hk-save');
  await waitForToast(a, 'Shortcut gespeichert');
  await syncNowOn(a);
  await sent((c) => c.body && c.body.action === 'youtube', 'A sent the new shortcut');
  await passSoon(b);
  await goTo(b, 'ctx');
  await focusOn(b, '[data-cm-add="m1"]');
  await waitForData(b, (d) => d.hotkeys.some((h) => h.action === 'youtube'), 'B merged the shortcut');
  await chooseByText(b, '[data-cm-add="m1"]', 'Datum: fest (dat)');
  await waitForData(b, (d) => menu(d).items.length > 0, 'the entry added');
  for (const d of await bothAfterPasses(a, b, (x) => menu(x).items.length > 0, 'the menu entry')) {
    assert.deepEqual(menu(d).items.map((it) => [it.kind, it.src, it.ref]), [['ref', 'date', 'd-fest']]);
  }
}));

test('a pass changes the document under the open import comparison: it is compared again, and "Übernehmen" applies what it then shows', { timeout: TEST_MS * 3 }, () => twoComputers('ansicht-import@rechner.de', async (a, b) => {
  // A deletes "adr" and makes "neu" while B compares a backup with "Alle übernehmen" chosen.
  await goTo(a, 'text');
  await click(a, '.sn-row[data-sel="s-adr"]');
  await click(a, '#del');
  await waitForToast(a, 'GelöschtRückgängig');
  await click(a, '#new');
  await typeInto(a, '#e-trig', 'neu');
  await typeInto(a, '#e-text', 'von A');
  await click(a, '#save');
  await waitForToast(a, 'Gespeichert');
  await syncNowOn(a);
  await sent((c) => c.body && c.body.trigger === 'neu', 'A sent its "neu"');
  await recordToasts(b);
  await passSoon(b);
  await goTo(b, 'set');
  await click(b, `[data-bk-name="${BACKUP}"]`);
  await waitFor(() => shown(b, '#xov'), 'the import dialog');
  await click(b, '[data-xbulk="all"]');
  assert.match(await text(b, '#x-body'), /adr – Datei-Straße 9 Unterschiedlich.*neu – aus der Datei Neu/s, 'the comparison before the pass');
  await waitForData(b, (d) => d.snippets.find((s) => s.id === 's-adr').deletedAt, 'B merged A\'s changes with the dialog open');
  await waitForToastSeen(b, 'Inzwischen kamen Änderungen von einem anderen PC: Der Vergleich ist neu berechnet. Bitte prüfe die Auswahl.');
  assert.match(await text(b, '#x-body'), /adr – Datei-Straße 9 Neu.*neu – aus der Datei Shortcut vergeben/s, 'the comparison of now');
  await paintedShot(b, 'views-import-compared-again.png');
  await click(b, '#x-go');
  await waitForToastSeen(b, 'Importiert: 1 neu, 0 ersetzt, 1 übersprungen');
  const adr = (x) => live(x.snippets).find((s) => s.trigger === 'adr');
  for (const d of await bothAfterPasses(a, b, (x) => adr(x), 'the imported "adr"')) {
    assert.equal(adr(d).text, 'Datei-Straße 9');
    assert.deepEqual(live(d.snippets).filter((s) => s.trigger.startsWith('neu')).map((s) => [s.trigger, s.text]), [['neu', 'von A']]);
  }
}));
