// The settings page's own rules: the browser choice and what the engine
// reports about the installed browsers.

export const BROWSERS = [
  ['chrome', 'Google Chrome'], ['edge', 'Microsoft Edge'], ['firefox', 'Mozilla Firefox'], ['brave', 'Brave'], ['opera', 'Opera'],
];
export function browserName(id) {
  const b = BROWSERS.find(x => x[0] === id);
  return b ? b[1] : String(id);
}

// The engine's browsers.txt: installed browsers, the Windows default, what
// "automatic" takes and what was used last. Unknown lines are ignored.
export function parseBrowserInfo(text) {
  if (typeof text !== 'string' || text === '') return null;
  const info = { installed: {}, def: '-', auto: '-', used: '-' };
  for (const line of text.split(/\r?\n/)) {
    const f = line.split('\t');
    if (f[0] === 'installed' && f.length > 1 && f[1] && f[1] !== '__proto__') info.installed[f[1]] = f.length > 2 && f[2] ? f[2] : f[1];
    else if (f[0] === 'default' || f[0] === 'auto' || f[0] === 'used') {
      info[f[0] === 'default' ? 'def' : f[0]] = f.length > 1 && f[1] ? f[1] : '-';
    }
  }
  return info;
}
