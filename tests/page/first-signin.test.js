// A second computer's first sign-in when it already holds some of the
// account's snippets: with the dialog's choices as they start, or as the
// user sets them, every computer ends with the newer edit of each record,
// each trigger inserting the version its user kept, and no record twice.
// Ids decide collisions, so each case runs in both orders of the ids.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-dom.js';
import { run, setFirstSignIn } from '../../src/features/sync.js';
import { syncFirst } from '../../src/features/sync-first.js';
import { markDeleted } from '../../src/rules/base.js';
import { setLocalOnly } from '../../src/rules/model.js';
import { live, fakeClock, world } from './sync-pcs.js';

const dom = installFakeDom();
dom.querySelector = () => null;
setFirstSignIn(syncFirst);

const T0 = '2025-06-01T00:00:00.000Z';
// Later than anything the test's clock reaches.
const LATER = '2027-01-01T00:00:00.000Z';
const snip = (id, trigger, text, extra = {}) => ({ id, trigger, text, mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null, ...extra });
const cat = (id, name) => ({ id, name, sortOrder: 0, updatedAt: T0, deletedAt: null });
// What typing each trigger inserts on a computer.
const typed = p => live(p.data.snippets).map(s => [s.trigger, s.text]).sort();
// Ids "0-…" sort before and "z-…" after any other: D's record the smaller or the greater.
const ORDERS = [{ name: 'D\'s id smaller', a: 'z-a', d: '0-d' }, { name: 'D\'s id greater', a: '0-a', d: 'z-d' }];
const choose = res => xs => {
  for (const it of xs.items) if (it.status !== 'same') xs.choice[it.id] = { take: true, res };
};

async function inTime(fn) {
  const restore = fakeClock();
  try { await fn(); } finally { restore(); clearTimeout(run.timer); }
}

// A holds the account; D signs in for the first time (with the choice, or
// with the dialog as it starts); then every computer passes twice, and C,
// a third computer, signs in with nothing of its own.
// `edits` {A, D}: what each user does after A's first pass, in that order.
async function signInBeside(aLists, dLists, pick, edits = {}) {
  const w = world();
  const A = w.pc('A', aLists);
  const D = w.pc('D', dLists, false);
  const C = w.pc('C', {}, false);
  await w.pass(A);
  for (const [p, fn] of [[A, edits.A], [D, edits.D]]) if (fn) await w.edit(p, fn);
  if (edits.A) await w.pass(A);
  const asked = await w.firstSignIn(D, pick);
  for (let i = 0; i < 2; i++) for (const p of [A, D]) await w.pass(p);
  await w.firstSignIn(C);
  for (const p of [A, D, C]) await w.pass(p);
  return { A, D, C, asked };
}

test('the same record in two versions: the newer one wins on every computer, unless the user keeps the older one', async t => {
  // The user edits the record's text, as the editor saves it.
  const retext = text => (d, now) => Object.assign(d.snippets.find(s => s.id === 'x-mfg'), { text, updatedAt: now() });
  const cases = [
    { name: 'the account\'s is newer, as the dialog starts', edits: { A: retext('Neu von A') }, pick: null, want: 'Neu von A' },
    { name: 'this computer\'s is newer, as the dialog starts', edits: { A: retext('Neu von A'), D: retext('Neu von D') }, pick: null, want: 'Neu von D' },
    { name: 'the account\'s is newer, "Ersetzen"', edits: { A: retext('Neu von A') }, pick: choose('replace'), want: 'Neu von A' },
    { name: 'the account\'s is newer, the older one kept with "Überspringen"', edits: { A: retext('Neu von A') }, pick: choose('skip'), want: 'Alt' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      // D was set up from an export of A; it holds its own snippet beside,
      // so that the dialog is shown.
      const { A, D, C, asked } = await signInBeside({ snippets: [snip('x-mfg', 'mfg', 'Alt')] },
        { snippets: [snip('x-mfg', 'mfg', 'Alt'), snip('d-tel', 'tel', 'Tel D')] }, c.pick, c.edits);
      assert.equal(asked, true, c.name + ': the dialog was shown');
      for (const p of [A, D, C]) assert.deepEqual(typed(p), [['mfg', c.want], ['tel', 'Tel D']], `${c.name}: on ${p.name}`);
    }));
  }
});

