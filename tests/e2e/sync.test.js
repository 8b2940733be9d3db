// Account, synchronisation between two computers, Smart-Search, engine
// actions and the update notice, in the real program against the substitute
// service. The service's address is fixed by the test build, so every test
// that needs it lives in this one file and they run one after another.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const kit = require('./kit');
const { withApp } = require('./harness');
const { PASSWORD, registerByCode, syncFree, syncNowOn, signOut } = require('./sync-kit');

const {
  Key, TEST_MS, T0, fixtureDoc, hotkey, readData, waitFor, waitForData, withDoc, withDocs, click, goTo, press, typeInto,
  waitForToast, text, shown, shot, sendAction, service, syncBodies, dataFolder, recordToasts, waitForToastSeen,
} = kit;

const EMAIL = 'zwei@rechner.de';
let svc = null;
let stopKeyring = null;

before(async () => {
  stopKeyring = await kit.startKeyring();
  svc = await kit.startService();
});
after(() => {
  if (svc) svc.stop();
  if (stopKeyring) stopKeyring();
});

const footer = (app) => text(app, '#st-sync-t');
async function waitForFooter(app, check, what) {
  let last = '';
  try {
    await waitFor(async () => check(last = await footer(app)), what);
  } catch (e) {
    const line = await text(app, '#acc-line');
    const toastNow = (await text(app, "#toast")) + " | " + (await text(app, ".acc-err"));
    throw new Error(`${e.message} (footer "${last}", account line "${line}", notice "${toastNow}")`);
  }
}
const synced = (t) => /^Synchronisiert · \d\d:\d\d$/.test(t);
const requests = async (p) => (await service('/test/requests', {})).filter((r) => r.path === p).length;

// Signs in through the account page, unless the shared keyring already
// holds this account's session (the computers of a test share it).
async function signIn(app, password = PASSWORD) {
  await goTo(app, 'acc');
  await waitFor(async () => (await shown(app, '#acc-login')) || (await shown(app, '#acc-sync')), 'the account page');
  if (await shown(app, '#acc-sync')) return;
  await typeInto(app, '#acc-email', EMAIL);
  await typeInto(app, '#acc-pw', password);
  await click(app, '#acc-login');
}

// A computer that was signed in to the account before (its sync state says so).
function knownTo(doc) { return { ...doc, sync: { userEmail: EMAIL, lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] } }; }
const snip = (id, trigger, extra = {}) => ({ id, trigger, text: 'Text ' + id, mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null, ...extra });

test('register by code, sign out, sign in with a wrong and a right password', { timeout: TEST_MS * 2 }, async () => {
  await withDoc(fixtureDoc(), async (app) => {
    await goTo(app, 'acc');
    assert.equal(await footer(app), 'Lokal (ohne Konto)');
    shot('account-signed-out.png');
    await click(app, '#acc-to-register');
    await typeInto(app, '#acc-email', EMAIL);
    await click(app, '#acc-send');
    await waitFor(() => shown(app, '#acc-code'), 'the code step');
    await typeInto(app, '#acc-code', '000000');
    await click(app, '#acc-verify');
    await waitFor(async () => (await text(app, '.acc-err')) === 'Der Code ist falsch oder abgelaufen.', 'refused code');
    const { code } = await service('/test/link', { email: EMAIL });
    await typeInto(app, '#acc-code', code);
    await click(app, '#acc-verify');
    await waitFor(() => shown(app, '#acc-pw1'), 'the password step');
    await typeInto(app, '#acc-pw1', PASSWORD);
    await typeInto(app, '#acc-pw2', PASSWORD + 'x');
    await click(app, '#acc-setpw');
    assert.equal(await text(app, '.acc-err'), 'Die Passwörter stimmen nicht überein.');
    await typeInto(app, '#acc-pw1', PASSWORD);
    await typeInto(app, '#acc-pw2', PASSWORD);
    await click(app, '#acc-setpw');
    await waitForFooter(app, synced, 'first pass into the empty account');
    await waitFor(async () => (await text(app, '#acc-line') || '').startsWith('✓ Synchronisiert – zuletzt '), 'sync line');
    shot('account-signed-in.png');
    assert.equal(readData(app).sync.userEmail, EMAIL);

    await click(app, '#acc-logout');
    await waitForToast(app, 'Abgemeldet');
    assert.equal(await footer(app), 'Lokal (ohne Konto)');
    await waitForData(app, (d) => d.sync && d.sync.userEmail === EMAIL, 'sync state kept after sign-out');

    await typeInto(app, '#acc-email', EMAIL);
    await typeInto(app, '#acc-pw', 'falsch!!');
    await click(app, '#acc-login');
    await waitFor(async () => (await text(app, '.acc-err')) === 'E-Mail oder Passwort stimmen nicht.', 'service text for a wrong password');

    const logins = await requests('/v1/auth/login');
    await typeInto(app, '#acc-pw', PASSWORD);
    const button = await app.driver.findElement({ css: '#acc-login' });
    await app.driver.actions().doubleClick(button).perform();
    await waitForToast(app, 'Angemeldet');
    assert.equal(await requests('/v1/auth/login'), logins + 1, 'a double click sends one request');
    await waitForFooter(app, synced, 'signed in again, normal pass');
  });
});

test('two computers: an edit travels, the same trigger becomes T2 on one, local-only stays home', { timeout: TEST_MS * 3 }, async () => {
  const docA = knownTo(fixtureDoc({
    snippets: [snip('a-0001', 'T'), snip('a-0002', 'pw', { localOnly: true, text: 'nur hier' })],
    hotkeys: [hotkey({ id: 'hk-shared', module: 'text', action: 'clipboard', keys: '^!c' })],
  }));
  const docB = knownTo(fixtureDoc({ snippets: [snip('b-0001', 'T', { text: 'von B' })] }));
  await withDocs(docA, docB, async (a, b) => {
    await signIn(a);
    await waitForFooter(a, synced, 'A synchronised');
    await signIn(b);
    await waitForFooter(b, synced, 'B synchronised');
    // B lost the collision (greater id) and sends the rename back.
    const onB = await waitForData(b, (d) => d.snippets.some((s) => s.id === 'b-0001' && s.trigger === 'T2'), 'T2 on B');
    assert.equal(onB.snippets.find((s) => s.id === 'a-0001').trigger, 'T');
    assert.ok(onB.hotkeys.some((h) => h.id === 'hk-shared'), 'A\'s shortcut reached B');
    // The rename carries a time after that pass began: B's next pass sends it.
    await click(b, '#acc-sync');
    await waitFor(async () => (await syncBodies()).some((body) => body.changes.some((c) => c.id === 'b-0001' && c.body.trigger === 'T2')), 'the fix went to the account');
    await click(a, '#acc-sync');
    const onA = await waitForData(a, (d) => d.snippets.some((s) => s.id === 'b-0001' && s.trigger === 'T2'), 'T2 on A');
    assert.equal(onA.snippets.find((s) => s.id === 'a-0001').trigger, 'T');

    // An edit on A reaches B at B's next pass, without a restart.
    await goTo(a, 'keys');
    await click(a, '[data-on="hk-shared"]');
    await waitFor(async () => (await syncBodies()).some((body) => body.changes.some((c) => c.id === 'hk-shared' && c.body.enabled === false)), 'A pushed the edit');
    await goTo(b, 'acc');
    await click(b, '#acc-sync');
    await waitForData(b, (d) => d.hotkeys.some((h) => h.id === 'hk-shared' && h.enabled === false), 'the edit on B');
    await waitFor(async () => /^Aktualisiert: \d+ empfangen/.test(await kit.toastText(b)), 'the manual pass tells what it received');

    const all = JSON.stringify(await syncBodies());
    assert.ok(!all.includes('a-0002') && !all.includes('nur hier'), 'the local-only record never left its computer');
  });
});

test('250 pending rows go out as 100, 100 and 50', { timeout: TEST_MS * 2 }, async () => {
  // 246 records and the four stamped settings (theme, language, tooltips, pcs).
  const many = Array.from({ length: 246 }, (_, i) => snip('m-' + String(i).padStart(4, '0'), 'viele' + i));
  await withDoc(knownTo(fixtureDoc({ snippets: many })), async (app) => {
    const before = (await syncBodies()).length;
    await signIn(app);
    await waitForFooter(app, synced, 'pass done');
    const mine = (await syncBodies()).slice(before).filter((body) => body.changes.length);
    // After them, in the same pass, only what the merge of the account's
    // rows changed on its own (a renamed trigger).
    assert.deepEqual(mine.slice(0, 3).map((body) => body.changes.length), [100, 100, 50]);
    const original = new Map(many.map((s) => [s.id, s.trigger]));
    for (const c of mine.slice(3).flatMap((body) => body.changes)) {
      assert.notEqual(c.body.trigger, original.get(c.id), `no pending row goes twice (${c.id})`);
    }
  });
});

test('failures: the service down gives "Sync-Fehler", a refused session signs out', { timeout: TEST_MS * 2 }, async () => {
  await withDoc(knownTo(fixtureDoc()), async (app) => {
    await signIn(app);
    await waitForFooter(app, synced, 'signed in');
    await service('/test/answer-next', { path: '/v1/sync', status: 500, body: '{"error":"boom"}' });
    await click(app, '#acc-sync');
    await waitForFooter(app, (t) => t === 'Sync-Fehler', 'footer after a failure');
    await waitFor(async () => (await text(app, '#acc-line') || '').startsWith('Synchronisierung fehlgeschlagen: '), 'account line');
    shot('account-sync-error.png');

    await service('/test/revoke', {});
    const before = (await syncBodies()).length;
    await click(app, '#acc-sync');
    await waitForFooter(app, (t) => t === 'Lokal (ohne Konto)', 'signed out by 401');
    await waitFor(() => shown(app, '#acc-login'), 'the sign-in form');
    const after = (await syncBodies()).length;
    await kit.sleep(2000);
    assert.equal((await syncBodies()).length, after, 'no retry after a refused session');
    assert.equal(after, before + 1);
  });
});

