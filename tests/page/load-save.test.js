import test from 'node:test';
import assert from 'node:assert/strict';
import * as page from './page.js';

// A stand-in for the backend bridge and local storage. An answer is a value,
// a Rejection (the call fails with its text) or a function of the arguments.
class Rejection { constructor(text) { this.text = text; } }
function fakeIo({ answers = {}, bridge = true, local = {}, defaults = {} } = {}) {
  const calls = [];
  const notes = [];
  const storage = { ...local };
  const io = {
    bridge,
    call(name, args) {
      calls.push(name);
      const a = answers[name];
      if (typeof a === 'function') return a(args);
      if (a instanceof Rejection) return Promise.reject(a.text);
      return Promise.resolve(a === undefined ? null : a);
    },
    localGet: k => (k in storage ? storage[k] : null),
    localSet: (k, v) => { storage[k] = v; },
    fetchDefaults: () => (defaults instanceof Rejection ? Promise.reject(new Error(defaults.text)) : Promise.resolve(defaults)),
    notify: t => notes.push(t),
  };
  page.useIo(io);
  return { calls, notes, storage };
}
const storedDoc = extra => JSON.stringify({
  schemaVersion: 1, updatedAt: '2026-01-01T00:00:00.000Z', categories: [], snippets: [], hotkeys: [],
  settings: { theme: 'light', pcId: 'me', pcs: { me: { name: 'Tisch', color: '#4DA3FF' } } }, ...extra,
});
const saved = async () => { await page.saveData(); };

test('a first start creates the document with the installation theme and saves it', async () => {
  const cases = [
    { name: 'installer chose dark', install: 'dark', defaults: { settings: { theme: 'light' } }, want: 'dark' },
    { name: 'installer answer not a theme', install: 'blue', defaults: { settings: { theme: 'light' } }, want: 'light' },
    { name: 'installer fails', install: new Rejection('kein Zugriff'), defaults: { settings: { theme: 'light' } }, want: 'light' },
    { name: 'no defaults either', install: '', defaults: new Rejection('404'), want: 'system' },
    { name: 'defaults with an odd theme', install: null, defaults: { settings: { theme: 'neon' } }, want: 'system' },
  ];
  for (const c of cases) {
    let written = null;
    const f = fakeIo({
      defaults: c.defaults,
      answers: { computer_name: 'WERKBANK', load_data: '', install_theme: c.install, save_data: a => { written = a.json; return Promise.resolve(null); } },
    });
    await page.loadDocument();
    await saved();
    const st = page.state();
    assert.equal(st.docLoaded, true, c.name);
    assert.equal(st.data.settings.theme, c.want, c.name);
    assert.deepEqual(f.calls.slice(0, 3), ['computer_name', 'load_data', 'install_theme'], c.name);
    assert.ok(f.calls.includes('save_data'), c.name);
    const doc = JSON.parse(written);
    assert.equal(doc.settings.theme, c.want, c.name);
    assert.equal(doc.settings.pcs[doc.settings.pcId].name, 'WERKBANK', c.name);
    assert.deepEqual(f.notes, [], c.name);
  }
});

test('a schema version written 1.0 is the version 1: the document loads', async () => {
  fakeIo({ answers: { load_data: storedDoc().replace('"schemaVersion":1', '"schemaVersion":1.0') } });
  await page.loadDocument();
  assert.equal(page.state().docLoaded, true);
});

test('a stored document loads without asking for the installation theme and without a write', async () => {
  const f = fakeIo({
    answers: {
      computer_name: new Rejection('kein Name'),
      load_data: storedDoc({ snippets: [{ id: 'a', trigger: 'x' }, { id: 'b', draft: true }] }),
    },
  });
  await page.loadDocument();
  const st = page.state();
  assert.equal(st.docLoaded, true);
  assert.deepEqual(st.data.snippets.map(s => s.id), ['a'], 'drafts are dropped');
  assert.deepEqual(st.data.dateStrings, [], 'missing date strings are created');
  assert.equal(st.data.settings.theme, 'light');
  assert.deepEqual(f.calls, ['computer_name', 'load_data']);
});