test('two records on one trigger: the one the user kept holds it on every computer, the other lives on under the next free one', async t => {
  const cases = [
    { name: 'as the dialog starts', pick: null, sig: 'Gruß D', held: 'D' },
    { name: '"Überspringen"', pick: choose('skip'), sig: 'Gruß D', held: 'D' },
    { name: '"Beide behalten"', pick: choose('both'), sig: 'Gruß A', held: 'both' },
  ];
  for (const c of cases) {
    for (const o of ORDERS) {
      await t.test(`${c.name}, ${o.name}`, () => inTime(async () => {
        const { A, D, C } = await signInBeside({ snippets: [snip(o.a + '-sig', 'sig', 'Gruß A')] },
          { snippets: [snip(o.d + '-sig', 'sig', 'Gruß D')] }, c.pick);
        const other = c.sig === 'Gruß D' ? 'Gruß A' : 'Gruß D';
        const both = [['sig', c.sig], ['sig2', other]];
        for (const p of [A, C]) assert.deepEqual(typed(p), both, `${c.name}, ${o.name}: on ${p.name}`);
        // The computer that declined the account's record need not hold it.
        const onD = typed(D);
        assert.deepEqual(onD, c.held === 'D' ? onD.length === 1 ? [['sig', c.sig]] : both : both, `${c.name}, ${o.name}: on D`);
      }));
    }
  }
});

test('one snippet in two versions under two ids (another category or mode): one record on every computer, the newer version', async t => {
  const cases = [
    { name: 'the account\'s is newer', aTime: LATER, dTime: T0, want: ['Arbeit', 'confirm'] },
    { name: 'this computer\'s is newer', aTime: T0, dTime: LATER, want: ['', 'instant'] },
  ];
  for (const c of cases) {
    for (const o of ORDERS) {
      await t.test(`${c.name}, ${o.name}`, () => inTime(async () => {
        const mine = { mode: 'instant', updatedAt: c.dTime };
        const theirs = { mode: 'confirm', categoryId: 'c-arbeit', updatedAt: c.aTime };
        const { A, D, C } = await signInBeside(
          { categories: [cat('c-arbeit', 'Arbeit')], snippets: [snip(o.a + '-mfg', 'mfg', 'Mit freundlichen Grüßen', theirs), snip(o.a + '-gr', 'gr', 'Grüße', theirs)] },
          { snippets: [snip(o.d + '-mfg', 'mfg', 'Mit freundlichen Grüßen', mine), snip(o.d + '-gr', 'gr', 'Grüße', mine), snip('d-tel', 'tel', 'Tel D')] }, null);
        for (const p of [A, D, C]) {
          const names = new Map(live(p.data.categories).map(x => [x.id, x.name]));
          const got = live(p.data.snippets).filter(s => s.trigger !== 'tel').map(s => [s.trigger, s.text, names.get(s.categoryId) || '', s.mode]).sort();
          assert.deepEqual(got, [['gr', 'Grüße', ...c.want], ['mfg', 'Mit freundlichen Grüßen', ...c.want]], `${c.name}, ${o.name}: on ${p.name}`);
        }
        assert.deepEqual(live(A.data.snippets).map(s => s.id).sort(), live(D.data.snippets).map(s => s.id).sort(), `${c.name}, ${o.name}: the same records`);
      }));
    }
  }
});

test('"Beide behalten" ends with exactly the two versions, under the account\'s id and one more', async t => {
  for (const o of ORDERS) {
    await t.test(o.name, () => inTime(async () => {
      const { A, D, C } = await signInBeside({ snippets: [snip(o.a + '-tel', 'tel', '0123 A')] },
        { snippets: [snip(o.d + '-tel', 'tel', 'Tel D')] }, choose('both'));
      for (const p of [A, D, C]) {
        assert.deepEqual(typed(p), [['tel', '0123 A'], ['tel2', 'Tel D']], `${o.name}: on ${p.name}`);
        assert.deepEqual(live(p.data.snippets).map(s => s.id).sort(), [o.a + '-tel', o.d + '-tel'].sort(), `${o.name}: the two records on ${p.name}`);
      }
    }));
  }
});

