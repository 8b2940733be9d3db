// Encrypting snippets through the editor in the real program: the first
// master password with its recovery key, the sealed record on disk, the
// masked list, re-saving without revealing, revealing by security mode, the
// ask-always row, and a desktop without a Secret Service.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  Key, TEST_MS, T0, fixtureDoc, snippet, readData, readEngine, waitFor, waitForData, withDoc, click, goTo, press, typeInto,
  waitForToast, text, css, paintedShot, sendAction, shown, dataFolder, startKeyring, startBareBus, cmdhost, filesUnder, sleep,
} = require('./kit');

const SECRET = 'IBAN DE89 3704 0044 0532 0130 00';
const PASSWORD = 'geheim12';
const SHORT = 'Das Master-Passwort braucht mindestens 6 Zeichen. Länger ist sicherer.';
const DIFFER = 'Die beiden Eingaben sind nicht gleich.';
const SETUP_INTRO = 'Das Master-Passwort schützt deine verschlüsselten Texte (z. B. Passwörter). Es wird nie gespeichert und nirgends hin gesendet. Auf diesem PC bleibt VELQUOR danach entsperrt, solange du mit deinem Windows-Konto angemeldet bist (das lässt sich unter Einstellungen → Sicherheit ändern).';
const MASKED = '••••••• (verschlüsselt)';

// One keyring for the file, on the bus before any program asks it.
let stopKeyring = null;
test.before(async () => { stopKeyring = await startKeyring(); });
test.after(() => { if (stopKeyring) stopKeyring(); });

const row = (id) => `.sn-row[data-sel="${id}"]`;
const value = (app, sel) => app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.value : null', sel);
const prop = (app, sel, name) => app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e[arguments[1]] : null', sel, name);
const dialogOpen = (app) => shown(app, '#xov');
const question = (app) => shown(app, '#xov #cr-pw');
const snippetOf = (doc, id) => doc.snippets.find((s) => s.id === id);

// A master password and one snippet sealed under it, as the backend makes them.
function sealedDoc({ security, askAlways } = {}) {
  const [setup, enc] = cmdhost([['crypto_setup', { password: PASSWORD, remember: false }], ['crypto_encrypt', { text: SECRET }]]);
  const s = snippet({ id: 'bank', trigger: 'iban', encrypted: true, enc, ...(askAlways ? { askAlways: true } : {}) });
  return fixtureDoc({ snippets: [s], settings: { crypto: setup.crypto, ...(security ? { security } : {}) } });
}
// The plain text of a sealed value, opened by the command host.
function opened(meta, enc) {
  return cmdhost([['crypto_unlock', { crypto: meta, password: PASSWORD, remember: false }], ['crypto_decrypt', { enc }]])[1];
}
// No file under the folder holds the text.
function nowhere(dir, secret) {
  for (const f of filesUnder(dir)) assert.equal(f.bytes.includes(secret), false, `${secret} in ${f.path}`);
}
async function answer(app, fields) {
  await waitFor(() => question(app), 'a master-password question');
  for (const [id, v] of Object.entries(fields)) {
    if (v) {
      await typeInto(app, `#${id}`, v);
    } else {
      // Clearing takes the focus away; Enter must land in the field.
      await (await css(app, `#${id}`)).clear();
      await click(app, `#${id}`);
    }
  }
  await press(app, Key.ENTER);
}
async function openRow(app, id) {
  await click(app, row(id));
  await waitFor(() => shown(app, '#e-trig'), 'the editor');
}
// "Anzeigen / ändern": answers whether the password was asked.
async function reveal(app) {
  await click(app, '#e-reveal');
  const what = await waitFor(async () => ((await question(app)) ? 'asked'
    : (await prop(app, '#e-text', 'disabled')) === false ? 'open' : null), 'a question or the revealed text');
  if (what === 'asked') await answer(app, { 'cr-pw': PASSWORD });
  await waitFor(async () => (await value(app, '#e-text')) === SECRET, 'the revealed text');
  return what === 'asked';
}

