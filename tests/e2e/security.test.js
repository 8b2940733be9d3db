// The card "Sicherheit" in the real program: the security modes and the
// remembered key, changing and resetting the master password, with real
// master-password metadata made by the command host.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  Key, TEST_MS, T0, fixtureDoc, readData, waitFor, waitForData, withDoc, click, goTo, press, typeInto, waitForToast, text, shot,
  shown, dataFolder, startKeyring, startBareBus, cmdhost, filesUnder,
} = require('./kit');
const { invoke } = require('./harness');

const SECRET = 'Kontonummer DE1234';
const PASSWORD = 'geheim1';

// A master password and one snippet sealed under it, as the backend makes them.
function sealed() {
  const [setup, enc] = cmdhost([['crypto_setup', { password: PASSWORD, remember: false }], ['crypto_encrypt', { text: SECRET }]]);
  const doc = fixtureDoc({
    settings: { crypto: setup.crypto },
    snippets: [{ id: 's1', trigger: 'konto', text: '', encrypted: true, enc, mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null }],
  });
  return { doc, recovery: setup.recovery, enc };
}
const keyFile = (app) => app.env.VELQUOR_KEY_FILE;
const status = (app) => text(app, '#sec-status');
const question = (app) => shown(app, '#xov #cr-pw');

async function openCard(app) {
  await goTo(app, 'set');
  await waitFor(() => shown(app, '#card-security'), 'card "Sicherheit"');
}
async function answer(app, fields) {
  await waitFor(() => question(app), 'a master-password question');
  for (const [id, value] of Object.entries(fields)) await typeInto(app, `#${id}`, value);
  await press(app, Key.ENTER);
}

test('modes: "always" forgets the remembered key, back to "remember" asks and remembers it again', { timeout: TEST_MS }, async () => {
  const stopKeyring = await startKeyring();
  const { doc } = sealed();
  try {
    await withDoc(doc, async (app) => {
      await openCard(app);
      await waitFor(async () => (await status(app)) === 'Master-Passwort eingerichtet. Auf diesem PC: gesperrt.', 'locked at start');

      await click(app, 'input[name="sec-mode"][value="always"]');
      await waitForToast(app, 'Das Master-Passwort wird bei jedem Einfügen abgefragt');
      await waitForData(app, (d) => d.settings.security && d.settings.security.mode === 'always', 'mode stored');
      assert.deepEqual(readData(app).settings.security, { mode: 'always', minutes: 0 });

      await click(app, 'input[name="sec-mode"][value="remember"]');
      assert.equal(await text(app, '#x-h'), 'Verschlüsselte Texte entsperren');
      await answer(app, { 'cr-pw': 'falsch12' });
      await waitForToast(app, 'Falsches Master-Passwort');
      assert.equal(await question(app), true, 'asked again');
      await answer(app, { 'cr-pw': PASSWORD });
      await waitForToast(app, 'Dein Windows-Konto genügt auf diesem PC');
      assert.ok(fs.existsSync(keyFile(app)), 'key.bin written');
      await waitFor(async () => (await status(app)).endsWith('entsperrt.'), 'unlocked');
      assert.deepEqual((await waitForData(app, (d) => d.settings.security.mode === 'remember', 'mode back')).settings.security,
        { mode: 'remember', minutes: 0 });
      shot('security-card.png');

      await click(app, 'input[name="sec-mode"][value="always"]');
      await waitForToast(app, 'Das Master-Passwort wird bei jedem Einfügen abgefragt');
      assert.equal(fs.existsSync(keyFile(app)), false, 'switching to "always" deletes key.bin at once');

      await click(app, 'input[name="sec-mode"][value="session"]');
      await waitFor(() => shown(app, '#sec-min'), '"Wieder sperren nach" under the session mode');
      await click(app, '#sec-min option[value="30"]');
      await waitForData(app, (d) => d.settings.security.minutes === 30, 'minutes stored');
      assert.deepEqual(readData(app).settings.security, { mode: 'session', minutes: 30 });

      await click(app, 'input[name="sec-mode"][value="remember"]');
      await answer(app, { 'cr-pw': PASSWORD });
      await waitFor(() => fs.existsSync(keyFile(app)), 'key.bin again');
      await click(app, '[data-sec="forget"]');
      await waitForToast(app, 'Auf diesem PC ist nichts mehr gemerkt. Beim nächsten Gebrauch wird nach dem Master-Passwort gefragt.');
      assert.equal(fs.existsSync(keyFile(app)), false);
      await waitFor(async () => (await status(app)).endsWith('gesperrt.'), 'locked after forgetting');
    });
  } finally {
    stopKeyring();
  }
});

test('without a Secret Service a switch to "remember" fails, and the key is locked again as "session" had it', { timeout: TEST_MS }, async () => {
  const bus = await startBareBus();
  try {
    const { doc } = sealed();
    let why = '';
    try {
      cmdhost([['crypto_unlock', { crypto: doc.settings.crypto, password: PASSWORD, remember: false }], ['crypto_remember', {}]], bus.env);
    } catch (e) {
      why = e.message;
    }
    assert.notEqual(why, '', 'the backend cannot remember the key here');
    await withDoc({ ...doc, settings: { ...doc.settings, security: { mode: 'session', minutes: 0 } } }, async (app) => {
      const before = readData(app);
      await openCard(app);
      await waitFor(async () => (await status(app)).endsWith('gesperrt.'), 'locked at start');
      await click(app, 'input[name="sec-mode"][value="remember"]');
      await answer(app, { 'cr-pw': PASSWORD });
      await waitForToast(app, why);
      assert.equal((await invoke(app, 'crypto_status', {})).ok.unlocked, false, 'the key is closed again');
      await waitFor(async () => (await status(app)) === 'Master-Passwort eingerichtet. Auf diesem PC: gesperrt.', 'the card says so');
      assert.equal(await app.driver.executeScript('return document.querySelector("input[name=sec-mode]:checked").value'), 'session');
      assert.deepEqual(readData(app), before, 'nothing stored');
      assert.equal(fs.existsSync(keyFile(app)), false);
    }, bus.env);
  } finally {
    bus.stop();
  }
});

