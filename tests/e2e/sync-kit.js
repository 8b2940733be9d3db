// What the browser tests of synchronisation share: an account registered
// through the account page, manual passes and signing out. Every test that
// talks to the substitute service runs from sync.test.js, one at a time.
'use strict';

const { waitFor, click, goTo, typeInto, waitForToast, shown, service } = require('./kit');

const PASSWORD = 'geheim123';

// Registers a new account by code through the account page; a session
// left in the shared keyring is signed out first. A test that registers
// signs out at its end, so that the next start finds no session.
async function registerByCode(app, email) {
  await goTo(app, 'acc');
  await waitFor(async () => (await shown(app, '#acc-login')) || (await shown(app, '#acc-logout')), 'the account page');
  if (await shown(app, '#acc-logout')) {
    await click(app, '#acc-logout');
    await waitFor(() => shown(app, '#acc-login'), 'signed out');
  }
  await click(app, '#acc-to-register');
  await typeInto(app, '#acc-email', email);
  await click(app, '#acc-send');
  await waitFor(() => shown(app, '#acc-code'), 'the code step');
  const { code } = await service('/test/link', { email });
  await typeInto(app, '#acc-code', code);
  await click(app, '#acc-verify');
  await waitFor(() => shown(app, '#acc-pw1'), 'the password step');
  await typeInto(app, '#acc-pw1', PASSWORD);
  await typeInto(app, '#acc-pw2', PASSWORD);
  await click(app, '#acc-setpw');
}


// No run is under way: the account page's "Jetzt synchronisieren" is on.
// A manual run's notice is out by then; before, it may still come and
// cover the notice of whatever the user does next.
function syncFree(app, what = 'the button free') {
  return waitFor(async () => app.driver.executeScript('const b = document.getElementById("acc-sync"); return !!b && !b.disabled'), what);
}
// "Jetzt synchronisieren" once no run is under way.
async function syncNowOn(app) {
  await goTo(app, 'acc');
  await syncFree(app);
  await click(app, '#acc-sync');
}
async function signOut(app) {
  await goTo(app, 'acc');
  await click(app, '#acc-logout');
  await waitForToast(app, 'Abgemeldet');
}

module.exports = { PASSWORD, registerByCode, syncFree, syncNowOn, signOut };