test('encrypting through the switch: the first master password, the recovery key, sealed on disk, masked in the list', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc(), async (app) => {
    await goTo(app, 'text');
    await click(app, '#new');
    await typeInto(app, '#e-trig', 'iban');
    await typeInto(app, '#e-text', SECRET);
    assert.equal(await shown(app, '#e-askrow'), false, 'the ask row waits for the switch');
    await click(app, '#e-enc');
    assert.equal(await shown(app, '#e-askrow'), true);
    await click(app, '#save');

    await waitFor(() => question(app), 'the setup question');
    assert.equal(await text(app, '#x-h'), 'Master-Passwort festlegen');
    assert.equal(await text(app, '#x-go'), 'Einrichten');
    assert.equal(await shown(app, '#x-cancel'), true);
    assert.equal(await text(app, '#x-body .x-intro'), SETUP_INTRO);
    const fields = await app.driver.executeScript(`return [...document.querySelectorAll('#x-body input')]
      .map(i => [i.id, document.querySelector('label[for="' + i.id + '"]').textContent, i.type, i.autocomplete])`);
    assert.deepEqual(fields, [['cr-pw', 'Master-Passwort', 'password', 'off'], ['cr-pw2', 'Wiederholen', 'password', 'off']]);
    assert.equal(await app.driver.executeScript('return document.activeElement.id'), 'cr-pw');

    const refusals = [['kurz5', 'kurz5', SHORT], [PASSWORD, PASSWORD + 'x', DIFFER], ['', '', SHORT]];
    for (const [pw, pw2, error] of refusals) {
      await answer(app, { 'cr-pw': pw, 'cr-pw2': pw2 });
      assert.equal(await text(app, '#cr-err'), error, `${pw} / ${pw2}`);
      assert.equal(await question(app), true, 'the question stays open');
    }
    assert.equal(readData(app).settings.crypto, undefined, 'nothing set up yet');
    await paintedShot(app, 'encryption-setup.png');

    await answer(app, { 'cr-pw': PASSWORD, 'cr-pw2': PASSWORD });
    await waitFor(async () => (await text(app, '#x-h')) === 'Wiederherstellungsschlüssel', 'the recovery key');
    const key = await text(app, '#cr-key');
    assert.match(key, /^[A-Z2-7]{4}(-[A-Z2-7]{4}){7}$/);
    assert.equal(await text(app, '#x-go'), 'Fertig');
    assert.equal(await shown(app, '#x-cancel'), false, 'no way to cancel');
    assert.equal(await prop(app, '#x-go', 'disabled'), true);
    assert.equal(await text(app, '#x-body label.x-check'), 'Ich habe den Wiederherstellungsschlüssel sicher gespeichert.');
    const meta = (await waitForData(app, (d) => d.settings.crypto, 'the metadata stored before the key is shown')).settings.crypto;

    const escapes = [['Esc', () => press(app, Key.ESCAPE)],
      ['the backdrop', () => app.driver.actions().move({ x: 5, y: 5 }).click().perform()],
      ['"Fertig" before the tick', () => click(app, '#x-go')]];
    for (const [how, act] of escapes) {
      await act();
      assert.equal(await text(app, '#x-h'), 'Wiederherstellungsschlüssel', how);
      assert.equal(await dialogOpen(app), true, how);
    }
    await click(app, '#cr-saved');
    assert.equal(await prop(app, '#x-go', 'disabled'), false);
    await click(app, '#x-go');
    await waitForToast(app, 'Gespeichert');
    assert.equal(await dialogOpen(app), false);

    const doc = await waitForData(app, (d) => d.snippets.some((s) => s.trigger === 'iban' && s.encrypted), 'the sealed snippet');
    const s = doc.snippets.find((x) => x.trigger === 'iban');
    assert.equal(s.text, '');
    assert.equal(s.encrypted, true);
    assert.equal(s.askAlways, undefined);
    assert.deepEqual(Object.keys(s.enc).sort(), ['c', 'n']);
    assert.equal(opened(meta, s.enc), SECRET, 'sealed under the new master password');
    await waitFor(() => readEngine(app).includes(`iban\tinstant\t@enc:${s.enc.n}:${s.enc.c}\n`), 'the sealed text in engine.tsv');
    assert.ok(readEngine(app).includes(`@crypto\t${meta.iter}\t${meta.salt}\t${meta.wrapPw.n}\t${meta.wrapPw.c}\n`), 'the @crypto line');
    assert.ok(fs.existsSync(app.env.VELQUOR_KEY_FILE), 'the default mode remembers the key');
    for (const secret of [SECRET, key, key.replace(/-/g, ''), PASSWORD]) {
      nowhere(dataFolder(app), secret);
      nowhere(app.home, secret);
    }

    assert.equal(await text(app, `${row(s.id)} .sn-text`), MASKED);
    await paintedShot(app, 'encryption-masked-list.png');
    await openRow(app, s.id);
    assert.equal(await prop(app, '#e-text', 'disabled'), true);
    assert.equal(await prop(app, '#e-text', 'placeholder'), '••••••• verschlüsselt');
    assert.equal((await text(app, '#e-reveal')).trim(), 'Anzeigen / ändern');
    assert.equal(await reveal(app), false, 'unlocked on this PC: no question');

    const changed = SECRET.replace('DE89', 'AT61');
    await typeInto(app, '#e-text', changed);
    await click(app, '#save');
    await waitForToast(app, 'Gespeichert');
    const again = snippetOf(await waitForData(app, (d) => snippetOf(d, s.id).enc.c !== s.enc.c, 'sealed anew'), s.id);
    assert.equal(again.text, '');
    assert.equal(opened(meta, again.enc), changed, 'a revealed text is sealed anew on saving');
    for (const secret of [SECRET, changed]) nowhere(app.home, secret);
  });
});

