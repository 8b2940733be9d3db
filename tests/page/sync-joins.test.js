// Joins, twins and first sign-ins across computers: each computer is the
// page's own sync modules on its own document, against a service that keeps
// every row it was sent (or, as a service may, only the last row of each
// record). Every case is a script of user edits and passes; at the end the
// computers must hold the same records, as the users last left them.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { run, setFirstSignIn } from '../../src/features/sync.js';
import { syncFirst } from '../../src/features/sync-first.js';
import { markDeleted } from '../../src/rules/base.js';
import { setLocalOnly } from '../../src/rules/model.js';
import { EMAIL, clone, live, fakeClock, world } from './sync-pcs.js';

const dom = installFakeDom();
dom.querySelector = () => null;
setFirstSignIn(syncFirst);

const snip = (id, trigger, extra = {}) => ({ id, trigger, text: 'Hallo', mode: 'instant', enabled: true, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null, ...extra });
const menus = (refs, extra = {}) => [{ id: 'm1', name: 'Menü', enabled: true, rules: [], items: refs.map((ref, i) => ({ id: 'i' + i, kind: 'ref', src: 'snippet', ref, label: '', enabled: true })), ...extra }];
const stamped = (v, t = '2026-01-01T00:00:00.000Z') => ({ ctxMenus: v, _st: { ctxMenus: { v: JSON.stringify(v), t } } });
const find = (d, id) => d.snippets.find(s => s.id === id);
const liveSnips = p => live(p.data.snippets).map(s => [s.trigger, s.text, s.enabled !== false]).sort();

async function inTime(fn) {
  const restore = fakeClock();
  try { await fn(); } finally { restore(); clearTimeout(run.timer); }
}

test('a join moves the menus\' references without a new stamp: a menu edit made elsewhere before it wins, and every computer follows the join', async t => {
  const cases = [
    { name: 'a menu edit on B before the join, service keeps every row', lastOnly: false, editFirst: true },
    { name: 'a menu edit on B before the join, service keeps only the last row of a record', lastOnly: true, editFirst: true },
    { name: 'B learns of the join only from the deletion row, then edits its menu', lastOnly: true, editFirst: false },
    { name: 'B learns of the join from every row, then edits its menu', lastOnly: false, editFirst: false },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world({ lastOnly: c.lastOnly });
      // "0-a" is smaller than "b-1": B's snippet is joined into A's.
      const A = w.pc('A', { snippets: [snip('0-a', 'mfg')] });
      const B = w.pc('B', { snippets: [snip('b-1', 'mfg')], settings: stamped(menus(['b-1'])) });
      await w.pass(B);
      // B's user switches the menu off and adds an entry; not sent yet.
      const menuEdit = (d, now) => {
        d.snippets.push(snip('b-2', 'tel', { text: 'B-Telefon', updatedAt: now() }));
        d.settings.ctxMenus[0].enabled = false;
        d.settings.ctxMenus[0].items.push({ id: 'i9', kind: 'ref', src: 'snippet', ref: 'b-2', label: '', enabled: true });
      };
      if (c.editFirst) await w.edit(B, menuEdit);
      await w.pass(A);
      assert.ok(find(A.data, 'b-1').deletedAt && find(A.data, 'b-1').joinedTo === '0-a', c.name + ': joined on A');
      assert.deepEqual(A.data.settings.ctxMenus[0].items.map(i => i.ref), ['0-a'], c.name + ': A follows its join');
      if (!c.editFirst) {
        await w.pass(B);
        assert.deepEqual(B.data.settings.ctxMenus[0].items.map(i => i.ref), ['0-a'], c.name + ': B follows the join it learnt of');
        await w.edit(B, menuEdit);
      }
      for (const p of [A, B, A, B]) await w.pass(p);
      for (const p of [A, B]) {
        const m = p.data.settings.ctxMenus;
        assert.equal(m[0].enabled, false, `${c.name}: B's switch holds on ${p.name}`);
        assert.deepEqual(m[0].items.map(i => i.ref), ['0-a', 'b-2'], `${c.name}: every entry on ${p.name}, naming the kept record`);
      }
      // A later menu edit on B names the kept record, not the joined one.
      await w.edit(B, (d, now) => { d.settings.ctxMenus[0].name = 'Neu'; void now; });
      for (const p of [B, A]) await w.pass(p);
      for (const p of [A, B]) assert.deepEqual(p.data.settings.ctxMenus[0].items.map(i => i.ref), ['0-a', 'b-2'], `${c.name}: after a later edit on ${p.name}`);
      assert.equal(A.data.settings.ctxMenus[0].name, 'Neu', c.name);
    }));
  }
});

test('an edit of a record joined into another is an edit of the kept one on every computer', async t => {
  const cases = [
    { name: 'a new text', change: s => { s.text = 'Hallo und tschüss'; }, want: [['mfg', 'Hallo und tschüss', true]] },
    { name: '"Aktiv" off', change: s => { s.enabled = false; }, want: [['mfg', 'Hallo', false]] },
    { name: 'a new trigger', change: s => { s.trigger = 'gruss'; }, want: [['gruss', 'Hallo', true]] },
  ];
  for (const c of cases) {
    for (const order of [['B', 'A'], ['A', 'B']]) {
      await t.test(`${c.name}, ${order.join(' then ')}`, () => inTime(async () => {
        const w = world();
        const A = w.pc('A', { snippets: [snip('0-a', 'mfg')] });
        const B = w.pc('B', { snippets: [snip('b-1', 'mfg')] });
        const C = w.pc('C');
        await w.pass(B);
        await w.pass(A);
        // B's user edits its copy before B learns of the join.
        await w.edit(B, (d, now) => { const s = find(d, 'b-1'); c.change(s); s.updatedAt = now(); });
        const pcs = { A, B };
        for (const n of [...order, ...order]) await w.pass(pcs[n]);
        await w.pass(C);
        for (const p of [A, B, C]) {
          assert.deepEqual(liveSnips(p), c.want, `${c.name}, ${order.join(' then ')}: ${p.name}`);
          assert.deepEqual(live(p.data.snippets).map(s => s.id), ['0-a'], `${c.name}, ${order.join(' then ')}: one record on ${p.name}`);
        }
      }));
    }
  }
});

test('a snippet filed under a category joined into another goes to the kept one at every merge', async t => {
  const cases = [
    { name: 'a new text, still naming the joined category', change: s => { s.text = 'neu'; }, text: 'neu' },
    { name: 'moved to the joined category again', change: s => { s.categoryId = 'c2'; }, text: 'Hallo' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world();
      const A = w.pc('A', { categories: [{ id: 'c1', name: 'Privat', sortOrder: 0, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null }] });
      const B = w.pc('B', {
        categories: [{ id: 'c2', name: 'privat', sortOrder: 0, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null }],
        snippets: [snip('s1', 'mfg', { categoryId: 'c2' })],
      });
      const C = w.pc('C');
      await w.pass(B);
      await w.pass(A);
      await w.edit(B, (d, now) => { const s = find(d, 's1'); c.change(s); s.updatedAt = now(); });
      for (const p of [B, A, B, A, C]) await w.pass(p);
      for (const p of [A, B, C]) {
        assert.deepEqual(live(p.data.categories).map(x => x.id), ['c1'], `${c.name}: one category on ${p.name}`);
        const s = find(p.data, 's1');
        assert.deepEqual([s.categoryId, s.text], ['c1', c.text], `${c.name}: filed under the kept one on ${p.name}`);
      }
      assert.equal(A.data.categories.find(x => x.id === 'c2').joinedTo, 'c1');
    }));
  }
});

