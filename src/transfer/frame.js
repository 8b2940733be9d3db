// The frame of Transfer: its constants and the settings stamps.

export const FORMAT = 1;
export const SCHEMA = 1;

// Settings that travel with export, import and synchronisation, in this order.
export const SETTINGS_KEYS = ['theme', 'language', 'tooltips', 'moduleOrder', 'winExclude',
  'winKnown', 'ctxMenus', 'pcs', 'crypto', 'infoClosed'];

export const MODULES = [
  { id: 'text', label: 'Textbausteine' },
  { id: 'google', label: 'Google-Funktionen' },
  { id: 'win', label: 'Fenster' },
  { id: 'date', label: 'Datum & Zeit' },
  { id: 'auto', label: 'Automation' },
];

// Records when each synchronised setting last changed. A stamp keeps the
// compact JSON of the value it saw, so an unchanged value keeps its old time
// and a merge can tell which side changed a setting last.
export function stampSettings(settings, nowIso) {
  if (!settings || typeof settings !== 'object') return settings;
  if (!settings._st || typeof settings._st !== 'object' || Array.isArray(settings._st)) settings._st = {};
  const st = settings._st;
  for (const key of SETTINGS_KEYS) {
    if (settings[key] === undefined) continue;
    const v = JSON.stringify(settings[key]);
    if (!st[key] || st[key].v !== v) st[key] = { v, t: nowIso };
  }
  return settings;
}