test('a marked text taken as a new snippet and encrypted at once is never written in the clear, nor lost to the next "add"', { timeout: TEST_MS }, async () => {
  const NEXT = 'der nächste markierte Text';
  await withDoc(fixtureDoc(), async (app) => {
    fs.writeFileSync(path.join(dataFolder(app), 'pending-text.txt'), SECRET);
    await sendAction(app, 'add');
    await waitFor(async () => (await value(app, '#e-text')) === SECRET, 'a draft with the marked text');
    await typeInto(app, '#e-trig', 'iban');
    await click(app, '#e-enc');
    await click(app, '#save');
    await answer(app, { 'cr-pw': PASSWORD, 'cr-pw2': PASSWORD });
    await waitFor(async () => (await text(app, '#x-h')) === 'Wiederherstellungsschlüssel', 'the recovery key');
    await waitForData(app, (d) => d.settings.crypto, 'the metadata stored');
    nowhere(dataFolder(app), SECRET);

    // The engine hands over the next text while the key is on screen: it
    // waits until the snippet being encrypted is stored.
    fs.writeFileSync(path.join(dataFolder(app), 'pending-text.txt'), NEXT);
    await sendAction(app, 'add');
    await waitFor(() => !fs.existsSync(path.join(dataFolder(app), 'pending-text.txt')), 'the action taken');
    await sleep(300);
    assert.equal(await text(app, '#x-h'), 'Wiederherstellungsschlüssel', 'the key stays on screen');
    assert.equal(await prop(app, '#e-trig', 'value'), 'iban', 'the editor still holds the snippet being encrypted');

    await click(app, '#cr-saved');
    await click(app, '#x-go');
    await waitForToast(app, 'Gespeichert');
    const s = (await waitForData(app, (d) => d.snippets.some((x) => x.encrypted), 'sealed')).snippets.find((x) => x.encrypted);
    assert.deepEqual([s.trigger, s.text, s.draft], ['iban', '', undefined]);
    assert.equal(opened(readData(app).settings.crypto, s.enc), SECRET);
    nowhere(app.home, SECRET);
    await waitFor(async () => (await value(app, '#e-text')) === NEXT, 'then a new snippet with the next text');
    assert.notEqual(await value(app, '#e-trig'), 'iban');
  });
});