test('a snippet filed under a category whose name a user deleted elsewhere goes to the one of that name made after it', async t => {
  const cat = (id, name) => ({ id, name, sortOrder: 0, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null });
  const cases = [
    { name: 'the deleting computer passes first', order: ['B', 'A'], lastOnly: false },
    { name: 'the filing computer passes first', order: ['A', 'B'], lastOnly: false },
    { name: 'the deleting computer passes first, service keeps only the last row of a record', order: ['B', 'A'], lastOnly: true },
    { name: 'the filing computer passes first, service keeps only the last row of a record', order: ['A', 'B'], lastOnly: true },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world({ lastOnly: c.lastOnly });
      const A = w.pc('A', { categories: [cat('c1', 'privat')], snippets: [snip('s1', 'mfg')] });
      const B = w.pc('B', { categories: [cat('c2', 'Privat')] });
      const C = w.pc('C');
      await w.pass(B);
      // A joins B's "Privat" into its own.
      await w.pass(A);
      // B's user, not knowing of the join, deletes "Privat" and makes a new "privat".
      await w.edit(B, (d, now) => {
        const x = d.categories[0];
        x.deletedAt = x.updatedAt = now();
        d.categories.push({ ...cat('c3', 'privat'), updatedAt: now() });
      });
      // Later A's user, not knowing of that, files a snippet under its "privat".
      await w.edit(A, (d, now) => { const s = find(d, 's1'); s.categoryId = 'c1'; s.updatedAt = now(); });
      const pcs = { A, B };
      for (const n of [...c.order, ...c.order]) await w.pass(pcs[n]);
      await w.pass(C);
      for (const p of [A, B, C]) {
        assert.deepEqual(live(p.data.categories).map(x => x.id), ['c3'], `${c.name}: the new "privat" alone on ${p.name}`);
        const s = find(p.data, 's1');
        const filed = p.data.categories.find(x => x.id === s.categoryId);
        assert.ok(filed && !filed.deletedAt && filed.id === 'c3', `${c.name}: filed under "privat" on ${p.name}: ${JSON.stringify(s.categoryId)}`);
      }
    }));
  }
});

test('a snippet filed under a category joined into one a user deleted goes to a live one of that name', () => inTime(async () => {
  const cat = (id, name) => ({ id, name, sortOrder: 0, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null });
  const w = world();
  const B = w.pc('B', { categories: [cat('c5', 'Arbeit')] });
  const A = w.pc('A', { categories: [cat('c3', 'Arbeit')], snippets: [snip('s1', 'mfg')] });
  const C = w.pc('C', { categories: [cat('c2', 'arbeit')] }, false);
  await w.pass(B);
  // A's user deletes its "Arbeit" while the pass that sends it is on its way.
  w.service.during = (d, now) => { const x = d.categories.find(c => c.id === 'c3'); x.deletedAt = x.updatedAt = now(); };
  await w.pass(A);
  // Then the user files a snippet under the "Arbeit" A still shows.
  await w.edit(A, (d, now) => { const s = find(d, 's1'); s.categoryId = live(d.categories)[0].id; s.updatedAt = now(); });
  // B, which saw A's "Arbeit" before the deletion, joins its own into it.
  for (const p of [B, A, B, A]) await w.pass(p);
  C.data.sync = { userEmail: EMAIL, lastSeq: 0, lastPushAt: '', lastAt: '', ignored: [], purge: [] };
  for (const p of [C, A, B, C, A, B]) await w.pass(p);
  for (const p of [A, B, C]) {
    assert.deepEqual(live(p.data.categories).map(x => x.id), ['c2'], `one "Arbeit" on ${p.name}`);
    assert.equal(find(p.data, 's1').categoryId, 'c2', `filed under "Arbeit" on ${p.name}`);
  }
}));

test('a category a user deleted where its join was not known takes the kept one along, also where the service keeps only each record\'s last row', async t => {
  const cat = (id, name) => ({ id, name, sortOrder: 0, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null });
  for (const lastOnly of [false, true]) {
    await t.test(lastOnly ? 'only the last row of a record' : 'every row', () => inTime(async () => {
      const w = world({ lastOnly });
      const A = w.pc('A', { categories: [cat('c1', 'Privat')] });
      const B = w.pc('B', { categories: [cat('c2', 'privat')] });
      const C = w.pc('C');
      await w.pass(B);
      // B's user deletes "privat"; B does not pass yet. Meanwhile A joins it into its own.
      await w.edit(B, (d, now) => { const x = d.categories[0]; x.deletedAt = x.updatedAt = now(); });
      await w.pass(A);
      for (const p of [B, A, C]) await w.pass(p);
      for (const p of [A, B, C]) assert.deepEqual(live(p.data.categories).map(x => x.id), [], `${lastOnly}: "privat" deleted on ${p.name}`);
    }));
  }
});

test('a category joined into one a user deleted knowing of the join stays deleted when an older deletion elsewhere brings it back', async t => {
  const cat = (id, name) => ({ id, name, sortOrder: 0, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null });
  for (const lastOnly of [false, true]) {
    await t.test(lastOnly ? 'only the last row of a record' : 'every row', () => inTime(async () => {
      const w = world({ lastOnly });
      const A = w.pc('A', { categories: [cat('c1', 'Arbeit')] });
      const B = w.pc('B');
      const C = w.pc('C');
      for (const p of [A, B]) await w.pass(p);
      // B's user deletes "Arbeit"; B does not pass yet.
      await w.edit(B, (d, now) => { const x = d.categories[0]; x.deletedAt = x.updatedAt = now(); });
      // Later C's user makes "Arbeit"; C's pass joins it into the account's.
      await w.edit(C, (d, now) => d.categories.push({ ...cat('c2', 'Arbeit'), updatedAt: now() }));
      await w.pass(C);
      await w.pass(A);
      // A's user, knowing of the join, deletes "Arbeit"; A does not pass yet.
      await w.edit(A, (d, now) => { const x = d.categories.find(c => c.id === 'c1'); x.deletedAt = x.updatedAt = now(); });
      // B's older deletion arrives: C's "Arbeit" was made after it and comes back.
      for (const p of [B, C, A, B, C, A]) await w.pass(p);
      for (const p of [A, B, C]) assert.deepEqual(live(p.data.categories).map(x => x.id), [], `${lastOnly}: "Arbeit" deleted on ${p.name}`);
    }));
  }
});