test('started while the service is away: the status says so, and an edit goes out once it is back, without a focus change', { timeout: TEST_MS * 2 }, async () => {
  const OFFLINE = 'Offline · sendet später';
  let stored = null, account = null;
  // Synchronised once, so that the next start holds a session and a last sync time.
  await withDoc(knownTo(fixtureDoc({ hotkeys: [hotkey({ id: 'hk-off', module: 'text', action: 'clipboard', keys: '^!o' })] })), async (app) => {
    await signIn(app);
    await waitForFooter(app, synced, 'signed in');
    stored = await waitForData(app, (d) => d.sync && d.sync.lastAt, 'the sync state stored');
    account = fs.readFileSync(path.join(dataFolder(app), 'account.json'), 'utf8');
  });
  await service('/test/away', { on: true });
  try {
    await kit.withDocFiles(stored, { 'account.json': account }, async (app) => {
      await waitForFooter(app, (t) => t === OFFLINE, 'the footer while the service is away');
      await goTo(app, 'acc');
      await waitFor(async () => (await text(app, '#acc-line')) === 'Offline – Änderungen werden gesendet, sobald der Server wieder antwortet.', 'the account line while away');
      assert.match(await text(app, '.acc-card'), /Angemeldet \(Server gerade nicht erreichbar\)\./);
      await kit.paintedShot(app, 'sync-offline-account.png');

      const before = (await syncBodies()).length;
      await goTo(app, 'keys');
      await click(app, '[data-on="hk-off"]');
      await waitForData(app, (d) => d.hotkeys.some((h) => h.id === 'hk-off' && h.enabled === false), 'the edit stored');
      assert.equal(await footer(app), OFFLINE, 'an edit that waits unsent is not called synchronised');
      await kit.paintedShot(app, 'sync-offline-edit.png');

      // Back: from here on the test only watches; nothing touches the window.
      await service('/test/away', { on: false });
      const sent = (body) => body.changes.some((c) => c.id === 'hk-off' && c.body.enabled === false);
      await waitFor(async () => (await syncBodies()).slice(before).some(sent), 'the edit on the service', 45000);
      await waitForFooter(app, synced, 'synchronised once the service answers');
      await kit.paintedShot(app, 'sync-offline-back.png');
    });
  } finally {
    await service('/test/away', { on: false });
  }
});

test('an unloadable data.json sends nothing, even while signed in', { timeout: TEST_MS }, async () => {
  // Sign in once so that the keyring holds a session for the next start.
  await withDoc(knownTo(fixtureDoc()), async (app) => {
    await signIn(app);
    await waitForFooter(app, synced, 'signed in');
  });
  const before = (await syncBodies()).length;
  await withApp([], async (app) => {
    await kit.started(app);
    await kit.sleep(4000);
    assert.equal((await syncBodies()).length, before);
    assert.equal(fs.readFileSync(path.join(dataFolder(app), 'data.json'), 'utf8'), '{kaputt');
  }, {}, (home) => {
    fs.mkdirSync(path.join(home, 'appdata', 'Velquor'), { recursive: true });
    fs.writeFileSync(path.join(home, 'appdata', 'Velquor', 'data.json'), '{kaputt');
    return null;
  });
});

test('deleting the account asks for the password and removes the sync state', { timeout: TEST_MS }, async () => {
  await withDoc(knownTo(fixtureDoc()), async (app) => {
    await signIn(app);
    await waitForFooter(app, synced, 'signed in');
    await click(app, '#acc-del');
    await typeInto(app, '#acc-delpw', 'falsch!!');
    await click(app, '#acc-del-go');
    await waitFor(async () => (await text(app, '.acc-err')) === 'E-Mail oder Passwort stimmen nicht.', 'refused deletion');
    assert.ok(await shown(app, '#acc-delpw'), 'the confirmation stays open');
    await typeInto(app, '#acc-delpw', PASSWORD);
    await click(app, '#acc-del-go');
    await waitForToast(app, 'Konto gelöscht');
    assert.equal(await footer(app), 'Lokal (ohne Konto)');
    await waitForData(app, (d) => !('sync' in d), 'sync state removed');
  });
});

test('Smart-Search opens with Ctrl+O over the page, finds snippets and closes', { timeout: TEST_MS }, async () => {
  const doc = fixtureDoc({ snippets: [snip('s1', 'mfg', { text: 'Mit freundlichen Grüßen' }), snip('s2', 'adr', { text: 'Hauptstraße 1' }),
    snip('s3', 'alt', { deletedAt: T0 })] });
  await withDoc(doc, async (app) => {
    await press(app, Key.CONTROL, 'o');
    await waitFor(() => shown(app, '#ov'), 'palette open');
    assert.equal(await app.driver.executeScript('return document.querySelectorAll("#qres [data-qi]").length'), 2);
    await typeInto(app, '#q', 'freund');
    assert.equal(await text(app, '#qres .qi-t'), 'mfg');
    shot('palette.png');
    await typeInto(app, '#q', 'nichts');
    assert.equal(await text(app, '#qres'), 'Keine Treffer.');
    await press(app, Key.ENTER);
    assert.ok(await shown(app, '#ov'), 'Enter without a result does nothing');
    await press(app, Key.CONTROL, 'o');
    await waitFor(async () => !(await shown(app, '#ov')), 'Ctrl+O closes it');
    await press(app, Key.CONTROL, 'o');
    await typeInto(app, '#q', 'haupt');
    await press(app, Key.ENTER);
    await waitFor(async () => !(await shown(app, '#ov')), 'a choice closes it');
    assert.equal(await app.driver.executeScript('return document.querySelector("[aria-current=page]").getAttribute("data-go")'), 'text');
    await sendAction(app, 'search');
    await waitFor(() => shown(app, '#ov'), 'the engine opens Smart-Search');
    await press(app, Key.ESCAPE);
    await waitFor(async () => !(await shown(app, '#ov')), 'Escape closes it');
  });
});

test('the watchdogs\' cancel texts', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc(), async (app) => {
    const cases = [
      ['testcancel', 'Die Engine hat den Test nicht gestartet. Läuft sie? (Symbol im Infobereich der Taskleiste)'],
      ['reccancel', 'Die Aufnahme konnte nicht gestartet werden. Läuft die Engine? (Symbol im Infobereich der Taskleiste)'],
      ['dbgcancel', 'Debuggen ist nicht möglich. Läuft die Engine? (Symbol im Infobereich der Taskleiste)'],
      ['pickcancel', 'Auswahl abgebrochen'],
    ];
    for (const [action, want] of cases) {
      await sendAction(app, action);
      await waitForToast(app, want);
    }
  });
});

// A manifest signed with the test builds' key, for a version above ours.
function signedUpdate(version) {
  const jwk = JSON.parse(fs.readFileSync(path.join(__dirname, '..', '..', 'backend', 'tests', 'update', 'fixtures', 'test-only-update-signing-key.json'), 'utf8'));
  const key = crypto.createPrivateKey({ key: { kty: 'OKP', crv: 'Ed25519', x: jwk.x, d: jwk.d }, format: 'jwk' });
  const file = `Velquor-Setup-${version}.exe`;
  const payload = JSON.stringify({ version, file, size: 4, sha256: crypto.createHash('sha256').update('exe!').digest('hex'),
    notes: 'Neu', url: `http://127.0.0.1:${kit.SERVICE_PORT}/v1/update/file/${file}` });
  return JSON.stringify({ payload, signature: crypto.sign(null, Buffer.from(payload), key).toString('base64') });
}

test('the update notice: newest version, an available update, the server unreachable, an installation that fails', { timeout: TEST_MS }, async () => {
  await withDoc(fixtureDoc(), async (app) => {
    await waitFor(async () => (await text(app, '#ver')) === `Version ${kit.VERSION}`, 'the version in the footer');
    await click(app, '#ver');
    await waitForToast(app, `Du hast die neueste Version (${kit.VERSION})`);
    await service('/test/update', { status: 200, body: signedUpdate('0.3.20') });
    await click(app, '#ver');
    await waitForToast(app, 'Update verfügbar: 0.3.20. Unten rechts auf „Update verfügbar“ klicken zum Installieren.');
    assert.ok(await shown(app, '#upd'));
    assert.equal(await text(app, '#upd'), ' · Update verfügbar: 0.3.20');
    await service('/test/update', { status: 500, body: '' });
    await click(app, '#ver');
    await waitForToast(app, 'Der Server ist gerade nicht erreichbar');
    assert.equal(await shown(app, '#upd'), false);

    // An update being installed stays offered through a failed check, and
    // comes back when the installation fails.
    await service('/test/update', { status: 200, body: signedUpdate('0.3.20') });
    await click(app, '#ver');
    await waitFor(() => shown(app, '#upd'), 'offered again');
    await fetch(`http://127.0.0.1:${kit.SERVICE_PORT}/test/update-file/Velquor-Setup-0.3.20.exe`, { method: 'POST', body: 'exe!' });
    await service('/test/stall-downloads', { on: true });
    try {
      await click(app, '#upd');
      await waitFor(async () => (await text(app, '#upd')) === ' · Update wird geladen …', 'installing');
      await service('/test/update', { status: 500, body: '' });
      await click(app, '#ver');
      await waitForToast(app, 'Der Server ist gerade nicht erreichbar');
      assert.equal(await shown(app, '#upd'), true, 'still offered while it installs');
      assert.equal(await text(app, '#upd'), ' · Update wird geladen …');
      // The stalled download breaks off: the installation fails.
      await service('/test/stall-downloads', { on: false });
      await waitFor(async () => /^Update fehlgeschlagen: /.test(await text(app, '#toast')), 'the failed installation');
      assert.equal(await shown(app, '#upd'), true, 'the update is offered again');
      assert.equal(await text(app, '#upd'), ' · Update verfügbar: 0.3.20');
      assert.equal(await app.driver.executeScript('return document.getElementById("upd").disabled'), false);
    } finally {
      // The later tests meet the service as it was.
      await service('/test/stall-downloads', { on: false });
      await service('/test/update', { status: 200, body: '{"none":true}' });
    }
  });
});