test('a shortcut that gave up its keys to one its user kept at a first sign-in, then took a twin in, comes back as the twin when a user deletes it elsewhere', async t => {
  const hk = (id, action, keys) => ({ id, module: 'google', action, keys, enabled: true, updatedAt: T0, deletedAt: null });
  // Either service; the shortcut deleted on A: before or after the keys were given up there.
  const cases = [
    { name: 'every row kept, A deletes before it learns of anything', lastOnly: false, learn: false },
    { name: 'only each record\'s last row kept, A deletes before it learns of anything', lastOnly: true, learn: false },
    { name: 'only each record\'s last row kept, A deletes once it knows the keys went', lastOnly: true, learn: true },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const w = world({ lastOnly: c.lastOnly });
      // "h5" < "h6" < "h7": C's new shortcut joins A's, D's would yield to it but for the choice.
      const A = w.pc('A', { hotkeys: [hk('h5', 'gmaps', '^!a')] });
      const D = w.pc('D', { hotkeys: [hk('h7', 'youtube', '^!a')] }, false);
      const C = w.pc('C', {});
      await w.pass(A);
      await w.pass(C);
      assert.equal(await w.firstSignIn(D, choose('skip')), true, c.name + ': D is asked');
      await w.pass(D);
      if (c.learn) await w.pass(A);
      // C's user makes the same shortcut without keys; C joins it into A's, which has none now.
      await w.edit(C, (d, now) => d.hotkeys.push({ ...hk('h6', 'gmaps', ''), updatedAt: now() }));
      await w.pass(C);
      // A's user deletes A's, not knowing of the join.
      await w.edit(A, (d, now) => markDeleted(d.hotkeys.find(h => h.id === 'h5'), now()));
      for (let i = 0; i < 2; i++) for (const p of [A, C, D]) await w.pass(p);
      for (const p of [A, C, D]) {
        assert.deepEqual(live(p.data.hotkeys).map(h => [h.id, h.action, h.keys]).sort(),
          [['h6', 'gmaps', ''], ['h7', 'youtube', '^!a']], `${c.name}: on ${p.name}`);
      }
    }));
  }
});

test('a record replaced by the account\'s version at a first sign-in keeps what its user kept it over, and every computer ends with that one version', async t => {
  // D's user kept D's version over "s-other" at an earlier first sign-in (on another account).
  const cases = [
    { name: 'the account\'s version names no choice', theirs: {}, want: { 's-other': '2025-07-01T00:00:00.000Z' } },
    { name: 'the account\'s version names a later choice over the same record', theirs: { 's-other': '2025-08-01T00:00:00.000Z' }, want: { 's-other': '2025-08-01T00:00:00.000Z' } },
    { name: 'the account\'s version names another choice', theirs: { 's-third': '2025-08-01T00:00:00.000Z' },
      want: { 's-other': '2025-07-01T00:00:00.000Z', 's-third': '2025-08-01T00:00:00.000Z' } },
  ];
  for (const c of cases) {
    await t.test(c.name, () => inTime(async () => {
      const theirs = snip('x-adr', 'adr', 'Neue Adresse', { updatedAt: '2025-09-01T00:00:00.000Z', ...(Object.keys(c.theirs).length ? { keptOver: c.theirs } : {}) });
      const mine = snip('x-adr', 'adr', 'Alte Adresse', { keptOver: { 's-other': '2025-07-01T00:00:00.000Z' } });
      const { A, D, C } = await signInBeside({ snippets: [theirs] }, { snippets: [mine] }, choose('replace'));
      for (const p of [A, D, C]) {
        const x = live(p.data.snippets).find(s => s.id === 'x-adr');
        assert.deepEqual([x.text, x.keptOver], ['Neue Adresse', c.want], `${c.name}: on ${p.name}`);
        assert.deepEqual(x, live(A.data.snippets).find(s => s.id === 'x-adr'), `${c.name}: ${p.name} holds A's version`);
      }
    }));
  }
});