test('a document that cannot be used puts the page into the not-loaded state and nothing is written', async () => {
  const cases = [
    { name: 'newer version', load: new Rejection('data.json stammt von einer neueren Version'), error: 'data.json stammt von einer neueren Version' },
    { name: 'unreadable file', load: new Rejection('Lesen fehlgeschlagen (os error 13)'), error: 'Lesen fehlgeschlagen (os error 13)' },
    { name: 'not JSON', load: '{"snippets": [', error: null },
    { name: 'a list', load: '[]', error: 'Die Datei enthält kein gültiges Datendokument.' },
    { name: 'snippets not a list', load: storedDoc({ snippets: {} }), error: 'Die Datei enthält kein gültiges Datendokument.' },
    { name: 'settings missing', load: '{"categories":[],"snippets":[],"hotkeys":[]}', error: 'Die Datei enthält kein gültiges Datendokument.' },
    // The backend refuses to store any of these: loaded, every save would fail.
    ...[['no schema version', undefined], ['schema version 0', 0], ['schema version as text', '1'], ['schema version 1.5', 1.5],
      ['schema version null', null], ['negative schema version', -1]].map(([name, v]) => (
      { name, load: JSON.stringify({ ...JSON.parse(storedDoc()), schemaVersion: v }), error: 'Unbekannte Schema-Version.' })),
  ];
  for (const c of cases) {
    const f = fakeIo({ answers: { load_data: c.load, install_theme: 'dark' } });
    await page.loadDocument();
    const st = page.state();
    assert.equal(st.docLoaded, false, c.name);
    if (c.error !== null) assert.equal(st.loadError, c.error, c.name);
    else assert.ok(st.loadError.length > 0, c.name);
    assert.deepEqual(f.notes, ['Daten konnten nicht geladen werden: ' + st.loadError], c.name);
    assert.equal(page.usableDoc(st.data), true, `${c.name}: pages draw on an empty document`);
    assert.equal(st.data.settings.pcId, undefined, `${c.name}: no PC entry is made`);

    st.data.snippets.push({ id: 'n', trigger: 'neu' });
    await page.saveData();
    await page.saveData(true);
    assert.deepEqual(f.calls.filter(n => n === 'save_data' || n === 'install_theme'), [], c.name);
    assert.deepEqual(f.notes.slice(1), Array(2).fill('Speichern fehlgeschlagen: ' + st.loadError), c.name);
  }
});

test('plain browser mode keeps the document under vq-data and never overwrites a damaged one', async () => {
  let f = fakeIo({ bridge: false });
  await page.loadDocument();
  await saved();
  assert.deepEqual(f.calls, []);
  assert.equal(page.state().docLoaded, true);
  assert.equal(JSON.parse(f.storage['vq-data']).schemaVersion, 1);

  const kept = f.storage['vq-data'];
  f = fakeIo({ bridge: false, local: { 'vq-data': kept } });
  await page.loadDocument();
  page.state().data.snippets.push({ id: 's' });
  await saved();
  assert.equal(JSON.parse(f.storage['vq-data']).snippets.length, 1);

  f = fakeIo({ bridge: false, local: { 'vq-data': 'kaputt' } });
  await page.loadDocument();
  await saved();
  assert.equal(page.state().docLoaded, false);
  assert.equal(f.storage['vq-data'], 'kaputt');
});

test('saves run one after another in call order, each with the document as it was called', async () => {
  const writes = [];
  let active = 0;
  let most = 0;
  const delays = [40, 0, 10];
  fakeIo({
    answers: {
      load_data: storedDoc(),
      save_data: ({ json }) => {
        active++;
        most = Math.max(most, active);
        const delay = delays[writes.length] ?? 0;
        writes.push(JSON.parse(json));
        return new Promise(resolve => setTimeout(() => { active--; resolve(null); }, delay));
      },
    },
  });
  await page.loadDocument();
  const d = page.state().data;
  d.snippets.push({ id: 'one' });
  const p1 = page.saveData();
  d.snippets.push({ id: 'two' });
  const p2 = page.saveData();
  d.snippets.push({ id: 'three' });
  await Promise.all([p1, p2, page.saveData()]);
  assert.equal(most, 1, 'no two writes overlap');
  assert.deepEqual(writes.map(w => w.snippets.map(s => s.id).join(',')), ['one', 'one,two', 'one,two,three']);
});

test('a failed write is reported and the next write stores everything', async () => {
  const writes = [];
  let fail = true;
  const f = fakeIo({
    answers: {
      load_data: storedDoc(),
      save_data: ({ json }) => {
        writes.push(JSON.parse(json));
        if (fail) { fail = false; return Promise.reject('Schreiben fehlgeschlagen: Datenträger voll (os error 28)'); }
        return Promise.resolve(null);
      },
    },
  });
  await page.loadDocument();
  const d = page.state().data;
  d.snippets.push({ id: 'first' });
  await page.saveData();
  d.snippets.push({ id: 'second' });
  await page.saveData();
  assert.deepEqual(f.notes, ['Speichern fehlgeschlagen: Schreiben fehlgeschlagen: Datenträger voll (os error 28)']);
  assert.deepEqual(writes[1].snippets.map(s => s.id), ['first', 'second']);
});

test('a save stamps the document, its settings and this PC', async () => {
  let written = null;
  fakeIo({ answers: { computer_name: 'WERKBANK', load_data: storedDoc(), save_data: ({ json }) => { written = JSON.parse(json); return Promise.resolve(null); } } });
  await page.loadDocument();
  const d = page.state().data;
  // A synchronisation may bring a PC list without this computer.
  d.settings.pcs = { other: { name: 'Laptop', color: '#4DA3FF' } };
  d.settings.theme = 'dark';
  await page.saveData();
  assert.notEqual(written.updatedAt, '2026-01-01T00:00:00.000Z');
  assert.deepEqual(written.settings.pcs.me, { name: 'WERKBANK', color: '#FF9F43' });
  assert.deepEqual(written.settings._st.theme, { v: '"dark"', t: written.updatedAt });
});