test('a snippet filed under a deleted category whose name came back in a later one lands there, also where the edit arrives after the return', async t => {
  const cat = (id, name) => ({ id, name, sortOrder: 0, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null });
  for (const lastOnly of [false, true]) {
    await t.test(lastOnly ? 'only the last row of a record' : 'every row', () => inTime(async () => {
      const w = world({ lastOnly });
      const A = w.pc('A', { categories: [cat('c1', 'Arbeit')], snippets: [snip('s1', 'mfg')] });
      const B = w.pc('B');
      const C = w.pc('C');
      for (const p of [A, B]) await w.pass(p);
      // B's user deletes "Arbeit"; B does not pass yet.
      await w.edit(B, (d, now) => { const x = d.categories[0]; x.deletedAt = x.updatedAt = now(); });
      // Later C's user makes "Arbeit"; C's pass joins it into the account's.
      await w.edit(C, (d, now) => d.categories.push({ ...cat('c2', 'Arbeit'), updatedAt: now() }));
      await w.pass(C);
      await w.pass(A);
      // A's user files the snippet under the "Arbeit" A still shows; A does not pass yet.
      await w.edit(A, (d, now) => { const s = find(d, 's1'); s.categoryId = 'c1'; s.updatedAt = now(); });
      // B's older deletion arrives: C's "Arbeit" comes back on B before A's edit is in.
      for (const p of [B, C, A, B, C, A]) await w.pass(p);
      for (const p of [A, B, C]) {
        assert.deepEqual(live(p.data.categories).map(x => x.id), ['c2'], `${lastOnly}: one "Arbeit" on ${p.name}`);
        assert.equal(find(p.data, 's1').categoryId, 'c2', `${lastOnly}: filed under "Arbeit" on ${p.name}`);
      }
    }));
  }
});

test('a record replaced by the account\'s at a first sign-in takes that version: an edit of it made elsewhere before the choice wins', async t => {
  const cases = [
    { name: 'this computer\'s id is the greater', mine: 'b-1' },
    { name: 'this computer\'s id is the smaller', mine: '0-b' },
    { name: 'this computer\'s id is the greater, service keeps only the last row of a record', mine: 'b-1', lastOnly: true },
    { name: 'this computer\'s id is the smaller, service keeps only the last row of a record', mine: '0-b', lastOnly: true },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world({ lastOnly: !!c.lastOnly });
      const A = w.pc('A', { snippets: [snip('a-1', 'mfg')] });
      await w.pass(A);
      // A's user edits it; A does not pass yet.
      await w.edit(A, (d, now) => { const s = find(d, 'a-1'); s.text = 'Hallo und tschüss'; s.updatedAt = now(); });
      // Later B signs in and replaces its own "mfg" by the account's.
      const B = w.pc('B', { snippets: [snip(c.mine, 'mfg', { text: 'Servus' })] }, false);
      await w.firstSignIn(B, x => {
        const it = x.items.find(i => i.status === 'clash');
        x.choice[it.id] = { take: true, res: 'replace' };
      });
      for (const p of [A, B, A, B]) await w.pass(p);
      for (const p of [A, B]) {
        assert.deepEqual(liveSnips(p), [['mfg', 'Hallo und tschüss', true]], `${c.name}: ${p.name}`);
      }
      assert.deepEqual(live(A.data.snippets).map(s => s.id), live(B.data.snippets).map(s => s.id), `${c.name}: one record`);
    }));
  }
});

test('twins only when everything the user can edit is equal; else the newer edit is kept', async t => {
  const cat = (id, name) => ({ id, name, sortOrder: 0, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null });
  const cases = [
    { name: '"Aktiv" differs', a: {}, b: { enabled: false }, twins: false },
    { name: 'the category differs', a: { categoryId: 'c1' }, b: { categoryId: 'c3' }, twins: false },
    { name: 'the category of one name under two ids', a: { categoryId: 'c1' }, b: { categoryId: 'c2' }, twins: true },
    { name: 'everything equal', a: {}, b: {}, twins: true },
  ];
  const cats = [cat('c1', 'Privat'), cat('c2', 'privat'), cat('c3', 'Arbeit')];
  for (const c of cases) {
    // Met in a pass, and at a first sign-in.
    await t.test(c.name + ', in a pass', () => inTime(async () => {
      const w = world();
      const A = w.pc('A', { categories: cats, snippets: [snip('0-a', 'mfg', c.a)] });
      const B = w.pc('B', { categories: cats, snippets: [snip('b-1', 'mfg', { ...c.b, updatedAt: '2026-01-02T00:00:00.000Z' })] });
      for (const p of [A, B, A, B]) await w.pass(p);
      for (const p of [A, B]) {
        const got = live(p.data.snippets).map(s => [s.id, s.trigger]).sort();
        assert.deepEqual(got, c.twins ? [['0-a', 'mfg']] : [['0-a', 'mfg'], ['b-1', 'mfg2']], `${c.name}, in a pass: ${p.name}`);
      }
    }));
    await t.test(c.name + ', at a first sign-in', () => inTime(async () => {
      const w = world();
      const A = w.pc('A', { categories: cats, snippets: [snip('0-a', 'mfg', c.a), snip('0-z', 'adr', { text: 'A-Straße' })] });
      // B's copy was edited after A's version.
      const B = w.pc('B', { categories: cats, snippets: [snip('b-1', 'mfg', { ...c.b, updatedAt: '2026-01-02T00:00:00.000Z' })] }, false);
      await w.pass(A);
      await w.firstSignIn(B);
      for (const p of [A, B, A]) await w.pass(p);
      // One trigger and one text are one snippet at a first sign-in: one
      // record everywhere; not twins, it holds B's newer edit.
      for (const p of [A, B]) {
        const mfg = live(p.data.snippets).filter(s => s.trigger.startsWith('mfg'));
        assert.equal(mfg.length, 1, `${c.name}, at a first sign-in: ${p.name} ${JSON.stringify(mfg)}`);
        if (!c.twins) assert.ok(mfg[0].enabled === (c.b.enabled !== false) && mfg[0].categoryId === c.b.categoryId, `${c.name}: B's edit kept on ${p.name} ${JSON.stringify(mfg)}`);
      }
    }));
  }
});

test('a record made after a deletion elsewhere is not taken by that deletion after a first sign-in', async () => {
  await inTime(async () => {
    const w = world();
    const A = w.pc('A', { snippets: [snip('a-x', 'mfg'), snip('a-w', 'adr', { text: 'A-Straße' })] });
    await w.pass(A);
    // A deletes its snippet, but does not pass yet.
    await w.edit(A, (d, now) => { const s = find(d, 'a-x'); s.deletedAt = s.updatedAt = now(); });
    // Later, B's user makes the same snippet and signs in for the first time.
    const B = w.pc('B', {}, false);
    await w.edit(B, (d, now) => d.snippets.push(snip('b-y', 'mfg', { updatedAt: now() })));
    assert.equal(await w.firstSignIn(B), true, 'B is asked');
    for (const p of [A, B, A, B]) await w.pass(p);
    for (const p of [A, B]) assert.deepEqual(liveSnips(p), [['adr', 'A-Straße', true], ['mfg', 'Hallo', true]], p.name);
  });
});