test('first sign-in on a second computer with data of its own asks in the import dialog; "Abgleichen" applies the choices and synchronises', { timeout: TEST_MS * 3 }, async () => {
  const email = 'erst@anmeldung.de';
  const docA = fixtureDoc({ snippets: [snip('a-0101', 'gruss', { text: 'Hallo von A' }), snip('a-0102', 'adr', { text: 'A-Straße 1' })] });
  const docB = fixtureDoc({ snippets: [snip('b-0101', 'adr', { text: 'B-Weg 2' }), snip('b-0102', 'tel', { text: 'B-Telefon' })] });
  await withDoc(docA, async (a) => {
    // The account is empty: the first computer's data goes in without a question.
    await registerByCode(a, email);
    await waitForToast(a, 'Deine Daten wurden in dein Konto übernommen');
    assert.equal(await shown(a, '#xov'), false);
    await waitForData(a, (d) => d.sync && d.sync.userEmail === email && d.sync.lastAt, 'A synchronised');

    // The second computer finds the session in the shared keyring at its start.
    await withDoc(docB, async (b) => {
      await waitFor(async () => (await text(b, '#x-h')) === 'Mit deinem Konto abgleichen' && await shown(b, '#xov'), 'the question on B');
      assert.equal(await text(b, '#x-go'), 'Abgleichen');
      assert.equal(readData(b).sync, undefined, 'nothing decided before the answer');
      // Decline A's new snippet, take A's version of the one both have.
      await click(b, '#x-body input[aria-label="gruss – Hallo von A"]');
      await kit.choose(b, '#x-body select[aria-label="Umgang mit adr – A-Straße 1"]', 'replace');
      const sentBefore = (await syncBodies()).length;
      await kit.recordToasts(b);
      await click(b, '#x-go');
      await kit.waitForToastSeen(b, 'Abgeglichen: 0 neu, 1 ersetzt');
      assert.equal(await shown(b, '#xov'), false);
      const backups = fs.readdirSync(path.join(dataFolder(b), 'backups'));
      assert.ok(backups.some((f) => f.startsWith('vor-import-')), backups.join(', '));

      // The manual run afterwards pushes B's own data and pulls the account once more.
      await kit.waitForToastSeen(b, /^Aktualisiert: /, 'the manual run\'s notice');
      await waitForFooter(b, synced, 'B synchronised');
      const d = await waitForData(b, (x) => x.sync && x.sync.lastAt, 'B\'s sync state');
      assert.equal(d.sync.userEmail, email);
      assert.ok(d.sync.ignored.includes('a-0101'), 'the declined row is remembered');
      const live = d.snippets.filter((x) => !x.deletedAt);
      assert.deepEqual(live.map((x) => [x.trigger, x.text]).sort(), [['adr', 'A-Straße 1'], ['tel', 'B-Telefon']]);
      const pushed = (await syncBodies()).slice(sentBefore).flatMap((body) => body.changes.map((c) => c.id));
      assert.ok(pushed.includes('b-0102'), 'B\'s own snippet went to the account');
      assert.equal((await syncBodies()).slice(sentBefore)[0].since, 0, 'the run pulls the whole account');
      // The keyring is shared: later starts must not find this session.
      await goTo(b, 'acc');
      await click(b, '#acc-logout');
      await waitForToast(b, 'Abgemeldet');
    });
  });
});

// Opens a snippet in the editor and saves the given text.
async function editText(app, id, newText) {
  await goTo(app, 'text');
  await click(app, `.sn-row[data-sel="${id}"]`);
  await typeInto(app, '#e-text', newText);
  await click(app, '#save');
  await waitForToast(app, 'Gespeichert');
}
async function newSnippet(app, trigger, snippetText) {
  await goTo(app, 'text');
  await click(app, '#new');
  await typeInto(app, '#e-trig', trigger);
  await typeInto(app, '#e-text', snippetText);
  await click(app, '#save');
  await waitForToast(app, 'Gespeichert');
}
async function toggleLocal(app, id) {
  await goTo(app, 'text');
  await click(app, `.sn-row[data-sel="${id}"]`);
  await click(app, '#e-local');
  await click(app, '#save');
  await waitForToast(app, 'Gespeichert');
}
const liveSnips = (d) => d.snippets.filter((s) => !s.deletedAt);

test('a first sign-in takes every record once as its last edit; "Geheim" on and off keeps a record shared and whole; identical twins become one that edits reach', { timeout: TEST_MS * 4 }, async () => {
  const email = 'verlauf@rechner.de';
  const docA = fixtureDoc({ snippets: [snip('a-0001', 'gr', { text: 'Hallo' }), snip('a-0002', 'edit', { text: 'v1' }),
    snip('a-0003', 'weg', { text: 'bald gelöscht' }), snip('a-0004', 'geh', { text: 'bleibt' })] });
  const docB = fixtureDoc({ snippets: [snip('b-0001', 'gr', { text: 'Hallo' }), snip('b-0002', 'tel', { text: 'B-Telefon' })] });
  await withDoc(docA, async (a) => {
    await registerByCode(a, email);
    await waitForToast(a, 'Deine Daten wurden in dein Konto übernommen');
    await waitForData(a, (d) => d.sync && d.sync.userEmail === email && d.sync.lastAt, 'A synchronised');
    // The account now keeps older versions and a deletion beside the records.
    await editText(a, 'a-0002', 'v2');
    await goTo(a, 'text');
    await click(a, '.sn-row[data-sel="a-0003"]');
    await click(a, '#del');
    await waitForToast(a, 'GelöschtRückgängig');
    await syncNowOn(a);
    await waitFor(async () => (await syncBodies()).some((body) => body.changes.some((c) => c.id === 'a-0003' && c.deleted)), 'the deletion went out');
    await syncFree(a, 'A\'s pass with the deletion ended');
    // "Geheim" on and off again, both before a pass.
    await toggleLocal(a, 'a-0004');
    await toggleLocal(a, 'a-0004');
    const before = (await syncBodies()).length;
    await syncNowOn(a);
    await waitFor(async () => (await syncBodies()).length > before && /^Aktualisiert/.test(await kit.toastText(a)), 'A\'s pass');
    const afterGeheim = (await syncBodies()).slice(before).flatMap((body) => body.changes).filter((c) => c.id === 'a-0004');
    assert.deepEqual(afterGeheim.map((c) => [c.deleted, c.body.text]), [[false, 'bleibt']], 'shared whole, no deletion');
    assert.deepEqual(liveSnips(readData(a)).find((s) => s.id === 'a-0004').text, 'bleibt');

    await withDoc(docB, async (b) => {
      await waitFor(async () => (await text(b, '#x-h')) === 'Mit deinem Konto abgleichen' && await shown(b, '#xov'), 'the question on B');
      shot('sync-first-sign-in-history.png');
      await kit.recordToasts(b);
      await click(b, '#x-go');
      await kit.waitForToastSeen(b, /^Abgeglichen: 2 neu, \d ersetzt$/, 'the import step: A\'s two records new to B');
      await kit.waitForToastSeen(b, /^Aktualisiert: /, 'the manual run after the import step');
      await waitForFooter(b, synced, 'B synchronised');
      const d = readData(b);
      const want = [['a-0001', 'gr', 'Hallo'], ['a-0002', 'edit', 'v2'], ['a-0004', 'geh', 'bleibt'], ['b-0002', 'tel', 'B-Telefon']];
      assert.deepEqual(liveSnips(d).map((s) => [s.id, s.trigger, s.text]).sort(), want, 'each record once, as its last edit, nothing deleted back');
      assert.equal(d.snippets.some((s) => s.id === 'b-0001'), false, 'B\'s twin took the account\'s id');
      assert.equal(liveSnips(d).find((s) => s.id === 'a-0004').localOnly, undefined);

      // A gets B's record and keeps its own last edits.
      await syncNowOn(a);
      const onA = await waitForData(a, (x) => liveSnips(x).some((s) => s.id === 'b-0002'), 'B\'s record on A');
      assert.deepEqual(liveSnips(onA).map((s) => [s.id, s.trigger, s.text]).sort(), want, 'the same document on A');

      // An edit of the twin on B reaches A.
      await editText(b, 'a-0001', 'Hallo von B');
      await syncNowOn(b);
      await waitFor(async () => (await syncBodies()).some((body) => body.changes.some((c) => c.id === 'a-0001' && c.body.text === 'Hallo von B')), 'B pushed the edit');
      await syncNowOn(a);
      await waitForData(a, (x) => liveSnips(x).some((s) => s.id === 'a-0001' && s.text === 'Hallo von B'), 'the twin\'s edit on A');
      assert.equal(liveSnips(readData(a)).filter((s) => s.trigger === 'gr').length, 1);
      // The keyring is shared: later starts must not find this session.
      await signOut(b);
    });
  });
});