test('a "Geheim" record the user gives up for the account\'s at a first sign-in carries no choice over another of the account\'s on its trigger', async t => {
  const date = (id, trigger) => ({ id, trigger, format: 'dd.MM.yyyy', mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null });
  const typedOn = p => [...live(p.data.snippets), ...live(p.data.dateStrings)].filter(e => e.id !== 'd-tel').map(e => [e.id, e.trigger]).sort();
  for (const o of ORDERS) {
    await t.test(o.name, () => inTime(async () => {
      const w = world();
      const A = w.pc('A', { snippets: [snip(o.a + '-sig', 'sig', 'Gruß A')] });
      const E = w.pc('E', { dateStrings: [date('e-sig', 'sig')] }, false);
      const D = w.pc('D', { snippets: [snip(o.d + '-sig', 'sig', 'Gruß D', { localOnly: true }), snip('d-tel', 'tel', 'Tel D')] }, false);
      await w.pass(A);
      // E's user keeps E's date on "sig" over A's snippet.
      assert.equal(await w.firstSignIn(E, choose('skip')), true, o.name + ': E is asked');
      await w.pass(E);
      // D's user takes A's snippet for D's "Geheim" one and declines E's date.
      const asked = await w.firstSignIn(D, xs => {
        for (const it of xs.items) if (it.status === 'clash') xs.choice[it.id] = { take: it.kind === 'snippet', res: 'replace' };
      });
      assert.equal(asked, true, o.name + ': D is asked');
      for (let i = 0; i < 2; i++) for (const p of [A, E, D]) await w.pass(p);
      // E declined A's snippet, D E's date: each holds the one it took.
      assert.deepEqual(typedOn(A), [[o.a + '-sig', 'sig2'], ['e-sig', 'sig']].sort(), `${o.name}: on A`);
      assert.deepEqual(typedOn(E), [['e-sig', 'sig']], `${o.name}: on E`);
      assert.deepEqual(typedOn(D), [[o.a + '-sig', 'sig2']], `${o.name}: on D`);
    }));
  }
});

test('a choice over another record made for a record the same dialog makes the account\'s holds for that one, whichever item comes first', async t => {
  const date = (id, trigger, format) => ({ id, trigger, format, mode: 'instant', enabled: true, updatedAt: T0, deletedAt: null });
  // Each computer's own version: a text, or a date format, of its own.
  const FORMATS = { A: 'dd.MM.yyyy', E: 'HH:mm', D: 'yyMMdd' };
  const on = (kind, id, who) => (kind === 'snippet' ? { snippets: [snip(id, 'sig', 'Gruß ' + who)] } : { dateStrings: [date(id, 'sig', FORMATS[who])] });
  const typedOn = p => [...live(p.data.snippets), ...live(p.data.dateStrings)].filter(e => e.id !== 'd-tel').map(e => [e.id, e.trigger]).sort();
  // The dialog lists snippets before dates: with D's record a snippet the
  // item that replaces it comes first, with a date the one that keeps it.
  const cases = [
    { name: 'the replacing item first', a: 'snippet', e: 'date' },
    { name: 'the keeping item first', a: 'date', e: 'snippet' },
  ];
  for (const c of cases) {
    for (const o of ORDERS) {
      await t.test(`${c.name}, ${o.name}`, () => inTime(async () => {
        const w = world();
        const A = w.pc('A', on(c.a, o.a + '-sig', 'A'));
        const E = w.pc('E', on(c.e, 'e-sig', 'E'), false);
        const mine = on(c.a, o.d + '-sig', 'D');
        const D = w.pc('D', { ...mine, snippets: [...(mine.snippets || []), snip('d-tel', 'tel', 'Tel D')] }, false);
        await w.pass(A);
        // E's user keeps E's record on "sig" over A's.
        assert.equal(await w.firstSignIn(E, choose('skip')), true, `${c.name}, ${o.name}: E is asked`);
        await w.pass(E);
        // D's user takes A's record for D's own and keeps it over E's: the later choice.
        const asked = await w.firstSignIn(D, xs => {
          for (const it of xs.items) if (it.status === 'clash') xs.choice[it.id] = it.inc.id === o.a + '-sig' ? { take: true, res: 'replace' } : { take: false, res: 'skip' };
        });
        assert.equal(asked, true, `${c.name}, ${o.name}: D is asked`);
        for (let i = 0; i < 2; i++) for (const p of [A, E, D]) await w.pass(p);
        assert.deepEqual(typedOn(A), [[o.a + '-sig', 'sig'], ['e-sig', 'sig2']].sort(), `${c.name}, ${o.name}: on A`);
        assert.deepEqual(typedOn(D), [[o.a + '-sig', 'sig']], `${c.name}, ${o.name}: on D`);
      }));
    }
  }
});