test('a first sign-in without the dialog declines nothing: a clash is settled as in a pass', async t => {
  const cases = [
    { name: 'a "Geheim" snippet on the trigger', own: [snip('z-geheim', 'mfg', { text: 'nur hier', localOnly: true })],
      wantB: [['mfg', 'Hallo', 'a-1'], ['mfg2', 'nur hier', 'z-geheim']] },
    { name: 'a "Geheim" date string on the trigger', own: [], dates: [{ id: 'z-d', trigger: 'mfg', format: 'dd', localOnly: true, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null }],
      wantB: [['mfg', 'Hallo', 'a-1']] },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world();
      const A = w.pc('A', { snippets: [snip('a-1', 'mfg')] });
      await w.pass(A);
      const B = w.pc('B', { snippets: c.own, dateStrings: c.dates || [] }, false);
      assert.equal(await w.firstSignIn(B), false, `${c.name}: no dialog`);
      await w.pass(B);
      assert.deepEqual(B.data.sync.ignored, [], c.name);
      assert.deepEqual(live(B.data.snippets).map(s => [s.trigger, s.text, s.id]).sort(), c.wantB, c.name);
      await w.pass(A);
      assert.deepEqual(liveSnips(A), [['mfg', 'Hallo', true]], `${c.name}: A unchanged`);
    }));
  }
});

test('a later first sign-in leaves a category deleted when its last user action was the deletion', async t => {
  const T = '2026-01-01T00:00:00.000Z';
  const cases = [
    { name: 'deleted', mine: { deletedAt: '2026-01-01T10:00:00.000Z', updatedAt: '2026-01-01T10:00:00.000Z' }, alive: [] },
    { name: 'joined into another', mine: { deletedAt: '2026-01-01T10:00:00.000Z', updatedAt: '2026-01-01T10:00:00.000Z', joinedTo: 'c0' },
      alive: ['c0'], filed: 'c0' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world();
      const privat = { id: 'c1', name: 'Privat', sortOrder: 1, updatedAt: T, deletedAt: null };
      const A = w.pc('A', { categories: [privat], snippets: [snip('s1', 'mfg', { categoryId: 'c1' })] });
      await w.pass(A);
      // A's user deletes the category; its snippet still names it.
      await w.edit(A, (d, now) => { const x = d.categories[0]; x.deletedAt = x.updatedAt = now(); });
      await w.pass(A);
      // B knew the category as deleted (or joined into one renamed since) and
      // signs in again afresh.
      const B = w.pc('B', { categories: [{ ...privat, ...c.mine }, ...(c.filed ? [{ id: 'c0', name: 'Familie', sortOrder: 0, updatedAt: T, deletedAt: null }] : [])] }, false);
      await w.firstSignIn(B);
      for (const p of [B, A, B]) await w.pass(p);
      for (const p of [A, B]) {
        assert.equal(p.data.categories.find(x => x.id === 'c1').deletedAt != null, true, `${c.name}: still deleted on ${p.name}`);
        assert.deepEqual(live(p.data.categories).map(x => x.id), c.alive, `${c.name}: ${p.name}`);
      }
      if (c.filed) assert.equal(find(B.data, 's1').categoryId, c.filed, `${c.name}: filed under the kept one`);
    }));
  }
});

test('a join made with an out-of-date copy ends as one record, the newer version, on every computer', async t => {
  const hk = (id, keys, extra = {}) => ({ id, module: 'google', action: 'youtube', keys, enabled: true, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null, ...extra });
  const cases = [
    { name: 'the other keys were given before the join: the joined version wins', lastOnly: false, late: false, want: '^b' },
    { name: 'the same, with a service that keeps only the last row of a record', lastOnly: true, late: false, want: '^b' },
    { name: 'the other keys were given after the join: they win', lastOnly: false, late: true, want: '^c' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world({ lastOnly: c.lastOnly });
      const A = w.pc('A', { hotkeys: [hk('h1', '^b')] });
      const B = w.pc('B');
      const C = w.pc('C');
      await w.pass(A);
      await w.pass(B);
      const moveKeys = (d, now) => { const h = d.hotkeys.find(e => e.id === 'h1'); h.keys = '^c'; h.updatedAt = now(); };
      // A's user gives the shortcut other keys; B has not seen that yet.
      if (!c.late) await w.edit(A, moveKeys);
      // C's user makes the same shortcut; B joins it into its (old) h1.
      await w.edit(C, (d, now) => d.hotkeys.push(hk('h9', '^b', { updatedAt: now() })));
      await w.pass(C);
      await w.pass(B);
      assert.equal(B.data.hotkeys.find(e => e.id === 'h9').joinedTo, 'h1', `${c.name}: B joined`);
      if (c.late) await w.edit(A, moveKeys);
      for (const p of [A, C, B, A, C, B]) await w.pass(p);
      for (const p of [A, B, C]) {
        assert.deepEqual(live(p.data.hotkeys).map(h => [h.id, h.keys]), [['h1', c.want]], `${c.name}: ${p.name}`);
      }
    }));
  }
});

test('a join made with an out-of-date copy of a snippet whose trigger was edited elsewhere ends as the newer version on every computer', async t => {
  const cases = [
    { name: 'the trigger was edited before the join: the joined version wins', lastOnly: false, late: false, want: 'gr' },
    { name: 'the same, with a service that keeps only the last row of a record', lastOnly: true, late: false, want: 'gr' },
    { name: 'the trigger was edited after the join: the edit wins', lastOnly: false, late: true, want: 'adr' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world({ lastOnly: c.lastOnly });
      const A = w.pc('A', { snippets: [snip('s1', 'gr')] });
      const B = w.pc('B');
      const C = w.pc('C');
      await w.pass(A);
      await w.pass(B);
      const retrigger = (d, now) => { const e = find(d, 's1'); e.trigger = 'adr'; e.updatedAt = now(); };
      // A's user gives the snippet another trigger; B has not seen that yet.
      if (!c.late) await w.edit(A, retrigger);
      // C's user makes the same snippet; B joins it into its (old) s1.
      await w.edit(C, (d, now) => d.snippets.push(snip('s9', 'gr', { updatedAt: now() })));
      await w.pass(C);
      await w.pass(B);
      assert.equal(find(B.data, 's9').joinedTo, 's1', `${c.name}: B joined`);
      if (c.late) await w.edit(A, retrigger);
      for (const p of [A, C, B, A, C, B]) await w.pass(p);
      for (const p of [A, B, C]) {
        assert.deepEqual(live(p.data.snippets).map(e => [e.id, e.trigger]), [['s1', c.want]], `${c.name}: ${p.name}`);
      }
    }));
  }
});

