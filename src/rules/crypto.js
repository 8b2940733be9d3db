// The master-password questions and the security modes: texts, field checks
// and what each mode asks of the key.
import { isObj } from './base.js';

export const MIN_PW = 6;

const ADOPT_INTRO = 'Dein Konto hat ein anderes Master-Passwort als dieser PC. Damit jeder deiner PCs alle verschlüsselten Texte öffnet, gilt ab jetzt auch hier das Master-Passwort deines Kontos. Die verschlüsselten Texte dieses PCs werden dafür neu verschlüsselt.';

const IMPORT = { title: 'Master-Passwort der Datei', button: 'Übernehmen', intro: 'Die verschlüsselten Bausteine dieser Datei gehören zu einem anderen Master-Passwort. Damit du sie hier öffnen kannst, werden sie mit dem Master-Passwort dieses PCs neu verschlüsselt. Das Master-Passwort der Datei wird nicht übernommen.' };

// Each kind's fields come in the order the focus looks for them: old
// password, recovery key, password.
export const KINDS = {
  setup: {
    title: 'Master-Passwort festlegen', button: 'Einrichten',
    intro: 'Das Master-Passwort schützt deine verschlüsselten Texte (z. B. Passwörter). Es wird nie gespeichert und nirgends hin gesendet. Auf diesem PC bleibt VELQUOR danach entsperrt, solange du mit deinem Windows-Konto angemeldet bist (das lässt sich unter Einstellungen → Sicherheit ändern).',
    fields: [['cr-pw', 'Master-Passwort'], ['cr-pw2', 'Wiederholen']],
  },
  unlock: {
    title: 'Verschlüsselte Texte entsperren', button: 'Entsperren',
    intro: 'Gib dein Master-Passwort ein.',
    fields: [['cr-pw', 'Master-Passwort']],
  },
  recovery: { title: 'Wiederherstellungsschlüssel', button: 'Fertig', intro: '', fields: [] },
  change: {
    title: 'Master-Passwort ändern', button: 'Ändern',
    intro: 'Deine verschlüsselten Texte bleiben dabei gültig. Der Wiederherstellungsschlüssel bleibt derselbe.',
    fields: [['cr-old', 'Bisheriges Master-Passwort'], ['cr-pw', 'Neues Master-Passwort'], ['cr-pw2', 'Wiederholen']],
  },
  adopt: {
    title: 'Master-Passwort deines Kontos', button: 'Übernehmen',
    intro: ADOPT_INTRO,
    fields: [['cr-old', 'Bisheriges Master-Passwort dieses PCs'], ['cr-pw', 'Master-Passwort deines Kontos']],
  },
  adoptAccount: {
    title: 'Master-Passwort deines Kontos', button: 'Übernehmen',
    intro: ADOPT_INTRO,
    fields: [['cr-pw', 'Master-Passwort deines Kontos']],
  },
  // Sealed texts of an import under another master key; this computer's
  // password only where its key is not remembered here.
  importKey: { ...IMPORT, fields: [['cr-old', 'Master-Passwort dieses PCs'], ['cr-pw', 'Master-Passwort der Datei']] },
  importFile: { ...IMPORT, fields: [['cr-pw', 'Master-Passwort der Datei']] },
  recover: {
    title: 'Master-Passwort zurücksetzen', button: 'Zurücksetzen',
    intro: 'Gib deinen Wiederherstellungsschlüssel und ein neues Master-Passwort ein. Deine verschlüsselten Texte bleiben gültig.',
    fields: [['cr-rec', 'Wiederherstellungsschlüssel'], ['cr-pw', 'Neues Master-Passwort'], ['cr-pw2', 'Wiederholen']],
  },
};

// The first failure of a question's fields, or '' when they pass.
// `v` holds the fields' texts by id: old, rec, pw, pw2.
export function cryptoCheck(kind, v) {
  const pw = v.pw || '';
  if (kind === 'unlock') return pw ? '' : 'Bitte das Master-Passwort eingeben.';
  if (kind === 'importKey' && !v.old) return 'Bitte das Master-Passwort dieses PCs eingeben.';
  if (kind === 'importKey' || kind === 'importFile') return pw ? '' : 'Bitte das Master-Passwort der Datei eingeben.';
  if ((kind === 'change' || kind === 'adopt') && !v.old) return 'Bitte das bisherige Master-Passwort eingeben.';
  if (kind === 'adopt' || kind === 'adoptAccount') return pw ? '' : 'Bitte das Master-Passwort deines Kontos eingeben.';
  if (kind === 'recover' && !String(v.rec || '').trim()) return 'Bitte den Wiederherstellungsschlüssel eingeben.';
  if (kind === 'setup' || kind === 'change' || kind === 'recover') {
    if (Array.from(pw).length < MIN_PW) return 'Das Master-Passwort braucht mindestens 6 Zeichen. Länger ist sicherer.';
    if (pw !== (v.pw2 || '')) return 'Die beiden Eingaben sind nicht gleich.';
  }
  return '';
}

// The answer a question delivers; the recovery key goes on as typed.
export function cryptoAnswer(kind, v) {
  if (kind === 'change' || kind === 'adopt' || kind === 'importKey') return { old: v.old, pw: v.pw };
  if (kind === 'recover') return { rec: v.rec, pw: v.pw };
  return { pw: v.pw };
}

export const SEC_MODES = [
  { id: 'remember', label: 'Nur beim ersten Mal auf diesem PC',
    help: 'Danach genügt dein Windows-Konto (Standard). Programme, die unter deinem Windows-Konto laufen, könnten den gemerkten Schlüssel lesen.' },
  { id: 'session', label: 'Einmal pro Sitzung',
    help: 'Beim ersten Einfügen nach dem Windows-Start. Auf dem PC wird kein Schlüssel gespeichert.' },
  { id: 'always', label: 'Bei jedem Einfügen', help: 'Auch der Schlüssel wird nie gemerkt.' },
];

export const RELOCK_TIMES = [
  [0, 'nie (nur beim Abmelden)'], [10, '10 Minuten ohne Nutzung'], [30, '30 Minuten ohne Nutzung'],
  [60, '1 Stunde ohne Nutzung'], [240, '4 Stunden ohne Nutzung'],
];

export const MODE_NOTICE = {
  remember: 'Dein Windows-Konto genügt auf diesem PC',
  session: 'Das Master-Passwort wird einmal pro Sitzung abgefragt',
  always: 'Das Master-Passwort wird bei jedem Einfügen abgefragt',
};

export function secMode(settings) {
  const m = isObj(settings) && isObj(settings.security) ? settings.security.mode : '';
  return m === 'session' || m === 'always' ? m : 'remember';
}
export function secMinutes(settings) {
  if (secMode(settings) !== 'session') return 0;
  const n = settings.security.minutes;
  return Number.isFinite(n) && n > 0 ? n : 0;
}