test('a sealed snippet never revealed keeps its sealed value through every other change, asking nothing', { timeout: TEST_MS }, async () => {
  const doc = sealedDoc();
  const enc = doc.snippets[0].enc;
  await withDoc(doc, async (app) => {
    await goTo(app, 'text');
    const edits = [
      ['the trigger', async () => typeInto(app, '#e-trig', 'konto'), (s) => s.trigger === 'konto'],
      ['the mode', async () => click(app, '#e-mode'), (s) => s.mode === 'confirm'],
      ['ask always', async () => click(app, '#e-ask'), (s) => s.askAlways === true],
      ['the trigger again', async () => typeInto(app, '#e-trig', 'iban2'), (s) => s.trigger === 'iban2'],
    ];
    for (const [what, edit, done] of edits) {
      await openRow(app, 'bank');
      await edit();
      await click(app, '#save');
      await waitForToast(app, 'Gespeichert');
      const s = snippetOf(await waitForData(app, (d) => done(snippetOf(d, 'bank')), what), 'bank');
      assert.equal(await dialogOpen(app), false, `${what}: no question`);
      assert.deepEqual(s.enc, enc, `${what}: the sealed value byte for byte`);
      assert.equal(s.text, '', what);
      assert.equal(s.encrypted, true, what);
    }
    assert.equal(await text(app, `${row('bank')} .sn-text`), MASKED);
  });
});

test('revealing asks by security mode: again after a re-lock, not while the key is open', { timeout: TEST_MS }, async () => {
  const cases = [
    { name: 'session', security: { mode: 'session', minutes: 0 }, asks: [true, false] },
    { name: 'session, ask always', security: { mode: 'session', minutes: 0 }, askAlways: true, asks: [true, true] },
    { name: 'always', security: { mode: 'always', minutes: 0 }, asks: [true, true], wrongFirst: true },
    { name: 'remember', security: undefined, asks: [true, false], remembers: true },
    { name: 'remember, ask always', security: undefined, askAlways: true, asks: [true, true], remembers: false },
  ];
  for (const c of cases) {
    await withDoc(sealedDoc(c), async (app) => {
      await goTo(app, 'text');
      await openRow(app, 'bank');
      if (c.wrongFirst) {
        await click(app, '#e-reveal');
        await answer(app, { 'cr-pw': 'falsch12' });
        await waitForToast(app, 'Falsches Master-Passwort');
        assert.equal(await question(app), true, `${c.name}: asked again`);
        await press(app, Key.ESCAPE);
        assert.equal(await prop(app, '#e-text', 'disabled'), true, `${c.name}: still locked after the cancel`);
      }
      const asked = [await reveal(app)];
      if ('remembers' in c) assert.equal(fs.existsSync(app.env.VELQUOR_KEY_FILE), c.remembers, `${c.name}: key.bin`);
      await click(app, '#cancel');
      await openRow(app, 'bank');
      assert.equal(await prop(app, '#e-text', 'disabled'), true, `${c.name}: locked again in a new editor`);
      asked.push(await reveal(app));
      assert.deepEqual(asked, c.asks, c.name);
      nowhere(app.home, SECRET);
    });
  }
});

