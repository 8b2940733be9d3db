// The update notice in the status footer: the version, a newer version when
// the service offers one, and installing it.
import { errText, isObj } from '../rules/base.js';
import { io } from '../frame/io.js';
import { toast } from '../frame/toast.js';
import { $id } from '../frame/markup.js';

export const UPDATE_EVERY_MS = 21600000;
export const upd = { info: null, busy: false, version: '' };
let timer = 0;

const available = v => 'Update verfügbar: ' + v + '. Unten rechts auf „Update verfügbar“ klicken zum Installieren.';

function updButton() {
  const b = $id('upd');
  if (!b) return;
  b.hidden = !upd.info;
  b.disabled = upd.busy;
  b.textContent = !upd.info ? '' : upd.busy ? ' · Update wird geladen …' : ' · Update verfügbar: ' + upd.info.version;
}

export async function checkUpdate(manual = false, announce = false) {
  if (!io.bridge) return;
  if (!timer) timer = setInterval(() => checkUpdate(), UPDATE_EVERY_MS);
  let failed = false;
  let found = null;
  try {
    upd.version = String(await io.call('app_version', {}));
    $id('ver').textContent = 'Version ' + upd.version;
    const u = await io.call('update_check', {});
    found = isObj(u) && typeof u.version === 'string' && u.version
      ? { version: u.version, notes: typeof u.notes === 'string' ? u.notes : '' } : null;
  } catch {
    failed = true;
  }
  // While an update installs, a check never takes its offer away: a failed
  // installation returns to it.
  if (found || !upd.busy) upd.info = found;
  updButton();
  if (manual) toast(failed ? 'Der Server ist gerade nicht erreichbar' : upd.info ? available(upd.info.version) : 'Du hast die neueste Version (' + upd.version + ')');
  else if (announce && upd.info) {
    const v = upd.info.version;
    setTimeout(() => toast(available(v)), 2000);
  }
}

export async function installUpdate() {
  if (!upd.info || upd.busy) return;
  upd.busy = true;
  updButton();
  try {
    await io.call('update_install', {});
  } catch (e) {
    upd.busy = false;
    updButton();
    toast('Update fehlgeschlagen: ' + errText(e));
  }
}

export const update = {
  name: 'update',
  listeners(on) {
    on('click', '#ver', () => checkUpdate(true));
    on('click', '#upd', () => installUpdate());
  },
  hooks: { checkUpdate },
};