test('a join on one computer keeps the other\'s text and menu edits made before it knew of the join', { timeout: TEST_MS * 4 }, async () => {
  const email = 'verbund@rechner.de';
  const menu = [{ id: 'm1', name: 'Grüße', enabled: true, rules: [], items: [{ id: 'i1', kind: 'ref', src: 'snippet', ref: 'z-1', seedKey: '', label: '', enabled: true }] }];
  // "z-1" is greater than any id the page makes: B's copy is the one joined.
  const docB = { ...fixtureDoc({ snippets: [snip('z-1', 'mfg', { text: 'Hallo' })], settings: { ctxMenus: menu } }),
    sync: { userEmail: email, lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] } };
  const failNextPass = () => service('/test/answer-next', { path: '/v1/sync', status: 500, body: '{"error":"boom"}' });
  await withDoc(fixtureDoc(), async (a) => {
    await registerByCode(a, email);
    await waitForData(a, (d) => d.sync && d.sync.userEmail === email && d.sync.lastAt, 'A synchronised');
    // A's user makes "mfg"; its pass fails, so the account does not hold it yet.
    await failNextPass();
    await newSnippet(a, 'mfg', 'Hallo');
    await waitForFooter(a, (t) => t === 'Sync-Fehler', 'A\'s pass failed');
    const kept = liveSnips(readData(a)).find((s) => s.trigger === 'mfg').id;

    await withDoc(docB, async (b) => {
      // B's start sends its copy and its menu.
      await waitForFooter(b, synced, 'B synchronised');
      assert.ok((await syncBodies()).some((body) => body.changes.some((c) => c.id === 'z-1')), 'B pushed its copy');
      // B's user switches the menu off and edits the text; B's pass fails.
      await failNextPass();
      await goTo(b, 'ctx');
      await click(b, '[data-cm-on="m1"]');
      await editText(b, 'z-1', 'Hallo und tschüss');
      await waitForFooter(b, (t) => t === 'Sync-Fehler', 'B\'s pass failed: the account does not hold B\'s edits yet');

      // A's pass sends its snippet, gets B's copy and joins it; the next sends what the join changed.
      await syncNowOn(a);
      await waitForData(a, (d) => d.snippets.some((s) => s.id === 'z-1' && s.joinedTo === kept), 'the join on A');
      await waitForFooter(a, synced, 'A synchronised');
      await syncNowOn(a);
      await waitForFooter(a, synced, 'A synchronised again');
      for (const app of [b, a, b]) {
        await syncNowOn(app);
        await waitForFooter(app, synced, 'a closing pass');
      }
      for (const [app, name] of [[a, 'A'], [b, 'B']]) {
        const d = await waitForData(app, (x) => liveSnips(x).some((s) => s.text === 'Hallo und tschüss'), 'B\'s edit on ' + name);
        // One "mfg" holding B's edit; B's switch holds; the entry names the kept snippet.
        const got = {
          mfg: liveSnips(d).filter((s) => s.trigger.startsWith('mfg')).map((s) => [s.id, s.trigger, s.text]),
          menuOn: d.settings.ctxMenus[0].enabled,
          refs: d.settings.ctxMenus[0].items.map((i) => i.ref),
        };
        assert.deepEqual(got, { mfg: [[kept, 'mfg', 'Hallo und tschüss']], menuOn: false, refs: [kept] }, name);
      }
      await goTo(b, 'ctx');
      const kinds = await b.driver.executeScript('return [...document.querySelectorAll(\'[data-cm="m1"] .ctx-kind\')].map(e => e.textContent)');
      assert.deepEqual(kinds, ['Baustein'], 'the entry\'s snippet is there');
      await kit.paintedShot(b, 'sync-join-menu.png');
      await signOut(b);
    });
  });
});

test('a row from the other computer merged while the recovery key is shown: the snippet is still stored sealed', { timeout: TEST_MS * 4 }, async () => {
  const email = 'siegel@rechner.de';
  const session = { security: { mode: 'session', minutes: 0 } };
  const docA = fixtureDoc({ snippets: [snip('a-0001', 'pin', { text: 'Geheimzahl 4711' })], settings: session });
  const docB = fixtureDoc({ settings: session });
  await withDoc(docA, async (a) => {
    await registerByCode(a, email);
    await waitForData(a, (d) => d.sync && d.sync.userEmail === email && d.sync.lastAt, 'A synchronised');
    await withDoc(docB, async (b) => {
      await waitForFooter(b, synced, 'B took the account over');
      // B adds a snippet and pushes it; A has not pulled it yet.
      await newSnippet(b, 'vonb', 'Von B');
      await syncNowOn(b);
      await waitFor(async () => (await syncBodies()).some((body) => body.changes.some((c) => c.body && c.body.trigger === 'vonb')), 'B pushed');

      // A seals its snippet; the setup saves, and the pass that save asks for
      // runs while the recovery key is on the screen.
      await goTo(a, 'text');
      await click(a, '.sn-row[data-sel="a-0001"]');
      await click(a, '#e-enc');
      await click(a, '#save');
      await waitFor(() => shown(a, '#xov #cr-pw'), 'the question for a new master password');
      await typeInto(a, '#cr-pw', 'geheim12');
      await typeInto(a, '#cr-pw2', 'geheim12');
      await press(a, Key.ENTER);
      await waitFor(async () => (await text(a, '#x-h')) === 'Wiederherstellungsschlüssel', 'the recovery key');
      await waitFor(async () => liveSnips(readData(a)).some((s) => s.trigger === 'vonb'), 'B\'s row merged on A meanwhile');
      await click(a, '#cr-saved');
      await click(a, '#x-go');
      await waitForToast(a, 'Gespeichert');
      const d = await waitForData(a, (x) => x.snippets.find((s) => s.id === 'a-0001').encrypted === true, 'the sealed snippet in data.json')
        .catch((e) => { throw new Error(e.message + ': ' + JSON.stringify(readData(a).snippets)); });
      const s = d.snippets.find((x) => x.id === 'a-0001');
      assert.equal(s.text, '');
      assert.ok(s.enc && s.enc.c, 'the sealed text');
      assert.ok(!JSON.stringify(d).includes('Geheimzahl'), 'nothing in the clear');
      assert.ok(liveSnips(d).some((x) => x.trigger === 'vonb'), 'B\'s row kept');
      // The account gets the sealed version, never the clear text again.
      const before = (await syncBodies()).length;
      await syncNowOn(a);
      await waitFor(async () => (await syncBodies()).slice(before).some((body) => body.changes.some((c) => c.id === 'a-0001' && c.body.encrypted === true)), 'the sealed row went out');
      assert.ok(!JSON.stringify((await syncBodies()).slice(before)).includes('Geheimzahl'));
      // The keyring is shared: later starts must not find this session.
      await signOut(b);
    });
  });
});

test('a snippet made again on a computer that declined it is joined elsewhere into the declined one: that computer takes the declined one', { timeout: TEST_MS * 4 }, async () => {
  const email = 'abgelehnt@rechner.de';
  // "0-…" is smaller than any id the page makes: the declined one is kept.
  const docA = fixtureDoc({ snippets: [snip('0-gruss', 'gruss', { text: 'Hallo von A' })] });
  const docB = fixtureDoc({ snippets: [snip('b-0102', 'tel', { text: 'B-Telefon' })] });
  await withDoc(docA, async (a) => {
    await registerByCode(a, email);
    await waitForData(a, (d) => d.sync && d.sync.userEmail === email && d.sync.lastAt, 'A synchronised');
    await withDoc(docB, async (b) => {
      await waitFor(async () => (await text(b, '#x-h')) === 'Mit deinem Konto abgleichen' && await shown(b, '#xov'), 'the question on B');
      await click(b, '#x-body input[aria-label="gruss – Hallo von A"]');
      await click(b, '#x-go');
      await waitFor(async () => /^Aktualisiert: /.test(await kit.toastText(b)), 'the manual run after the import step');
      await waitForFooter(b, synced, 'B synchronised');
      assert.ok(readData(b).sync.ignored.includes('0-gruss'), 'declined');

      // B's user makes the same snippet again and sends it.
      await newSnippet(b, 'gruss', 'Hallo von A');
      const mine = liveSnips(readData(b)).find((s) => s.trigger === 'gruss').id;
      await syncNowOn(b);
      await waitFor(async () => (await syncBodies()).some((body) => body.changes.some((c) => c.id === mine && !c.deleted)), 'B pushed its snippet');

      // A holds the declined one: B's twin is joined into it there.
      await syncNowOn(a);
      await waitForData(a, (x) => x.snippets.some((s) => s.id === mine && s.deletedAt && s.joinedTo === '0-gruss'), 'the join on A');
      await waitFor(async () => (await syncBodies()).some((body) => body.changes.some((c) => c.id === mine && c.deleted)), 'A sent the join');

      // B takes the declined one after all, as the account holds it.
      await syncNowOn(b);
      const d = await waitForData(b, (x) => liveSnips(x).some((s) => s.id === '0-gruss'), 'the declined one on B');
      assert.deepEqual(liveSnips(d).filter((s) => s.trigger === 'gruss').map((s) => [s.id, s.text]), [['0-gruss', 'Hallo von A']]);
      assert.ok(d.snippets.find((s) => s.id === mine).deletedAt, 'B\'s own copy joined');
      assert.equal(d.sync.ignored.includes('0-gruss'), false);
      await waitForFooter(b, synced, 'B synchronised again');
      await goTo(b, 'text');
      await kit.paintedShot(b, 'sync-declined-twin.png');
      await signOut(b);
    });
  });
});