test('the ask row: stored as askAlways and in engine.tsv; switching encryption off asks first, a cancel keeps it on', { timeout: TEST_MS }, async () => {
  const base = sealedDoc({ security: { mode: 'session', minutes: 0 } });
  const meta = base.settings.crypto;
  const plain = snippet({ id: 'pin', trigger: 'pin', text: 'Pin 4711' });
  await withDoc({ ...base, snippets: [plain] }, async (app) => {
    await goTo(app, 'text');
    await openRow(app, 'pin');
    const flips = [[true, true], [false, false], [true, true]];
    for (const [checked, rowShown] of flips) {
      await click(app, '#e-enc');
      assert.equal(await prop(app, '#e-enc', 'checked'), checked);
      assert.equal(await shown(app, '#e-askrow'), rowShown, `ask row with the switch ${checked ? 'on' : 'off'}`);
    }
    await click(app, '#e-ask');
    await click(app, '#save');
    await answer(app, { 'cr-pw': PASSWORD });
    await waitForToast(app, 'Gespeichert');
    let s = snippetOf(await waitForData(app, (d) => snippetOf(d, 'pin').encrypted, 'sealed'), 'pin');
    assert.deepEqual([s.text, s.askAlways], ['', true]);
    assert.equal(opened(meta, s.enc), 'Pin 4711');
    await waitFor(() => readEngine(app).includes(`pin\tinstant\t@enc:${s.enc.n}:${s.enc.c}:ask\n`), 'the ask mark in engine.tsv');

    await openRow(app, 'pin');
    assert.equal(await prop(app, '#e-ask', 'checked'), true);
    await click(app, '#e-enc');
    await waitFor(() => question(app), 'switching off asks for the text');
    await press(app, Key.ESCAPE);
    await waitFor(async () => !(await dialogOpen(app)), 'question closed');
    assert.equal(await prop(app, '#e-enc', 'checked'), true, 'the switch goes back on');
    assert.equal(await shown(app, '#e-askrow'), true);
    assert.equal(await prop(app, '#e-text', 'disabled'), true);
    assert.deepEqual(snippetOf(readData(app), 'pin').enc, s.enc, 'nothing stored');

    await click(app, '#e-enc');
    await answer(app, { 'cr-pw': PASSWORD });
    await waitFor(async () => (await value(app, '#e-text')) === 'Pin 4711', 'revealed');
    assert.equal(await prop(app, '#e-enc', 'checked'), false);
    assert.equal(await shown(app, '#e-askrow'), false);
    await click(app, '#save');
    await waitForToast(app, 'Gespeichert');
    s = snippetOf(await waitForData(app, (d) => !snippetOf(d, 'pin').encrypted, 'plain again'), 'pin');
    assert.equal(s.text, 'Pin 4711');
    assert.deepEqual(['encrypted', 'enc', 'askAlways'].filter((k) => k in s), []);
    await waitFor(() => readEngine(app).includes('pin\tinstant\tPin 4711\n'), 'plain in engine.tsv');
  });
});

test('without a Secret Service the first encryption fails with the backend\'s message and leaves the snippet plain', { timeout: TEST_MS }, async () => {
  const bus = await startBareBus();
  try {
    let message = '';
    try {
      cmdhost([['crypto_setup', { password: PASSWORD, remember: true }]], bus.env);
    } catch (e) {
      message = e.message;
    }
    assert.notEqual(message, '', 'the backend refuses to set up without a Secret Service');
    const plain = snippet({ id: 'pin', trigger: 'pin', text: 'Pin 4711' });
    await withDoc(fixtureDoc({ snippets: [plain] }), async (app) => {
      const before = readData(app);
      await goTo(app, 'text');
      await openRow(app, 'pin');
      await click(app, '#e-enc');
      await click(app, '#save');
      await answer(app, { 'cr-pw': PASSWORD, 'cr-pw2': PASSWORD });
      await waitForToast(app, 'Verschlüsseln fehlgeschlagen: ' + message);
      assert.equal(await dialogOpen(app), false, 'no recovery key');
      assert.deepEqual(readData(app), before, 'data.json unchanged');
      assert.equal(fs.existsSync(app.env.VELQUOR_KEY_FILE), false);
      assert.equal(await value(app, '#e-text'), 'Pin 4711', 'the form keeps its input');
      assert.equal(await prop(app, '#e-enc', 'checked'), true);
      assert.equal(await text(app, `${row('pin')} .sn-text`), 'Pin 4711');
    }, bus.env);
  } finally {
    bus.stop();
  }
});