test('an edit of a joined record made where the join was not known outlives a later deletion of it by a user who did not know either: the kept one takes it', async t => {
  for (const lastOnly of [false, true]) {
    await t.test(lastOnly ? 'a service that keeps only the last row of a record' : 'a service that keeps every row', () => inTime(async () => {
      const w = world({ lastOnly });
      const A = w.pc('A', { snippets: [snip('s1', 'tel')] });
      const B = w.pc('B');
      const C = w.pc('C');
      for (const p of [A, B, C]) await w.pass(p);
      // B's user makes the same snippet again; B's pass joins s1 into it.
      await w.edit(B, (d, now) => d.snippets.push(snip('s0', 'tel', { updatedAt: now() })));
      await w.pass(B);
      await w.pass(B);
      assert.equal(find(B.data, 's1').joinedTo, 's0', 'B joined');
      // Neither A nor C has heard of the join: A edits s1, then C deletes it.
      await w.edit(A, (d, now) => { const e = find(d, 's1'); e.text = 'Grüße'; e.updatedAt = now(); });
      await w.edit(C, (d, now) => markDeleted(find(d, 's1'), now()));
      await w.pass(C);
      for (const p of [A, B, C, A, B, C]) await w.pass(p);
      for (const p of [A, B, C]) {
        assert.deepEqual(live(p.data.snippets).map(e => [e.id, e.trigger, e.text]), [['s0', 'tel', 'Grüße']], p.name);
      }
    }));
  }
});

test('a join made with an out-of-date copy of a snippet filed elsewhere keeps the newer version\'s category', async t => {
  const cat = (id, name) => ({ id, name, sortOrder: 0, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null });
  const cases = [
    { name: 'filed before the join: the joined version wins', late: false, want: null },
    { name: 'filed after the join: that wins', late: true, want: 'c1' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world();
      const A = w.pc('A', { categories: [cat('c1', 'Arbeit')], snippets: [snip('s1', 'sig')] });
      const B = w.pc('B');
      await w.pass(A);
      await w.pass(B);
      const file = (d, now) => { const s = find(d, 's1'); s.categoryId = 'c1'; s.updatedAt = now(); };
      // A's user files it under "Arbeit"; A does not pass yet.
      if (!c.late) await w.edit(A, file);
      // B's user makes the same snippet, without a category; B joins it into its (old) s1.
      await w.edit(B, (d, now) => d.snippets.push(snip('s9', 'sig', { updatedAt: now() })));
      await w.pass(B);
      assert.equal(find(B.data, 's9').joinedTo, 's1', `${c.name}: B joined`);
      if (c.late) await w.edit(A, file);
      for (const p of [A, B, A, B]) await w.pass(p);
      for (const p of [A, B]) {
        assert.deepEqual(live(p.data.snippets).map(s => [s.id, s.categoryId ?? null]), [['s1', c.want]], `${c.name}: ${p.name}`);
      }
    }));
  }
});

test('a record that comes back for a kept one deleted elsewhere takes the kept one\'s newest edit, whoever made it', async t => {
  // D deletes the kept record without knowing of the join nor of A's edit.
  const cases = [
    { name: 'A edits after D, A\'s edit reached the service first', dFirst: true, aSends: true, want: [['mfg', 'von A', true]] },
    { name: 'A edits after D, the deletion reaches A before A sends', dFirst: true, aSends: false, want: [['mfg', 'von A', true]] },
    { name: 'D edits after A, then deletes', dFirst: false, aSends: true, want: [['mfg', 'Hallo', false]] },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world();
      const A = w.pc('A', { snippets: [snip('0-a', 'mfg')] });
      const B = w.pc('B', { snippets: [snip('b-1', 'mfg')] });
      const D = w.pc('D');
      await w.pass(A);
      await w.pass(D);
      await w.pass(B);
      assert.equal(find(B.data, 'b-1').joinedTo, '0-a', c.name + ': joined on B');
      const dEdit = (d, now) => { const s = find(d, '0-a'); s.enabled = false; s.updatedAt = now(); };
      const aEdit = (d, now) => { const s = find(d, '0-a'); s.text = 'von A'; s.updatedAt = now(); };
      if (c.dFirst) { await w.edit(D, dEdit); await w.edit(A, aEdit); } else { await w.edit(A, aEdit); await w.edit(D, dEdit); }
      if (c.aSends) await w.pass(A);
      await w.edit(D, (d, now) => markDeleted(find(d, '0-a'), now()));
      await w.pass(D);
      for (const p of [A, B, D, A, B, D]) await w.pass(p);
      for (const p of [A, B, D]) {
        assert.deepEqual(liveSnips(p), c.want, `${c.name}: ${p.name}`);
        assert.deepEqual(live(p.data.snippets).map(s => s.id), ['b-1'], `${c.name}: the joined one lives on, on ${p.name}`);
      }
    }));
  }
});

test('a record that came back for a kept one deleted elsewhere takes an edit carried by a later deletion of it, made after the join by a user who did not know of it', async t => {
  // C deletes the kept record before the join, D edits it after the join and
  // deletes it; neither knows of the join. B learns of the two deletions
  // one pass apart, or both in one pass.
  const cases = [];
  for (const lastOnly of [false, true]) for (const apart of [true, false]) {
    cases.push({ name: (apart ? 'the deletions one pass apart' : 'both deletions in one pass') + (lastOnly ? ', service keeps only the last row' : ''), lastOnly, apart });
  }
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world({ lastOnly: c.lastOnly });
      const A = w.pc('A', { snippets: [snip('0-a', 'mfg')] });
      const B = w.pc('B');
      const C = w.pc('C');
      const D = w.pc('D');
      for (const p of [A, C, D]) await w.pass(p);
      await w.edit(C, (d, now) => markDeleted(find(d, '0-a'), now()));
      await w.pass(B);
      await w.edit(B, (d, now) => d.snippets.push(snip('b-1', 'mfg', { updatedAt: now() })));
      await w.pass(B);
      await w.pass(B);
      assert.equal(find(B.data, 'b-1').joinedTo, '0-a', c.name + ': joined on B');
      await w.edit(D, (d, now) => { const s = find(d, '0-a'); s.enabled = false; s.updatedAt = now(); });
      await w.edit(D, (d, now) => markDeleted(find(d, '0-a'), now()));
      await w.pass(C);
      if (c.apart) await w.pass(B);
      await w.pass(D);
      for (const p of [A, B, C, D, A, B, C, D]) await w.pass(p);
      for (const p of [A, B, C, D]) {
        assert.deepEqual(live(p.data.snippets).map(e => [e.id, e.trigger, e.enabled]), [['b-1', 'mfg', false]], `${c.name}: ${p.name}`);
      }
    }));
  }
});