// A second computer D that already holds some of the account's snippets
// signs in for the first time. Ids decide collisions, so each case runs with
// D's ids the smaller ("0-…") and the greater ("z-…"). D was set up from an
// export of A: "mfg" is one record, which A's user has edited since; "gr" is
// one snippet (one trigger, one text) that A filed under "Arbeit" and made
// "Bestätigung" later; "sig" and "tel" are D's own records on A's triggers.
const typed = (d) => liveSnips(d).map((s) => [s.trigger, s.text]).sort();
async function firstSignInBeside(order, pick, email) {
  const [ia, id] = order === 'D smaller' ? ['z-a', '0-d'] : ['0-a', 'z-d'];
  const LATER = '2026-01-02T00:00:00.000Z';
  const docA = fixtureDoc({
    categories: [{ id: ia + '-cat', name: 'Arbeit', sortOrder: 0, updatedAt: T0, deletedAt: null }],
    snippets: [snip('x-mfg', 'mfg', { text: 'MfG' }), snip(ia + '-gr', 'gr', { text: 'Grüße', categoryId: ia + '-cat', mode: 'confirm', updatedAt: LATER }),
      snip(ia + '-sig', 'sig', { text: 'Gruß A' }), snip(ia + '-tel', 'tel', { text: '0123 A' })],
  });
  const docD = fixtureDoc({
    snippets: [snip('x-mfg', 'mfg', { text: 'MfG' }), snip(id + '-gr', 'gr', { text: 'Grüße' }),
      snip(id + '-sig', 'sig', { text: 'Gruß D' }), snip(id + '-tel', 'tel', { text: 'Tel D' })],
  });
  let onA = null, onD = null, notice = '';
  await withDoc(docA, async (a) => {
    await registerByCode(a, email);
    await waitForData(a, (d) => d.sync && d.sync.userEmail === email && d.sync.lastAt, 'A synchronised');
    await editText(a, 'x-mfg', 'Mit freundlichen Grüßen');
    await syncNowOn(a);
    await waitFor(async () => (await syncBodies()).some((body) => body.changes.some((c) => c.id === 'x-mfg' && c.body.text === 'Mit freundlichen Grüßen')), 'A sent its edit');
    await syncFree(a, 'A\'s pass ended');
    await withDoc(docD, async (d) => {
      await waitFor(async () => (await text(d, '#x-h')) === 'Mit deinem Konto abgleichen' && await shown(d, '#xov'), 'the question on D');
      if (pick) await pick(d);
      shot(`sync-first-sign-in-${pick ? 'chosen' : 'as-started'}-${order === 'D smaller' ? 'd-first' : 'a-first'}.png`);
      await kit.recordToasts(d);
      // Four rows fill the window: the user scrolls down to the button.
      await d.driver.executeScript('document.getElementById("x-go").scrollIntoView({ block: "center" })');
      await click(d, '#x-go');
      notice = await kit.waitForToastSeen(d, /^Abgeglichen: /, 'the import step');
      await kit.waitForToastSeen(d, /^Aktualisiert: /, 'the manual run after the import step');
      await goTo(d, 'acc');
      await syncFree(d, 'D\'s run ended');
      for (const p of [a, d, a, d]) {
        await syncNowOn(p);
        await syncFree(p, 'a pass ended');
      }
      onA = readData(a);
      onD = readData(d);
      // D's window is the one in front.
      await goTo(d, 'text');
      await kit.paintedShot(d, `sync-first-sign-in-${pick ? 'chosen' : 'as-started'}-${order === 'D smaller' ? 'd-first' : 'a-first'}-on-d.png`);
      await signOut(d);
    });
  });
  return { onA, onD, notice };
}

test('a first sign-in with the dialog\'s choices as they start: newer edits win, kept records hold their triggers, one snippet stays one', { timeout: TEST_MS * 6 }, async () => {
  for (const order of ['D smaller', 'D greater']) {
    const { onA, onD, notice } = await firstSignInBeside(order, null, `start-${order === 'D smaller' ? 'd' : 'a'}@rechner.de`);
    // "mfg" and "gr" start on the account's newer versions: replaced.
    assert.equal(notice, 'Abgeglichen: 0 neu, 2 ersetzt', order);
    // D kept its "sig" and "tel" (declining A's): they hold the triggers on
    // both computers; A's live on under the next free one on A.
    const mine = [['gr', 'Grüße'], ['mfg', 'Mit freundlichen Grüßen'], ['sig', 'Gruß D'], ['tel', 'Tel D']];
    assert.deepEqual(typed(onD), mine, `${order}: what each trigger inserts on D`);
    assert.deepEqual(typed(onA), [...mine, ['sig2', 'Gruß A'], ['tel2', '0123 A']].sort(), `${order}: what each trigger inserts on A`);
    for (const [name, doc] of [['A', onA], ['D', onD]]) {
      // One "gr", in A's newer version, under one id on both.
      const gr = liveSnips(doc).filter((s) => s.trigger === 'gr');
      assert.deepEqual(gr.map((s) => [s.mode, doc.categories.find((c) => c.id === s.categoryId)?.name]), [['confirm', 'Arbeit']], `${order}: "gr" on ${name}`);
    }
    assert.equal(liveSnips(onA).find((s) => s.trigger === 'gr').id, liveSnips(onD).find((s) => s.trigger === 'gr').id, order);
  }
});

test('a first sign-in with "Überspringen" and "Beide behalten" chosen: the kept record holds its trigger, both versions end as exactly two records', { timeout: TEST_MS * 6 }, async () => {
  for (const order of ['D smaller', 'D greater']) {
    const pick = async (d) => {
      await kit.choose(d, '#x-body select[aria-label="Umgang mit sig – Gruß A"]', 'skip');
      await kit.choose(d, '#x-body select[aria-label="Umgang mit tel – 0123 A"]', 'both');
    };
    const { onA, onD, notice } = await firstSignInBeside(order, pick, `wahl-${order === 'D smaller' ? 'd' : 'a'}@rechner.de`);
    assert.equal(notice, 'Abgeglichen: 1 neu, 2 ersetzt', order);
    // "tel": the account's version holds the trigger, D's takes the next free one, on both.
    const tel = [['tel', '0123 A'], ['tel2', 'Tel D']];
    const shared = [['gr', 'Grüße'], ['mfg', 'Mit freundlichen Grüßen'], ['sig', 'Gruß D'], ...tel];
    assert.deepEqual(typed(onD), shared, `${order}: what each trigger inserts on D`);
    assert.deepEqual(typed(onA), [...shared, ['sig2', 'Gruß A']].sort(), `${order}: what each trigger inserts on A`);
    const ids = (doc) => liveSnips(doc).filter((s) => s.trigger.startsWith('tel')).map((s) => s.id).sort();
    assert.deepEqual(ids(onA), ids(onD), `${order}: the same two "tel" records on both`);
    assert.equal(ids(onA).length, 2, order);
  }
});

const { ownKey, openWith } = kit;
const masterQuestion = (app) => shown(app, '#xov #cr-pw');
// "Anzeigen / ändern" in the editor; answers the password when asked. Answers the text.
async function revealText(app, id, password) {
  await goTo(app, 'text');
  await click(app, `.sn-row[data-sel="${id}"]`);
  await click(app, '#e-reveal');
  const what = await waitFor(async () => ((await masterQuestion(app)) ? 'asked'
    : (await app.driver.executeScript('const e = document.getElementById("e-text"); return !!e && !e.disabled')) ? 'open' : null), 'a question or the text');
  if (what === 'asked') {
    await typeInto(app, '#cr-pw', password);
    await press(app, Key.ENTER);
    await waitFor(async () => app.driver.executeScript('const e = document.getElementById("e-text"); return !!e && !e.disabled'), 'the revealed text');
  }
  return { asked: what === 'asked', text: await app.driver.executeScript('return document.getElementById("e-text").value') };
}

