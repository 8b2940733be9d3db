// Sealed snippets in an export of another computer with its own master
// password, imported in the real program: taken only sealed anew under this
// computer's key, never under the file's.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {
  Key, TEST_MS, fixtureDoc, snippet, readData, readEngine, waitFor, withDoc, click, goTo, press, typeInto, waitForToast, text,
  shown, dataFolder, paintedShot, startKeyring, ownKey, openWith, writeExport, importFile, filesUnder,
} = require('./kit');

const PW_A = 'pwA-geheim';
const PW_C = 'pwC-geheim';
const KEPT = 'Das Master-Passwort dieses PCs bleibt: das aus der Datei wurde nicht übernommen.';

let stopKeyring = null;
test.before(async () => { stopKeyring = await startKeyring(); });
test.after(() => { if (stopKeyring) stopKeyring(); });

const question = (app) => shown(app, '#xov #cr-pw');
const sealedSnip = (id, trigger, key) => snippet({ id, trigger, text: '', encrypted: true, enc: key.enc });
const dataText = (app) => fs.readFileSync(path.join(dataFolder(app), 'data.json'), 'utf8');

// A's export: its sealed "pina", a plain snippet and its settings with its key.
const exportOfA = (dir, keyA) => writeExport(path.join(dir, 'von-a.velquor'), {
  snippets: [sealedSnip('a-pin', 'pina', keyA), snippet({ id: 'a-gruss', trigger: 'gruss', text: 'Hallo von A' })], settings: { theme: 'light', crypto: keyA.meta },
});

async function answer(app, fields) {
  await waitFor(() => question(app), 'the master-password question');
  for (const [id, v] of Object.entries(fields)) await typeInto(app, `#${id}`, v);
  await press(app, Key.ENTER);
}

// "Anzeigen / ändern" in the editor, answering C's password when asked.
async function reveal(app, id) {
  await goTo(app, 'text');
  await click(app, `.sn-row[data-sel="${id}"]`);
  await click(app, '#e-reveal');
  const open = () => app.driver.executeScript('const e = document.getElementById("e-text"); return !!e && !e.disabled');
  const what = await waitFor(async () => ((await question(app)) ? 'asked' : (await open()) ? 'open' : null), 'a question or the text');
  if (what === 'asked') {
    await typeInto(app, '#cr-pw', PW_C);
    await press(app, Key.ENTER);
    await waitFor(open, 'the revealed text');
  }
  return app.driver.executeScript('return document.getElementById("e-text").value');
}

test('sealed snippets of another master password: a wrong file password changes nothing, a cancel leaves them out, the right one seals them anew under this PC\'s key', { timeout: TEST_MS * 2 }, async () => {
  const keyA = ownKey(PW_A, 'PIN von A');
  const keyC = ownKey(PW_C, 'PIN von C');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velquor-sealed-'));
  const file = exportOfA(dir, keyA);
  // C asks at every use: both passwords are asked.
  const docC = fixtureDoc({ snippets: [sealedSnip('c-pin', 'pinc', keyC)], settings: { crypto: keyC.meta, security: { mode: 'always', minutes: 0 } } });
  try {
    await withDoc(docC, async (c) => {
      const before = dataText(c);
      await importFile(c, file);
      assert.match(await text(c, '#x-body'), /pina – \(verschlüsselt\) Neu/);
      assert.doesNotMatch(await text(c, '#x-body'), /Einstellungen/, 'the file\'s key is no choice');
      await click(c, '#x-go');

      // The question names both passwords; a wrong file password is named and changes nothing.
      await waitFor(() => question(c), 'the question');
      assert.equal(await text(c, '#x-h'), 'Master-Passwort der Datei');
      const labels = await c.driver.executeScript(`return [...document.querySelectorAll('#x-body input')]
        .map(i => [i.id, document.querySelector('label[for="' + i.id + '"]').textContent, i.type])`);
      assert.deepEqual(labels, [['cr-old', 'Master-Passwort dieses PCs', 'password'], ['cr-pw', 'Master-Passwort der Datei', 'password']]);
      await paintedShot(c, 'import-sealed-question.png');
      await answer(c, { 'cr-old': PW_C, 'cr-pw': 'falsch-123' });
      await waitForToast(c, 'Das Master-Passwort der Datei stimmt nicht.');
      await waitFor(() => question(c), 'asked again');
      assert.equal(dataText(c), before, 'data.json as it was');

      // Cancelled: the plain snippet comes, the sealed one does not, and the notice says so.
      await click(c, '#x-cancel');
      await waitForToast(c, `Importiert: 1 neu, 0 ersetzt, 0 übersprungen. ${KEPT} Nicht übernommen (ohne das Master-Passwort der Datei nicht zu öffnen): pina.`);
      let d = await waitFor(() => { const x = readData(c); return x.snippets.some((s) => s.trigger === 'gruss') ? x : null; }, 'the import stored');
      assert.deepEqual(d.snippets.filter((s) => s.enc).map((s) => s.trigger), ['pinc'], 'no sealed record taken');

      // The right passwords: "pina" comes sealed under C's key.
      await importFile(c, file);
      await click(c, '#x-go');
      await answer(c, { 'cr-old': PW_C, 'cr-pw': PW_A });
      await waitForToast(c, `Importiert: 1 neu, 0 ersetzt, 0 übersprungen. ${KEPT}`);
      d = await waitFor(() => { const x = readData(c); return x.snippets.some((s) => s.trigger === 'pina') ? x : null; }, 'pina stored');
      assert.deepEqual(d.settings.crypto, keyC.meta, 'C keeps its metadata');
      for (const s of d.snippets.filter((x) => x.enc)) assert.notEqual(openWith(keyC.meta, PW_C, s.enc), 'Falsches Passwort oder beschädigte Daten', s.trigger);
      assert.equal(openWith(keyC.meta, PW_C, d.snippets.find((s) => s.trigger === 'pina').enc), 'PIN von A');
      for (const [what, content] of [['data.json', dataText(c)], ['engine.tsv', readEngine(c)]]) {
        assert.ok(!content.includes(keyA.meta.saltRec) && !content.includes(keyA.meta.salt), `${what}: nothing of A's key`);
      }
      for (const f of filesUnder(dataFolder(c))) {
        assert.equal(f.bytes.includes('PIN von A'), false, `no clear text in ${f.path}`);
      }

      // In the editor, C's password opens it.
      assert.equal(await reveal(c, d.snippets.find((s) => s.trigger === 'pina').id), 'PIN von A');
      await paintedShot(c, 'import-sealed-revealed.png');
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