test('a record given up at a first sign-in for one deleted elsewhere lives on where it came back, and menu entries follow it', async t => {
  const cases = [
    { name: 'the deletion and x-1 reach the account together', held: 'together', want: ['a-w', 'x-1'], ref: 'x-1' },
    { name: 'the deletion first, x-1 a pass later', held: 'later', want: ['a-w', 'x-1'], ref: 'x-1' },
    { name: 'no other computer holds x-1: it went with a-k', held: 'never', want: ['a-w'], ref: 'a-k' },
    // B's user deleted a-k knowing it was B's own x-1: that x-1 goes too.
    { name: 'B\'s user deletes a-k after x-1 became it', held: 'later', by: 'B', want: ['a-w'], ref: 'a-k' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world();
      const A = w.pc('A', { snippets: [snip('a-k', 'mfg'), snip('a-w', 'adr', { text: 'A-Straße' })] });
      await w.pass(A);
      // B's user makes the same snippet under an id of its own, in a menu.
      const B = w.pc('B', { settings: stamped(menus(['x-1'])) }, false);
      await w.edit(B, (d, now) => d.snippets.push(snip('x-1', 'mfg', { updatedAt: now() })));
      const x = clone(find(B.data, 'x-1'));
      // A's user deletes a-k, and A comes to hold x-1 too (taken from
      // another account); nothing of it is sent yet.
      await w.edit(A, (d, now) => { if (c.by !== 'B') markDeleted(find(d, 'a-k'), now()); if (c.held === 'together') d.snippets.push(x); });
      // B gives x-1 up for the account's identical a-k.
      assert.equal(await w.firstSignIn(B), true, c.name + ': B is asked');
      assert.equal(find(B.data, 'x-1'), undefined, c.name + ': x-1 became a-k on B');
      assert.deepEqual(B.data.settings.ctxMenus[0].items.map(i => i.ref), ['a-k'], c.name + ': B\'s menu names a-k');
      for (const p of [A, B]) await w.pass(p);
      if (c.by === 'B') {
        await w.edit(B, (d, now) => markDeleted(find(d, 'a-k'), now()));
        await w.pass(B);
      }
      if (c.held === 'later') {
        // A comes back from the other account with x-1: a first sign-in again.
        await w.edit(A, d => { d.snippets.push(x); d.sync.userEmail = 'zwei@rechner.de'; });
        await w.firstSignIn(A);
      }
      for (const p of [A, B, A, B]) await w.pass(p);
      for (const p of [A, B]) {
        assert.deepEqual(live(p.data.snippets).map(s => s.id).sort(), c.want, `${c.name}: live on ${p.name}`);
        assert.deepEqual(p.data.settings.ctxMenus[0].items.map(i => i.ref), [c.ref], `${c.name}: the menu entry on ${p.name}`);
      }
    }));
  }
});

// The account's record this computer gave its own up for stands for it: a
// deletion of its own made elsewhere, which the account held before, names
// that one, so menu entries that name the deleted one follow it everywhere.
test('a record given up at a first sign-in that the account holds as deleted names the one it became, and menu entries follow it', async t => {
  const cases = [
    { name: 'given up after its deletion elsewhere', editFirst: false },
    { name: 'its last edit here made before that deletion', editFirst: true },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world();
      const A = w.pc('A', { snippets: [snip('x-9', 'sig')], settings: stamped(menus(['x-9'])) });
      await w.pass(A);
      // B holds x-9 from another account; its user gives it A's text and trigger there.
      const B = w.pc('B', { snippets: [snip('x-9', 'sig')] }, false);
      const toMfg = () => w.edit(B, (d, now) => { const s = find(d, 'x-9'); s.trigger = 'mfg'; s.updatedAt = now(); });
      if (c.editFirst) await toMfg();
      // A's user deletes x-9 and makes the same snippet as B's anew.
      await w.edit(A, (d, now) => { markDeleted(find(d, 'x-9'), now()); d.snippets.push(snip('a-1', 'mfg', { updatedAt: now() })); });
      await w.pass(A);
      if (!c.editFirst) await toMfg();
      // B's x-9 becomes the account's identical a-1; B takes the account's menu.
      assert.equal(await w.firstSignIn(B), true, c.name + ': B is asked');
      for (const p of [A, B, A, B]) await w.pass(p);
      for (const p of [A, B]) {
        assert.deepEqual(live(p.data.snippets).map(s => s.id), ['a-1'], `${c.name}: live on ${p.name}`);
        assert.deepEqual(p.data.settings.ctxMenus[0].items.map(i => i.ref), ['a-1'], `${c.name}: the menu entry on ${p.name}`);
      }
    }));
  }
});

// The editing computer's row replaces the join's in a service that keeps
// only each record's last row: it and a third computer learn of the join
// from the kept record, in the same two passes as with every row kept.
test('an edit of a joined copy sent after the join, to a service that keeps only the last row, is an edit of the kept one everywhere', async t => {
  const date = (id, trigger) => ({ id, trigger, format: 'dd.MM.yyyy', mode: 'instant', updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null });
  const text = (s, v) => { s.text = v; };
  const key = id => ({ id, keys: '^m', module: 'google', action: 'search', updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null });
  const cases = [
    { name: 'the edit is newer than the kept one', want: [['mfg', 'Hallo und tschüss', true]] },
    { name: 'the kept one was edited after it', keptEdit: true, want: [['mfg', 'Hallo', false]] },
    // B has not passed since the first edit was settled.
    { name: 'then edited on another computer too', secondEdit: true, order: 'ACBBCA', want: [['mfg', 'Servus', true]] },
    { name: 'date strings', list: 'dateStrings', make: date, change: (s, v) => { s.format = v; }, value: 'yyyy-MM-dd', want: [['mfg', 'yyyy-MM-dd', true]] },
    { name: 'shortcuts', list: 'hotkeys', make: key, change: (s, v) => { s.action = v; }, value: 'open', want: [['^m', 'open', true]] },
  ];
  const shown = { snippets: s => [s.trigger, s.text], dateStrings: s => [s.trigger, s.format], hotkeys: s => [s.keys, s.action] };
  for (const c of cases) {
    const { list = 'snippets', make = snip, change = text } = c;
    const rec = (d, id) => d[list].find(s => s.id === id);
    const got = p => live(p.data[list]).map(s => [...shown[list](s), s.enabled !== false]);
    await t.test(c.name, () => inTime(async () => {
      const w = world({ lastOnly: true });
      const A = w.pc('A', { [list]: [make('0-a', 'mfg')] });
      const B = w.pc('B', { [list]: [make('b-1', 'mfg')] });
      const C = w.pc('C');
      await w.pass(B);
      await w.pass(C);
      // C's user edits its copy of B's record; C does not pass yet.
      await w.edit(C, (d, now) => { const s = rec(d, 'b-1'); change(s, c.value || 'Hallo und tschüss'); s.updatedAt = now(); });
      // A meets B's record as its twin and joins it.
      await w.pass(A);
      assert.equal(rec(A.data, 'b-1').joinedTo, '0-a', `${c.name}: joined on A`);
      if (c.keptEdit) await w.edit(A, (d, now) => { const s = rec(d, '0-a'); s.enabled = false; s.updatedAt = now(); });
      if (c.secondEdit) {
        for (const p of [C, A]) await w.pass(p);
        await w.edit(B, (d, now) => { const s = rec(d, 'b-1'); change(s, 'Servus'); s.updatedAt = now(); });
      }
      // Two passes each; the edit replaces the join's row, and the
      // computers that knew of the join settle it only after the editor's
      // last pass.
      const pcs = { A, B, C };
      for (const n of c.order || 'ACBCBA') await w.pass(pcs[n]);
      for (const p of [A, B, C]) {
        assert.deepEqual(got(p), c.want, `${c.name}: ${p.name}`);
        assert.deepEqual(live(p.data[list]).map(s => s.id), ['0-a'], `${c.name}: one record on ${p.name}`);
      }
    }));
  }
});