test('two master passwords: the second computer seals its texts anew under the account\'s key; a cancelled question replaces nothing', { timeout: TEST_MS * 4 }, async () => {
  const email = 'zwei-schluessel@rechner.de';
  const PW_A = 'pwA-geheim', PW_B = 'pwB-geheim';
  const keyA = ownKey(PW_A, 'PIN von A');
  const keyB = ownKey(PW_B, 'PIN von B');
  const sealed = (id, trigger, key) => snip(id, trigger, { text: '', encrypted: true, enc: key.enc });
  // A asks at every use; B remembers the key.
  const docA = fixtureDoc({ snippets: [sealed('a-pin', 'pina', keyA)], settings: { crypto: keyA.meta, security: { mode: 'always', minutes: 0 } } });
  const docB = fixtureDoc({ snippets: [sealed('b-pin', 'pinb', keyB), snip('b-0001', 'tel', { text: 'B-Telefon' })], settings: { crypto: keyB.meta } });
  const keyBRows = (bodies) => bodies.flatMap((body) => body.changes).filter((c) => c.id === 'b-pin' ||
    (c.kind === 'setting' && c.id === 'crypto' && c.body.v.saltRec === keyB.meta.saltRec));
  await withDoc(docA, async (a) => {
    await registerByCode(a, email);
    await waitForToast(a, 'Deine Daten wurden in dein Konto übernommen');
    await waitForData(a, (d) => d.sync && d.sync.userEmail === email && d.sync.lastAt, 'A synchronised');

    await withDoc(docB, async (b) => {
      // B's first sign-in asks for both passwords before the comparison.
      await waitFor(async () => (await text(b, '#x-h')) === 'Master-Passwort deines Kontos' && await masterQuestion(b), 'the question on B');
      assert.equal(await text(b, '#x-go'), 'Übernehmen');
      const labels = await b.driver.executeScript(`return [...document.querySelectorAll('#x-body input')]
        .map(i => [i.id, document.querySelector('label[for="' + i.id + '"]').textContent, i.type])`);
      assert.deepEqual(labels, [['cr-old', 'Bisheriges Master-Passwort dieses PCs', 'password'], ['cr-pw', 'Master-Passwort deines Kontos', 'password']]);
      await kit.paintedShot(b, 'sync-master-key-light.png');
      await kit.showTheme(b, 'dark');
      await kit.paintedShot(b, 'sync-master-key-dark.png');
      await kit.showTheme(b, 'light');

      // Cancelled: nothing replaced, B's sealed snippet stays home.
      const sentBefore = (await syncBodies()).length;
      await click(b, '#x-cancel');
      await waitForToast(b, 'Dein Konto hat ein anderes Master-Passwort als dieser PC. Bis du es übernimmst, bleiben die verschlüsselten Bausteine dieses PCs vom Sync ausgenommen. Übernehmen: Konto → „Jetzt synchronisieren“.');
      await waitFor(async () => (await text(b, '#x-h')) === 'Mit deinem Konto abgleichen' && await shown(b, '#xov'), 'the comparison on B');
      await click(b, '#x-go');
      await waitFor(async () => /^Aktualisiert: /.test(await kit.toastText(b)), 'the manual run after the import step');
      // B's sealed text waits unsent: the status claims no synchronised state.
      await waitForFooter(b, (t) => t === 'Wartet auf Master-Passwort · sendet später', 'B waits for the account\'s key');
      await goTo(b, 'acc');
      assert.match(await text(b, '#acc-line'), /^Verschlüsselte Bausteine warten auf das Master-Passwort deines Kontos/);
      await kit.paintedShot(b, 'sync-master-key-waits.png');
      let d = readData(b);
      assert.deepEqual(d.settings.crypto, keyB.meta, 'B keeps its own metadata');
      assert.deepEqual(d.snippets.find((s) => s.id === 'b-pin').enc, keyB.enc, 'B\'s sealed text unchanged');
      assert.deepEqual(keyBRows((await syncBodies()).slice(sentBefore)), [], 'nothing of B\'s key went to the account');
      assert.ok((await syncBodies()).slice(sentBefore).some((body) => body.changes.some((c) => c.id === 'b-0001')), 'the rest went');

      // The account view's button asks again; a wrong password of this PC is named.
      await syncNowOn(b);
      await waitFor(() => masterQuestion(b), 'the question again');
      await typeInto(b, '#cr-old', PW_A);
      await typeInto(b, '#cr-pw', PW_A);
      await press(b, Key.ENTER);
      await waitForToast(b, 'Das bisherige Master-Passwort dieses PCs stimmt nicht.');
      await waitFor(() => masterQuestion(b), 'asked once more');
      await typeInto(b, '#cr-old', PW_B);
      await typeInto(b, '#cr-pw', PW_A);
      await press(b, Key.ENTER);
      await waitForToast(b, 'Master-Passwort deines Kontos übernommen');
      d = await waitForData(b, (x) => x.settings.crypto && x.settings.crypto.saltRec === keyA.meta.saltRec, 'the account\'s metadata on B');
      assert.deepEqual(d.settings.crypto, readData(a).settings.crypto, 'one metadata on both');
      await waitFor(async () => keyBRows(await syncBodies()).some((c) => c.id === 'b-pin'), 'B\'s snippet went out, sealed anew');
      assert.deepEqual(keyBRows(await syncBodies()).map((c) => c.id), ['b-pin'], 'B\'s metadata never went out');
      await waitForFooter(b, synced, 'B synchronised once the key is taken');

      await syncNowOn(a);
      const onA = await waitForData(a, (x) => x.snippets.some((s) => s.id === 'b-pin'), 'B\'s snippet on A');
      assert.deepEqual(onA.settings.crypto, keyA.meta, 'A keeps its metadata');
      // Every sealed text opens on both computers under the one metadata, with A's password.
      for (const [who, doc] of [['A', onA], ['B', readData(b)]]) {
        const texts = doc.snippets.filter((s) => s.enc && !s.deletedAt).map((s) => [s.id, openWith(doc.settings.crypto, PW_A, s.enc)]).sort();
        assert.deepEqual(texts, [['a-pin', 'PIN von A'], ['b-pin', 'PIN von B']], who);
      }
      assert.equal(openWith(keyA.meta, PW_B, readData(b).snippets.find((s) => s.id === 'b-pin').enc), 'Falsches Master-Passwort');

      // In the editor: A asks, and A's password opens B's text; B's remembered key followed.
      assert.deepEqual(await revealText(a, 'b-pin', PW_A), { asked: true, text: 'PIN von B' });
      assert.deepEqual(await revealText(b, 'a-pin', PW_A), { asked: false, text: 'PIN von A' });
      assert.deepEqual(await revealText(b, 'b-pin', PW_A), { asked: false, text: 'PIN von B' });
      // The keyring is shared: later starts must not find this session.
      await signOut(b);
    });
  });
});

// Views drawn before a pass from another computer landed, while the redraw
// waits for the user: every action goes to what the view showed.
test('lists and dialogs drawn before a pass act on what they showed: window rules, category names and windows, a deleted menu', { timeout: TEST_MS * 8 }, async () => {
  const email = 'ansicht@rechner.de';
  const rule = (exe, cls = '') => ({ exe, cls, title: '', titleMode: 'any' });
  const docA = fixtureDoc({
    hotkeys: [hotkey({ id: 'g-tick', module: 'google', action: 'gsearch', keys: '^!g' })],
    categories: [kit.category({ id: 'c-privat', name: 'Privat', sortOrder: 0 }), kit.category({ id: 'c-arbeit', name: 'Arbeit', sortOrder: 1, windows: [rule('word.exe'), rule('excel.exe')] }),
      kit.category({ id: 'c-verein', name: 'Verein', sortOrder: 2 })],
    settings: {
      winExclude: [rule('alt.exe'), rule('zwei.exe')],
      ctxMenus: [{ id: 'm-weg', name: 'Weg', enabled: true, rules: [], items: [{ id: 'i-weg', kind: 'text', label: 'Text', text: 'Hallo', enabled: true }] }],
    },
  });
  const docB = { ...fixtureDoc(), sync: { userEmail: email, lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] } };
  const exes = (list) => (list || []).map((r) => r.exe + (r.cls ? '/' + r.cls : ''));
  const cat = (d, id) => d.categories.find((c) => c.id === id);
  const value = (app, sel) => app.driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.value : null', sel);
  // A pass of A's that has reached the account.
  async function passOn(app, what) {
    await syncNowOn(app);
    await waitForFooter(app, synced, what);
  }
  // B saves (its pass follows 3 s later), opens the view and rests there until the pass has merged.
  async function passWhileOpen(app, open, merged, what) {
    await goTo(app, 'google');
    await click(app, '[data-on="g-tick"]');
    await open();
    await waitForData(app, merged, what);
  }
  await withDoc(docA, async (a) => {
    await registerByCode(a, email);
    await waitForToast(a, 'Deine Daten wurden in dein Konto übernommen');
    await waitForData(a, (d) => d.sync && d.sync.userEmail === email && d.sync.lastAt, 'A synchronised');
    await withDoc(docB, async (b) => {
      await waitForData(b, (d) => exes(d.settings.winExclude).length === 2 && d.categories.length === 3 && (d.settings.ctxMenus || []).length === 1, 'B took A\'s data');

      // A removes alt.exe; on B the cursor rests in the row showing zwei.exe, then the row showing alt.exe is removed.
      await goTo(a, 'win');
      await click(a, '[data-x="g.0"] [data-xdel]');
      await waitForData(a, (d) => exes(d.settings.winExclude).join() === 'zwei.exe', 'A removed alt.exe');
      await passOn(a, 'A sent the removal');
      await passWhileOpen(b, async () => { await goTo(b, 'win'); await click(b, '[data-x="g.1"] [data-xf="cls"]'); },
        (d) => exes(d.settings.winExclude).join() === 'zwei.exe', 'the removal merged on B');
      assert.equal(await value(b, '[data-x="g.0"] [data-xf="exe"]'), 'alt.exe', 'B still shows the rows drawn before the pass');
      await recordToasts(b);
      await click(b, '[data-x="g.0"] [data-xdel]');
      await waitForToastSeen(b, 'Nichts entfernt: Diese Zeile war inzwischen anderswo geändert oder entfernt worden');
      assert.deepEqual(await b.driver.executeScript('return [...document.querySelectorAll(\'[data-x^="g."] [data-xf="exe"]\')].map(e => e.value)'), ['zwei.exe'], 'drawn again');
      assert.deepEqual(exes(readData(b).settings.winExclude), ['zwei.exe'], 'zwei.exe stays on B');
      await kit.paintedShot(b, 'sync-views-exclusions.png');

      // A puts neu.exe in front; B types into the row showing zwei.exe.
      await goTo(a, 'win');
      await typeInto(a, '[data-x="g.0"] [data-xf="exe"]', 'neu.exe');
      await click(a, '[data-xadd="g"]');
      await typeInto(a, '[data-x="g.1"] [data-xf="exe"]', 'zwei.exe');
      await waitForData(a, (d) => exes(d.settings.winExclude).join() === 'neu.exe,zwei.exe', 'A put neu.exe in front');
      await passOn(a, 'A sent neu.exe');
      await passWhileOpen(b, async () => { await goTo(b, 'win'); await click(b, '[data-x="g.0"] [data-xf="cls"]'); },
        (d) => exes(d.settings.winExclude).join() === 'neu.exe,zwei.exe', 'neu.exe merged on B');
      await typeInto(b, '[data-x="g.0"] [data-xf="cls"]', 'Kl', { clear: false });
      await waitForData(b, (d) => exes(d.settings.winExclude).join() === 'neu.exe,zwei.exe/Kl', 'B\'s typing went into zwei.exe');

      // The category dialog: A puts outlook.exe in front of Arbeit's windows; B removes the row showing word.exe.
      await goTo(a, 'text');
      await click(a, '#cats-open');
      await click(a, '[data-catwin="c-arbeit"]');
      await typeInto(a, '[data-x="c:c-arbeit.0"] [data-xf="exe"]', 'outlook.exe');
      await click(a, '[data-xadd="c:c-arbeit"]');
      await typeInto(a, '[data-x="c:c-arbeit.2"] [data-xf="exe"]', 'word.exe');
      await click(a, '#cats-close');
      await waitForData(a, (d) => exes(cat(d, 'c-arbeit').windows).join() === 'outlook.exe,excel.exe,word.exe', 'A put outlook.exe in front');
      await passOn(a, 'A sent Arbeit\'s windows');
      const openWindows = async () => {
        await goTo(b, 'text');
        await click(b, '#cats-open');
        await click(b, '[data-catwin="c-arbeit"]');
        await click(b, '[data-x="c:c-arbeit.1"] [data-xf="exe"]');
      };
      await passWhileOpen(b, openWindows, (d) => exes(cat(d, 'c-arbeit').windows).length === 3, 'Arbeit\'s windows merged on B');
      assert.equal(await value(b, '[data-x="c:c-arbeit.0"] [data-xf="exe"]'), 'word.exe', 'the dialog shows the windows drawn before the pass');
      await click(b, '[data-x="c:c-arbeit.0"] [data-xdel]');
      await waitForData(b, (d) => exes(cat(d, 'c-arbeit').windows).join() === 'outlook.exe,excel.exe', 'word.exe removed on B');
      await kit.paintedShot(b, 'sync-views-category-windows.png');
      await click(b, '#cats-close');

      // A renames Privat; on B the cursor rests in Privat's field, the pass lands, Esc.
      await goTo(a, 'text');
      await click(a, '#cats-open');
      await kit.retype(a, '[data-catname="c-privat"]', 'Familie');
      await click(a, '#cats-close');
      const renamed = await waitForData(a, (d) => cat(d, 'c-privat').name === 'Familie', 'A renamed Privat');
      await passOn(a, 'A sent the rename');
      await passWhileOpen(b, async () => { await goTo(b, 'text'); await click(b, '#cats-open'); await click(b, '[data-catname="c-privat"]'); },
        (d) => cat(d, 'c-privat').name === 'Familie', 'the rename merged on B');
      await press(b, Key.ESCAPE);
      await waitFor(async () => !(await shown(b, '#catov')), 'the dialog closed');
      await kit.sleep(600);
      assert.deepEqual(Object.entries(cat(readData(b), 'c-privat')).filter(([k]) => ['name', 'updatedAt'].includes(k)),
        [['name', 'Familie'], ['updatedAt', cat(renamed, 'c-privat').updatedAt]], 'Esc stored nothing over A\'s rename');

      // A deletes Verein; B types a new name into its field meanwhile and closes with "Fertig".
      await goTo(a, 'text');
      await click(a, '#cats-open');
      await click(a, '[data-catdel="c-verein"]');
      await kit.sleep(500);
      await click(a, '[data-catdel="c-verein"]');
      await click(a, '#cats-close');
      await waitForData(a, (d) => cat(d, 'c-verein').deletedAt, 'A deleted Verein');
      await passOn(a, 'A sent the deletion');
      await passWhileOpen(b, async () => { await goTo(b, 'text'); await click(b, '#cats-open'); await click(b, '[data-catname="c-verein"]'); },
        (d) => cat(d, 'c-verein').deletedAt, 'the deletion merged on B');
      await kit.retype(b, '[data-catname="c-verein"]', 'Club');
      await recordToasts(b);
      await click(b, '#cats-close');
      await waitForToastSeen(b, 'Kategorie gespeichert – als neuer Eintrag, denn der bisherige war inzwischen anderswo gelöscht worden');
      await waitForData(b, (d) => d.categories.some((c) => !c.deletedAt && c.name === 'Club'), 'Club kept on B');
      await kit.paintedShot(b, 'sync-views-category-kept.png');

      // A chooses a window for Familie; B's dialog is open, a new name half typed: the rows show the pass, the field keeps the name.
      await goTo(a, 'text');
      await click(a, '#cats-open');
      await click(a, '[data-catwin="c-privat"]');
      await click(a, '[data-xadd="c:c-privat"]');
      await typeInto(a, '[data-x="c:c-privat.0"] [data-xf="exe"]', 'notepad.exe');
      await click(a, '#cats-close');
      await waitForData(a, (d) => exes(cat(d, 'c-privat').windows).join() === 'notepad.exe', 'A chose a window for Familie');
      await passOn(a, 'A sent Familie\'s window');
      await passWhileOpen(b, async () => { await goTo(b, 'text'); await click(b, '#cats-open'); await typeInto(b, '#cat-new', 'Hob'); },
        (d) => exes(cat(d, 'c-privat').windows).join() === 'notepad.exe', 'Familie\'s window merged on B');
      await waitFor(async () => (await text(b, '[data-catwin="c-privat"]')).includes('notepad.exe'), 'B\'s dialog shows the window');
      assert.deepEqual(await b.driver.executeScript('const e = document.activeElement; return [e.id, e.value]'), ['cat-new', 'Hob'], 'the typed name keeps its field and the focus');
      await kit.paintedShot(b, 'sync-views-category-redrawn.png');
      await press(b, Key.ESCAPE);

      // A deletes the menu "Weg"; B types its new name meanwhile.
      await goTo(a, 'ctx');
      await click(a, '[data-cm-del="m-weg"]');
      await waitForData(a, (d) => d.settings.ctxMenus.length === 0, 'A deleted the menu');
      await passOn(a, 'A sent the menus');
      await passWhileOpen(b, async () => { await goTo(b, 'ctx'); await click(b, '[data-cm-name="m-weg"]'); },
        (d) => d.settings.ctxMenus.length === 0, 'the deletion merged on B');
      await recordToasts(b);
      await press(b, Key.END);
      await typeInto(b, '[data-cm-name="m-weg"]', ' bleibt', { clear: false });
      await waitForToastSeen(b, 'Das Menü war inzwischen anderswo gelöscht worden – mit deiner Eingabe wieder angelegt');
      await waitForData(b, (d) => d.settings.ctxMenus.some((m) => m.id === 'm-weg' && m.name === 'Weg bleibt'), 'the menu back on B');
      await kit.paintedShot(b, 'sync-views-menu-kept.png');

      // After both computers' passes, both hold every edit as the user made it.
      await goTo(b, 'win');
      await passOn(b, 'B sent its edits');
      await passOn(a, 'A took them');
      for (const [app, name] of [[a, 'A'], [b, 'B']]) {
        const d = await waitForData(app, (x) => x.settings.ctxMenus.length === 1 && x.categories.some((c) => !c.deletedAt && c.name === 'Club'), 'the passes on ' + name);
        const got = {
          exclusions: exes(d.settings.winExclude),
          arbeit: exes(cat(d, 'c-arbeit').windows),
          names: d.categories.filter((c) => !c.deletedAt).map((c) => c.name).sort(),
          menus: d.settings.ctxMenus.map((m) => [m.name, m.items.map((i) => i.text)]),
        };
        assert.deepEqual(got, {
          exclusions: ['neu.exe', 'zwei.exe/Kl'], arbeit: ['outlook.exe', 'excel.exe'], names: ['Arbeit', 'Club', 'Familie'], menus: [['Weg bleibt', ['Hallo']]],
        }, name);
      }
      await signOut(b);
    });
  });
});