test('change and reset the master password: refusals in the dialog, the sealed text stays valid; "always" closes an open key', { timeout: TEST_MS }, async () => {
  const { doc, recovery, enc } = sealed();
  let meta = null;
  await withDoc({ ...doc, settings: { ...doc.settings, security: { mode: 'session', minutes: 0 } } }, async (app) => {
    const first = doc.settings.crypto;
    await openCard(app);
    await click(app, '[data-sec="change"]');
    await waitFor(() => question(app), 'change question');
    assert.equal(await text(app, '#x-h'), 'Master-Passwort ändern');
    assert.equal(await app.driver.executeScript('return document.activeElement.id'), 'cr-old');
    await answer(app, { 'cr-old': PASSWORD, 'cr-pw': 'kurz5', 'cr-pw2': 'kurz5' });
    assert.equal(await text(app, '#cr-err'), 'Das Master-Passwort braucht mindestens 6 Zeichen. Länger ist sicherer.');
    await typeInto(app, '#cr-pw', 'neues12');
    await typeInto(app, '#cr-pw2', 'neues13');
    await click(app, '#x-go');
    assert.equal(await text(app, '#cr-err'), 'Die beiden Eingaben sind nicht gleich.');
    await typeInto(app, '#cr-old', 'falsch1');
    await typeInto(app, '#cr-pw2', 'neues12');
    await click(app, '#x-go');
    await waitForToast(app, 'Falsches Master-Passwort');
    assert.deepEqual(readData(app).settings.crypto, first, 'nothing changed');

    await click(app, '[data-sec="change"]');
    await answer(app, { 'cr-old': PASSWORD, 'cr-pw': 'neues12', 'cr-pw2': 'neues12' });
    await waitForToast(app, 'Master-Passwort geändert');
    const changed = (await waitForData(app, (d) => d.settings.crypto.wrapPw !== first.wrapPw, 'new metadata')).settings.crypto;
    assert.deepEqual([changed.saltRec, changed.wrapRec], [first.saltRec, first.wrapRec], 'the recovery key stays valid');

    await click(app, '[data-sec="recover"]');
    await waitFor(() => question(app), 'reset question');
    assert.equal(await app.driver.executeScript('return document.activeElement.id'), 'cr-rec');
    await answer(app, { 'cr-rec': '   ', 'cr-pw': 'anders12', 'cr-pw2': 'anders12' });
    assert.equal(await text(app, '#cr-err'), 'Bitte den Wiederherstellungsschlüssel eingeben.');
    await typeInto(app, '#cr-rec', recovery.replace(/-/g, '').toLowerCase());
    await click(app, '#x-go');
    await waitForToast(app, 'Master-Passwort zurückgesetzt');
    meta = (await waitForData(app, (d) => d.settings.crypto.wrapPw !== changed.wrapPw, 'reset metadata')).settings.crypto;
    await waitFor(async () => (await status(app)).endsWith('gesperrt.'), 'locked again outside "remember"');
    assert.equal(fs.existsSync(keyFile(app)), false, 'nothing remembered in session mode');
    for (const f of filesUnder(dataFolder(app))) assert.equal(f.bytes.includes(SECRET), false, f.path);

    // One use opens the key for the session; switching to "always" closes it at once.
    await goTo(app, 'text');
    await click(app, '.sn-row[data-sel="s1"]');
    await click(app, '#e-reveal');
    await answer(app, { 'cr-pw': 'anders12' });
    await waitFor(async () => (await app.driver.executeScript('return document.getElementById("e-text").value')) === SECRET, 'revealed');
    await click(app, '#cancel');
    await openCard(app);
    await waitFor(async () => (await status(app)).endsWith('entsperrt.'), 'open for the session');
    await click(app, 'input[name="sec-mode"][value="always"]');
    await waitForToast(app, 'Das Master-Passwort wird bei jedem Einfügen abgefragt');
    await waitFor(async () => (await status(app)).endsWith('gesperrt.'), 'locked by the switch');
    assert.equal((await invoke(app, 'crypto_status', {})).ok.unlocked, false, 'the backend holds no key');
  });
  const [, opened] = cmdhost([['crypto_unlock', { crypto: meta, password: 'anders12', remember: false }], ['crypto_decrypt', { enc }]]);
  assert.equal(opened, SECRET, 'the new password opens the old sealed text');
});

test('without a master password the card says so and its buttons are disabled', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc(), async (app) => {
    await openCard(app);
    assert.equal(await status(app), 'Es ist noch kein Master-Passwort eingerichtet. Du legst es fest, sobald du den ersten Baustein verschlüsselst.');
    const disabled = await app.driver.executeScript('return [...document.querySelectorAll("[data-sec]")].map(b => b.disabled)');
    assert.deepEqual(disabled, [true, true, true]);
    assert.equal(await shown(app, '#sec-min'), false);
  });
});