test('a record kept at a first sign-in that the account held as deleted holds its trigger once another computer brings it back', async t => {
  for (const o of ORDERS) {
    await t.test(o.name, () => inTime(async () => {
      const w = world();
      // The kept record: D's copy, and B's, which B's user switches "Geheim" and back.
      const mine = o.d + '-mfg';
      const B = w.pc('B', { snippets: [snip(mine, 'mfg', 'Grüße')] });
      const C = w.pc('C', {});
      const D = w.pc('D', { snippets: [snip(mine, 'mfg', 'Grüße')] }, false);
      const secret = on => (d, now) => { const s = d.snippets.find(e => e.id === mine); s.updatedAt = now(); setLocalOnly(s, 'snippet', on, d); };
      await w.pass(B);
      await w.edit(B, secret(true));
      await w.pass(B);
      // C makes another record on the trigger the account no longer holds.
      await w.edit(C, (d, now) => d.snippets.push(snip(o.a + '-mfg', 'mfg', 'Mit freundlichen Grüßen', { updatedAt: now() })));
      await w.pass(C);
      // B's user takes it back out of "Geheim"; B has not passed since.
      await w.edit(B, secret(false));
      assert.equal(await w.firstSignIn(D, choose('skip')), true, o.name + ': D is asked');
      for (let i = 0; i < 2; i++) for (const p of [B, C, D]) await w.pass(p);
      for (const p of [B, C]) assert.deepEqual(typed(p), [['mfg', 'Grüße'], ['mfg2', 'Mit freundlichen Grüßen']], `${o.name}: on ${p.name}`);
      assert.deepEqual(typed(D), [['mfg', 'Grüße']], `${o.name}: on D`);
    }));
  }
});

test('a later choice holds its trigger when a service that keeps only each record\'s last row drops it for an edit made elsewhere before it', async t => {
  // E's user kept E's record over A's on "sig"; later D's user takes A's
  // record and keeps it over E's. A's user switched it off before D's
  // choice, and A passes only after D: the service keeps A's edit, without
  // the choice, and A gives the trigger to E's record, as it knows no other.
  for (const o of [{ name: 'A\'s id smaller', a: '0-a', e: 'z-e' }, { name: 'A\'s id greater', a: 'z-a', e: '0-e' }]) {
    await t.test(o.name, () => inTime(async () => {
      const w = world({ lastOnly: true });
      const A = w.pc('A', { snippets: [snip(o.a, 'sig', 'Gruß A')] });
      const E = w.pc('E', { snippets: [snip(o.e, 'sig', 'Gruß E')] }, false);
      const D = w.pc('D', { snippets: [snip(o.a, 'sig', 'Gruß D')] }, false);
      await w.pass(A);
      await w.firstSignIn(E, choose('skip'));
      await w.pass(E);
      await w.edit(A, (d, now) => Object.assign(d.snippets.find(s => s.id === o.a), { enabled: false, updatedAt: now() }));
      await w.firstSignIn(D, xs => {
        for (const it of xs.items) if (it.status !== 'same') xs.choice[it.id] = { take: true, res: it.status === 'clash' ? 'skip' : 'replace' };
      });
      for (let i = 0; i < 2; i++) for (const p of [A, D, E]) await w.pass(p);
      // E declined A's record: it keeps its own on "sig".
      const on = p => Object.fromEntries(live(p.data.snippets).map(s => [s.id, [s.trigger, s.text, s.enabled]]));
      for (const p of [A, D]) assert.deepEqual(on(p)[o.a], ['sig', 'Gruß A', false], `${o.name}: D's choice and A's edit on ${p.name}`);
      assert.equal(on(A)[o.e][0], 'sig2', `${o.name}: E's record yields on A`);
      assert.deepEqual(Object.keys(on(E)), [o.e], `${o.name}: E holds its own only`);
    }));
  }
});