test('a computer whose own key is remembered takes the account\'s with the account\'s password alone; every sealed text opens on both', { timeout: TEST_MS * 4 }, async () => {
  const email = 'gemerkt@rechner.de';
  const PW_A = 'pwA-geheim', PW_B = 'pwB-geheim';
  const keyA = ownKey(PW_A, 'PIN von A');
  const keyB = ownKey(PW_B, 'PIN von B');
  const sealed = (id, trigger, key) => snip(id, trigger, { text: '', encrypted: true, enc: key.enc });
  const docA = fixtureDoc({ snippets: [sealed('a-pin', 'pina', keyA)], settings: { crypto: keyA.meta, security: { mode: 'always', minutes: 0 } } });
  const docB = fixtureDoc({ snippets: [sealed('b-pin', 'pinb', keyB)], settings: { crypto: keyB.meta } });
  await withDoc(docB, async (b) => {
    // B's password was typed once, long ago: its key is remembered since.
    assert.deepEqual(await revealText(b, 'b-pin', PW_B), { asked: true, text: 'PIN von B' });
    await withDoc(docA, async (a) => {
      await registerByCode(a, email);
      await waitForToast(a, 'Deine Daten wurden in dein Konto übernommen');
      await waitForData(a, (d) => d.sync && d.sync.userEmail === email && d.sync.lastAt, 'A synchronised');

      const sentBefore = (await syncBodies()).length;
      // B signs in to A's account: only the account's password is asked.
      await goTo(b, 'acc');
      await waitFor(() => shown(b, '#acc-login'), 'the sign-in form on B');
      await typeInto(b, '#acc-email', email);
      await typeInto(b, '#acc-pw', PASSWORD);
      await click(b, '#acc-login');
      await waitFor(async () => (await text(b, '#x-h')) === 'Master-Passwort deines Kontos' && await masterQuestion(b), 'the question on B');
      const labels = await b.driver.executeScript(`return [...document.querySelectorAll('#x-body input')]
        .map(i => [i.id, document.querySelector('label[for="' + i.id + '"]').textContent])`);
      assert.deepEqual(labels, [['cr-pw', 'Master-Passwort deines Kontos']]);
      await kit.pageShot(b, 'sync-master-key-remembered.png');
      await typeInto(b, '#cr-pw', PW_A);
      await press(b, Key.ENTER);
      await waitFor(async () => (await text(b, '#x-h')) === 'Mit deinem Konto abgleichen' && await shown(b, '#xov'), 'the comparison on B');
      await click(b, '#x-go');
      await waitFor(async () => /^Aktualisiert: /.test(await kit.toastText(b)), 'the manual run after the import step');
      await waitForFooter(b, synced, 'B synchronised');
      const onB = readData(b);
      assert.deepEqual(onB.settings.crypto, keyA.meta, 'the account\'s metadata on B');
      // B's sealed text went to the account, sealed anew under its key.
      const sentB = (await syncBodies()).slice(sentBefore).flatMap((body) => body.changes).filter((c) => c.id === 'b-pin' && !c.deleted);
      assert.ok(sentB.length > 0, 'b-pin went out');
      for (const c of sentB) assert.equal(openWith(keyA.meta, PW_A, c.body.enc), 'PIN von B');

      await syncNowOn(a);
      const onA = await waitForData(a, (x) => x.snippets.some((s) => s.id === 'b-pin'), 'B\'s snippet on A');
      for (const [who, doc] of [['A', onA], ['B', readData(b)]]) {
        const texts = doc.snippets.filter((s) => s.enc && !s.deletedAt).map((s) => [s.id, openWith(doc.settings.crypto, PW_A, s.enc)]).sort();
        assert.deepEqual(texts, [['a-pin', 'PIN von A'], ['b-pin', 'PIN von B']], who);
      }
      // In the editors: A asks at every use; B's remembered key followed the account's.
      assert.deepEqual(await revealText(a, 'b-pin', PW_A), { asked: true, text: 'PIN von B' });
      assert.deepEqual(await revealText(b, 'a-pin', PW_A), { asked: false, text: 'PIN von A' });
      assert.deepEqual(await revealText(b, 'b-pin', PW_A), { asked: false, text: 'PIN von B' });
      await signOut(b);
    });
  });
});