test('a version that a first pass sends after the account\'s newer deletion of it does not bring the record back on a computer that never held it', async t => {
  const cases = [
    { name: 'deleted after the version B sends' },
    { name: 'B\'s user edits it after the deletion', editAfter: true, want: [['adr', 'B-Straße', true]] },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world();
      // A and B hold the record from another account; the account has never seen it.
      const r = snip('r-1', 'adr', { text: 'Straße' });
      const A = w.pc('A', { snippets: [r] });
      const B = w.pc('B', { snippets: [r] });
      const C = w.pc('C');
      await w.edit(A, (d, now) => markDeleted(find(d, 'r-1'), now()));
      if (c.editAfter) await w.edit(B, (d, now) => { const s = find(d, 'r-1'); s.text = 'B-Straße'; s.updatedAt = now(); });
      // The deletion is the account's first row of it; C takes nothing of a record it never held.
      await w.pass(A);
      await w.pass(C);
      // B's first pass sends every record, the older version too.
      await w.pass(B);
      for (const p of [C, A, B, C]) await w.pass(p);
      for (const p of [A, B, C]) assert.deepEqual(liveSnips(p), c.want || [], `${c.name}: ${p.name}`);
    }));
  }
});

// The editing computer sent its edit, then its user deleted the copy before
// the answer told of the join: the edit had left it and is the kept one's;
// the deletion, made without knowing of the join, leaves the kept one be.
// An edit deleted before any pass never left its computer.
test('an edit of a joined copy that left its computer before the user deleted the copy is an edit of the kept one everywhere', async t => {
  const cases = [
    { name: 'deleted while the pass that sent the edit waits, every row kept', during: true, want: [['mfg', 'Hallo und tschüss', true]] },
    { name: 'deleted while the pass that sent the edit waits, only the last row kept', during: true, lastOnly: true, want: [['mfg', 'Hallo und tschüss', true]] },
    { name: 'edited and deleted before any pass', want: [['mfg', 'Hallo', true]] },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world({ lastOnly: !!c.lastOnly });
      const A = w.pc('A', { snippets: [snip('0-a', 'mfg')] });
      const B = w.pc('B', { snippets: [snip('b-1', 'mfg')] });
      const C = w.pc('C');
      await w.pass(B);
      await w.pass(C);
      await w.pass(A);
      assert.equal(find(A.data, 'b-1').joinedTo, '0-a', `${c.name}: joined on A`);
      // C's user edits its copy of B's record, not knowing of the join.
      await w.edit(C, (d, now) => { const s = find(d, 'b-1'); s.text = 'Hallo und tschüss'; s.updatedAt = now(); });
      const del = (d, now) => markDeleted(find(d, 'b-1'), now());
      if (c.during) w.service.during = del; else await w.edit(C, del);
      for (const p of [C, A, B, C, A, B]) await w.pass(p);
      for (const p of [A, B, C]) {
        assert.deepEqual(liveSnips(p), c.want, `${c.name}: ${p.name}`);
        assert.deepEqual(live(p.data.snippets).map(s => s.id), ['0-a'], `${c.name}: one record on ${p.name}`);
      }
    }));
  }
});

// B gives its x-9 up for the account's identical a-1, made before A's user
// edited x-9 and then deleted it: A's edit had left A and is the newest
// edit of the one record they are now; the deletion did not know of it.
test('a record given up at a first sign-in for one made before an edit of its id elsewhere takes that edit', async t => {
  const cases = [
    { name: 'the edit sent before the deletion', sent: true, want: [['mfg', 'Servus', true]] },
    { name: 'edited and deleted before any pass', sent: false, want: [['mfg', 'Hallo', true]] },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world();
      const A = w.pc('A', { snippets: [snip('x-9', 'mfg')] });
      const C = w.pc('C');
      await w.pass(A);
      // B holds x-9 from another account.
      const B = w.pc('B', { snippets: [snip('x-9', 'mfg')] }, false);
      await w.edit(C, (d, now) => d.snippets.push(snip('a-1', 'mfg', { updatedAt: now() })));
      await w.edit(A, (d, now) => { const s = find(d, 'x-9'); s.text = 'Servus'; s.updatedAt = now(); });
      if (c.sent) await w.pass(A);
      await w.edit(A, (d, now) => markDeleted(find(d, 'x-9'), now()));
      await w.pass(A);
      await w.pass(C);
      assert.equal(await w.firstSignIn(B), true, c.name + ': B is asked');
      assert.equal(find(B.data, 'x-9').deletedAt != null, true, c.name + ': x-9 became a-1 on B');
      for (const p of [A, B, C, A, B, C]) await w.pass(p);
      for (const p of [A, B, C]) {
        assert.deepEqual(liveSnips(p), c.want, `${c.name}: ${p.name}`);
        assert.deepEqual(live(p.data.snippets).map(s => s.id), ['a-1'], `${c.name}: one record on ${p.name}`);
      }
    }));
  }
});

// B deleted the record while signed in elsewhere and then signs in to this
// account again: the account's version is no new record beside the
// deletion; the newer of the two wins, as in any pass.
test('a first sign-in on a computer that holds the account\'s record as deleted adds no copy of it', async t => {
  const cases = [
    { name: 'deleted after the account\'s version', want: [] },
    { name: 'the account\'s version edited after the deletion', editAfter: true, want: [['mfg', 'A-Text', true]] },
  ];
  for (const c of cases) {
    for (const own of [false, true]) {
      await t.test(`${c.name}${own ? ', B asked for its own record' : ''}`, () => inTime(async () => {
        const w = world();
        const A = w.pc('A', { snippets: [snip('a-1', 'mfg')] });
        await w.pass(A);
        const B = w.pc('B', own ? { snippets: [snip('b-own', 'adr', { text: 'nur B' })] } : {});
        await w.pass(B);
        const editA = () => w.edit(A, (d, now) => { const s = find(d, 'a-1'); s.text = 'A-Text'; s.updatedAt = now(); });
        if (!c.editAfter) await editA();
        await w.pass(A);
        // B's user changes to another account, deletes the record there, and comes back.
        await w.edit(B, (d, now) => { markDeleted(find(d, 'a-1'), now()); delete d.sync; });
        if (c.editAfter) {
          await editA();
          await w.pass(A);
        }
        await w.firstSignIn(B);
        for (const p of [A, B, A, B]) await w.pass(p);
        for (const p of [A, B]) {
          assert.deepEqual(liveSnips(p).filter(s => s[0] === 'mfg'), c.want, `${c.name}: ${p.name}`);
          assert.ok(live(p.data.snippets).every(s => s.trigger !== 'mfg' || s.id === 'a-1'), `${c.name}: no copy on ${p.name}`);
        }
      }));
    }
  }
});