test('a "Geheim" record joined elsewhere into another that the user gives up for the account\'s at a first sign-in becomes that one, and leaves the other as it is', async t => {
  const cases = [
    { name: 'the kept one untouched on B' },
    // B's own version of the kept one, kept in the same dialog: both choices carry the dialog's time.
    { name: 'B keeps its own version of the kept one', edit: true },
  ];
  // The account's record on the trigger: its id smaller or greater than B's.
  const orders = [{ name: 'the account\'s id smaller', y: '0-y' }, { name: 'the account\'s id greater', y: 'z-y' }];
  for (const c of cases) {
    for (const o of orders) {
      await t.test(`${c.name}, ${o.name}`, () => inTime(async () => {
        const w = world();
        // "0-k" is smaller than B's id: B's copy is joined into A's.
        const A = w.pc('A', { snippets: [snip('0-k', 'adr', 'Hallo')] });
        const B = w.pc('B', { snippets: [snip('b-x', 'adr', 'Hallo')] });
        const C = w.pc('C', {}, false);
        const mine = (d, id) => d.snippets.find(e => e.id === id);
        await w.pass(B);
        // B's user switches its copy "Geheim" before B learns of the join, then names it anew.
        await w.edit(B, (d, now) => { const s = mine(d, 'b-x'); s.updatedAt = now(); setLocalOnly(s, 'snippet', true, d); });
        await w.pass(A);
        await w.pass(B);
        await w.edit(B, (d, now) => Object.assign(mine(d, 'b-x'), { trigger: 'gr', updatedAt: now() }));
        // Another record of the account on that trigger.
        await w.edit(A, (d, now) => d.snippets.push(snip(o.y, 'gr', 'Servus', { updatedAt: now() })));
        await w.pass(A);
        if (c.edit) await w.edit(B, (d, now) => Object.assign(mine(d, '0-k'), { enabled: false, updatedAt: now() }));
        // B signs in anew; its user takes the account's "gr" for its own and keeps its "adr".
        B.data.sync = undefined;
        assert.equal(await w.firstSignIn(B, xs => {
          for (const it of xs.items) if (it.status !== 'same') xs.choice[it.id] = { take: true, res: it.status === 'clash' ? 'replace' : 'skip' };
        }), true, `${c.name}, ${o.name}: B is asked`);
        for (let i = 0; i < 2; i++) for (const p of [A, B]) await w.pass(p);
        await w.firstSignIn(C);
        for (const p of [A, B, C]) await w.pass(p);
        const want = [['adr', 'Hallo', !c.edit], ['gr', 'Servus', true]];
        for (const p of [A, B, C]) {
          assert.deepEqual(live(p.data.snippets).map(s => [s.trigger, s.text, s.enabled]).sort(), want, `${c.name}, ${o.name}: on ${p.name}`);
          assert.deepEqual(live(p.data.snippets).map(s => s.id).sort(), ['0-k', o.y].sort(), `${c.name}, ${o.name}: the two records on ${p.name}`);
        }
      }));
    }
  }
});

test('a "Geheim" record the user gives up for an older record of the account brings none of its versions from before the switch along', async t => {
  const orders = [{ name: 'the account\'s id smaller', y: '0-y' }, { name: 'the account\'s id greater', y: 'z-y' }];
  for (const o of orders) {
    await t.test(o.name, () => inTime(async () => {
      const w = world();
      // A's record is older than anything B sends; A passes only later.
      const A = w.pc('A', { snippets: [snip(o.y, 'gr', 'Servus')] });
      // B holds a record of its own beside it, so that it is asked.
      const B = w.pc('B', { snippets: [snip('b-x', 'adr', 'Hallo'), snip('b-tel', 'tel', 'Tel B')] });
      const C = w.pc('C', {}, false);
      const mine = d => d.snippets.find(e => e.id === 'b-x');
      await w.pass(B);
      await w.edit(B, (d, now) => Object.assign(mine(d), { text: 'Hallo von B', updatedAt: now() }));
      await w.pass(B);
      await w.edit(B, (d, now) => { const s = mine(d); s.updatedAt = now(); setLocalOnly(s, 'snippet', true, d); });
      await w.pass(B);
      await w.pass(A);
      await w.edit(B, (d, now) => Object.assign(mine(d), { trigger: 'gr', updatedAt: now() }));
      // B signs in anew; its user takes the account's "gr" for its own.
      B.data.sync = undefined;
      assert.equal(await w.firstSignIn(B, choose('replace')), true, `${o.name}: B is asked`);
      for (let i = 0; i < 2; i++) for (const p of [A, B]) await w.pass(p);
      await w.firstSignIn(C);
      for (const p of [A, B, C]) await w.pass(p);
      for (const p of [A, B, C]) {
        assert.deepEqual(typed(p), [['gr', 'Servus'], ['tel', 'Tel B']], `${o.name}: on ${p.name}`);
        assert.deepEqual(live(p.data.snippets).map(s => s.id).sort(), [o.y, 'b-tel'].sort(), `${o.name}: the account's record on ${p.name}`);
      }
    }));
  }
});