test('an import on a signed-in computer sends sealed texts of another master password only sealed anew under the account\'s key', { timeout: TEST_MS * 4 }, async () => {
  const email = 'import-konto@rechner.de';
  const PW_A = 'pwA-geheim', PW_C = 'pwC-geheim';
  const keyA = ownKey(PW_A, 'PIN von A');
  const keyC = ownKey(PW_C, 'PIN von C');
  const dir = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'velquor-sealed-'));
  const file = kit.writeExport(path.join(dir, 'von-a.velquor'), {
    snippets: [snip('a-pin', 'pina', { text: '', encrypted: true, enc: keyA.enc }), snip('a-gruss', 'gruss', { text: 'Hallo von A' })],
    settings: { theme: 'light', crypto: keyA.meta },
  });
  const docC = fixtureDoc({ snippets: [snip('c-pin', 'pinc', { text: '', encrypted: true, enc: keyC.enc })], settings: { crypto: keyC.meta } });
  const KEPT = 'Das Master-Passwort dieses PCs bleibt: das aus der Datei wurde nicht übernommen.';
  try {
    await withDoc(docC, async (c) => {
      await registerByCode(c, email);
      await waitForData(c, (d) => d.sync && d.sync.userEmail === email && d.sync.lastAt, 'C synchronised');
      const sentBefore = (await syncBodies()).length;

      // Cancelled: the plain snippet goes to the account, the sealed one stays out.
      await kit.importFile(c, file);
      await click(c, '#x-go');
      await waitFor(() => masterQuestion(c), 'the question');
      await click(c, '#x-cancel');
      await waitForToast(c, `Importiert: 1 neu, 0 ersetzt, 0 übersprungen. ${KEPT} Nicht übernommen (ohne das Master-Passwort der Datei nicht zu öffnen): pina.`);
      await syncNowOn(c);
      await waitFor(async () => (await syncBodies()).slice(sentBefore).some((body) => body.changes.some((ch) => ch.id === 'a-gruss')), 'gruss went out');
      assert.ok(!(await syncBodies()).slice(sentBefore).some((body) => body.changes.some((ch) => ch.id === 'a-pin')), 'pina stayed out');

      // The right passwords: "pina" goes out sealed under the account's key.
      await kit.importFile(c, file);
      await click(c, '#x-go');
      await waitFor(() => masterQuestion(c), 'the question again');
      await typeInto(c, '#cr-old', PW_C);
      await typeInto(c, '#cr-pw', PW_A);
      await press(c, Key.ENTER);
      await waitForToast(c, `Importiert: 1 neu, 0 ersetzt, 0 übersprungen. ${KEPT}`);
      await syncNowOn(c);
      await waitFor(async () => (await syncBodies()).slice(sentBefore).some((body) => body.changes.some((ch) => ch.body && ch.body.trigger === 'pina')), 'pina went out');
      const changes = (await syncBodies()).slice(sentBefore).flatMap((body) => body.changes);
      for (const ch of changes.filter((x) => !x.deleted && x.body && x.body.enc)) {
        assert.equal(openWith(keyC.meta, PW_C, ch.body.enc), ch.body.trigger === 'pina' ? 'PIN von A' : 'PIN von C', ch.id);
      }
      assert.ok(!changes.some((x) => x.kind === 'setting' && x.id === 'crypto' && x.body.v.saltRec === keyA.meta.saltRec), 'A\'s key never went out');
      await signOut(c);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a record another computer deletes while its dialog or editor is open: the save keeps the edit as a new record and says so', { timeout: TEST_MS * 4 }, async () => {
  const email = 'geloescht@rechner.de';
  const ANEW = ' – als neuer Eintrag, denn der bisherige war inzwischen anderswo gelöscht worden';
  const flowStep = { id: 'f-del-a', t: 'click', sid: 'f-del-x', btn: 'l', dbl: false, pos: { anchor: 'ol', x: 0, y: 0, dpi: 96 }, afterMs: 500 };
  const records = {
    google: hotkey({ id: 'g-del', module: 'google', action: 'gsearch', keys: '^!g' }),
    win: hotkey({ id: 'w-del', module: 'win', action: 'wswitch', keys: 'F6', keys2: '', prefer: 'window', tabKey: 'next', name: 'Chrome',
      target: { exe: 'chrome.exe', cls: '', title: '', titleMode: 'any', useExe: true, useCls: false },
      launch: { on: true, path: 'C:\\chrome.exe', args: '' }, whenActive: 'next', exclude: [] }),
    auto: hotkey({ id: 'f-del', module: 'auto', action: 'macro', keys: '^!f', name: 'Ablauf eins', mouseBack: true, pause: 500, notify: false,
      target: { any: true }, states: [{ id: 'f-del-s', name: '', steps: [flowStep] }] }),
    text: snip('s-del', 'weg', { text: 'alter Text' }),
  };
  const keep = hotkey({ id: 'g-keep', module: 'google', action: 'gmaps', keys: '^!m' });
  const doc = fixtureDoc({ hotkeys: [keep, records.google, records.win, records.auto], snippets: [records.text] });
  let seq = 1000;
  await withDoc(doc, async (app) => {
    await registerByCode(app, email);
    await waitForToast(app, 'Deine Daten wurden in dein Konto übernommen');
    await waitForData(app, (d) => d.sync && d.sync.userEmail === email && d.sync.lastAt, 'synchronised');

    // The other computer's deletion comes with the pass that a save here
    // asks for 3 seconds later (a save reschedules the pass that an earlier
    // one asked for); the dialog is open and edited by then.
    async function deletedWhileOpen(kind, page, open, edit) {
      const rec = records[kind];
      const list = kind === 'text' ? 'snippets' : 'hotkeys';
      const at = new Date().toISOString();
      const row = { kind: kind === 'text' ? 'snippet' : 'hotkey', id: rec.id, updatedAt: at, deleted: true, body: { ...rec, deletedAt: at, updatedAt: at } };
      await goTo(app, 'google');
      await click(app, '[data-on="g-keep"]');
      await service('/test/answer-next', { path: '/v1/sync', status: 200, body: JSON.stringify({ changes: [row], seq: ++seq, more: false }) });
      await goTo(app, page);
      await open();
      await edit();
      await waitForData(app, (d) => d[list].find((x) => x.id === rec.id).deletedAt, `${kind}: deleted by the merge while open`);
    }
    const liveOther = (d, list, id) => d[list].filter((x) => !x.deletedAt && x.id !== id && x.id !== 'g-keep');

    await deletedWhileOpen('google', 'google', () => click(app, '[data-rowedit="g-del"] .hk-res'), () => click(app, '#hk-window'));
    await click(app, '#hk-save');
    await waitForToast(app, 'Shortcut gespeichert' + ANEW);
    let d = await waitForData(app, (x) => liveOther(x, 'hotkeys', 'g-del').some((h) => h.action === 'gsearch'), 'the Google shortcut anew');
    const g = liveOther(d, 'hotkeys', 'g-del').find((h) => h.action === 'gsearch');
    assert.deepEqual([g.keys, g.window], ['^!g', true]);
    assert.equal(d.hotkeys.find((h) => h.id === 'g-del').window, undefined, 'nothing written into the deleted record');

    await deletedWhileOpen('win', 'win', () => click(app, '[data-rowedit="w-del"] .hk-res'), () => typeInto(app, '#w-name', 'Browser'));
    await click(app, '#w-save');
    await waitForToast(app, 'Fenster-Wechsel gespeichert' + ANEW);
    d = await waitForData(app, (x) => liveOther(x, 'hotkeys', 'w-del').some((h) => h.name === 'Browser'), 'the switch anew');
    const w = liveOther(d, 'hotkeys', 'w-del').find((h) => h.name === 'Browser');
    assert.ok(d.settings.launchOk[w.id], 'the start is approved for the record that holds it');
    assert.equal(d.settings.launchOk['w-del'], undefined, 'no start approved for the deleted one');
    assert.equal(d.hotkeys.find((h) => h.id === 'w-del').name, 'Chrome');

    await deletedWhileOpen('auto', 'auto', () => click(app, '[data-aedit="f-del"]'), () => typeInto(app, '#a-name', 'Ablauf zwei'));
    await click(app, '#a-save');
    await waitForToast(app, 'Ablauf gespeichert' + ANEW);
    d = await waitForData(app, (x) => liveOther(x, 'hotkeys', 'f-del').some((h) => h.name === 'Ablauf zwei'), 'the flow anew');
    const f = liveOther(d, 'hotkeys', 'f-del').find((h) => h.name === 'Ablauf zwei');
    assert.ok(d.settings.autoOk[f.id], 'approved under its new id');
    assert.equal(d.hotkeys.find((h) => h.id === 'f-del').name, 'Ablauf eins');

    // The snippet editor: the focus stays in the text, so the page keeps the form.
    await deletedWhileOpen('text', 'text', () => click(app, '.sn-row[data-sel="s-del"]'), () => typeInto(app, '#e-text', 'neuer Text'));
    await click(app, '#save');
    await waitForToast(app, 'Gespeichert' + ANEW);
    d = await waitForData(app, (x) => liveOther(x, 'snippets', 's-del').some((s) => s.trigger === 'weg'), 'the snippet anew');
    assert.equal(liveOther(d, 'snippets', 's-del').find((s) => s.trigger === 'weg').text, 'neuer Text');
    await signOut(app);
  });
});

// The views that a pass changes under the user's hands.
require('./sync-views');