// A's join reached the account, but the kept one's only row there is the
// "Geheim" switch of its computer, whose user did not know of the join: a
// computer that never held the kept one brings the joined one back too.
test('a record joined into one switched "Geheim" where the join was not known comes back on a computer that never held the kept one', async t => {
  for (const lastOnly of [false, true]) {
    const name = lastOnly ? 'service keeps only the last row of a record' : 'service keeps every row';
    await t.test(name, () => inTime(async () => {
      const w = world({ lastOnly });
      // "a-1" is smaller than "b-1": A's snippet is joined into B's.
      const A = w.pc('A', { snippets: [snip('b-1', 'mfg')] });
      const B = w.pc('B', { snippets: [snip('a-1', 'mfg')] });
      const C = w.pc('C');
      await w.pass(B);
      await w.pass(A);
      assert.equal(find(A.data, 'b-1').joinedTo, 'a-1', `${name}: joined on A`);
      const secret = (d, now) => { const s = find(d, 'a-1'); s.updatedAt = now(); setLocalOnly(s, 'snippet', true, d); };
      // B's user keeps the record to this computer before B learns of the join; so does A's.
      await w.edit(B, secret);
      await w.edit(A, secret);
      for (const p of [B, A, C, A, B, C]) await w.pass(p);
      for (const p of [A, B, C]) {
        const shared = live(p.data.snippets).filter(s => !s.localOnly);
        assert.deepEqual(shared.map(s => [s.id, s.text]), [['b-1', 'Hallo']], `${name}: the joined one lives on on ${p.name}`);
      }
    }));
  }
});

test('a joined copy that an edit made after the kept one\'s deletion brings back stands for the kept one: menu entries follow it everywhere', () => inTime(async () => {
  const w = world();
  const A = w.pc('A', { snippets: [snip('s1', 'tel')] });
  const B = w.pc('B', { settings: stamped(menus(['s0'])) });
  const C = w.pc('C');
  for (const p of [A, B, C]) await w.pass(p);
  // B's user makes the same snippet again, in a menu; B's pass joins s1 into it.
  await w.edit(B, (d, now) => d.snippets.push(snip('s0', 'tel', { updatedAt: now() })));
  await w.pass(B);
  await w.pass(B);
  assert.equal(find(B.data, 's1').joinedTo, 's0', 'B joined');
  // A's user deletes s0, knowing of the join; then C's user, who has not
  // heard of either, edits s1.
  await w.pass(A);
  await w.edit(A, (d, now) => markDeleted(find(d, 's0'), now()));
  await w.pass(A);
  await w.edit(C, (d, now) => { const e = find(d, 's1'); e.text = 'Grüße'; e.updatedAt = now(); });
  for (const p of [C, A, B, C, A, B]) await w.pass(p);
  for (const p of [A, B, C]) {
    assert.deepEqual(live(p.data.snippets).map(e => [e.id, e.text]), [['s1', 'Grüße']], p.name);
    assert.deepEqual(p.data.settings.ctxMenus[0].items.map(i => i.ref), ['s1'], `the menu entry on ${p.name}`);
  }
}));

test('two versions of a record under one time end as the same one everywhere, also where the one that loses the tie reaches a service that keeps only each record\'s last row after the other', async t => {
  // Two joins into the same version of "Arbeit", made apart (under another
  // account, or before either computer heard of the other's): one time, two
  // bodies. Which one wins the tie depends on the ids joined.
  const arbeit = joined => ({ id: 'c1', name: 'Arbeit', sortOrder: 0, updatedAt: '2026-01-01T00:00:00.001Z', deletedAt: null, joined: { [joined]: '2026-01-01T00:00:00.001Z' } });
  const gone = id => ({ id, name: 'Arbeit', sortOrder: 0, updatedAt: '2026-01-01T00:00:00.001Z', deletedAt: '2026-01-01T00:00:00.001Z', joinedTo: 'c1' });
  for (const lastOnly of [false, true]) {
    for (const [onA, onB] of [['c2', 'c3'], ['c3', 'c2']]) {
      await t.test(`${lastOnly ? 'only the last row of a record' : 'every row'}: A joined ${onA}, B joined ${onB}`, () => inTime(async () => {
        const w = world({ lastOnly });
        const A = w.pc('A', { categories: [arbeit(onA), gone(onA)] });
        const B = w.pc('B', { categories: [arbeit(onB), gone(onB)] });
        const C = w.pc('C');
        for (const p of [A, B, C, A, B, C]) await w.pass(p);
        const kept = p => JSON.stringify(p.data.categories.find(c => c.id === 'c1'));
        for (const p of [A, B, C]) {
          assert.deepEqual(live(p.data.categories).map(x => x.id), ['c1'], `one "Arbeit" on ${p.name}`);
          assert.equal(kept(p), kept(A), `${p.name} holds "Arbeit" as A does`);
        }
      }));
    }
  }
});

test('a snippet filed under a category joined into one a user deleted knowing of the join goes to one of that name made after the deletion, else stays without one', async t => {
  const cat = (id, name, t = '2026-01-01T00:00:00.000Z') => ({ id, name, sortOrder: 0, updatedAt: t, deletedAt: null });
  // C's "Privat" with an id either side of the kept one's; made before the
  // deletion (the deletion did not know it) or after it.
  const cases = [];
  for (const other of ['c0', 'c3']) {
    for (const fileFirst of [false, true]) cases.push({ other, fileFirst, madeAfter: false });
    cases.push({ other, fileFirst: false, madeAfter: true });
  }
  for (const c of cases) {
    for (const lastOnly of [false, true]) {
      const name = `the other "Privat" ${c.other} made ${c.madeAfter ? 'after' : 'before'} the deletion, ${c.fileFirst ? 'filed before' : 'filed after'} it, ${lastOnly ? 'only the last row of a record' : 'every row'}`;
      await t.test(name, () => inTime(async () => {
        const w = world({ lastOnly });
        const A = w.pc('A', { categories: [cat('c1', 'Privat')] });
        const B = w.pc('B', { categories: [cat('c2', 'Privat')], snippets: [snip('s1', 'mfg')] });
        const C = w.pc('C');
        // A joins B's "Privat" into its own; B does not hear of it.
        await w.pass(B);
        await w.pass(A);
        const make = () => w.edit(C, (d, now) => d.categories.push(cat(c.other, 'Privat', now())));
        const file = () => w.edit(B, (d, now) => { const s = find(d, 's1'); s.categoryId = 'c2'; s.updatedAt = now(); });
        if (!c.madeAfter) await make();
        if (c.fileFirst) await file();
        // A's user deletes "Privat", which holds B's joined one.
        await w.edit(A, (d, now) => { const x = d.categories.find(k => k.id === 'c1'); x.deletedAt = x.updatedAt = now(); });
        await w.pass(A);
        if (c.madeAfter) await make();
        if (!c.fileFirst) await file();
        for (const p of [C, B, A, C, B, A]) await w.pass(p);
        for (const p of [A, B, C]) {
          assert.deepEqual(live(p.data.categories).map(x => x.id), [c.other], `${p.name}: C's "Privat" alone`);
          const s = find(p.data, 's1');
          const filed = p.data.categories.find(x => x.id === s.categoryId);
          if (c.madeAfter) assert.equal(s.categoryId, c.other, `${p.name}: filed under the "Privat" made after the deletion`);
          else assert.ok(!filed || filed.deletedAt, `${p.name}: filed under no live category: ${JSON.stringify(s.categoryId)}`);
        }
      }));
    }
  }
});
