// Smart-Search is drawn over every dialog, the general one too: while it is
// open, its keys come first and the dialog beneath keeps its own.
import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from './fake-page.js';
import { register } from '../../src/frame/register.js';
import { pageKey } from '../../src/frame/keys.js';
import { xov } from '../../src/features/xov.js';

const $ = installFakeDom();
for (const id of ['catov', 'hkov', 'wov', 'aov', 'dov']) $(id).hidden = true;

const seen = [];
register(xov);
register({ name: 'fake-palette', hooks: { overlayKeys: { ov: e => { seen.push(e.key); e.preventDefault(); } } } });

function press(key) {
  const e = { key, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, defaultPrevented: false,
    preventDefault() { this.defaultPrevented = true; } };
  pageKey(e);
  return e;
}

test('over the general dialog the palette takes Escape, Enter and the arrows; the dialog stays open', () => {
  const cases = [
    { name: 'palette over the dialog', palette: true, key: 'Escape', want: ['Escape'], dialogOpen: true },
    { name: 'arrows go to the palette', palette: true, key: 'ArrowDown', want: ['ArrowDown'], dialogOpen: true },
    { name: 'Enter goes to the palette', palette: true, key: 'Enter', want: ['Enter'], dialogOpen: true },
    { name: 'without the palette the dialog takes its Escape', palette: false, key: 'Escape', want: [], dialogOpen: false },
  ];
  for (const c of cases) {
    seen.length = 0;
    $('xov').hidden = false;
    $('ov').hidden = !c.palette;
    assert.equal(press(c.key).defaultPrevented, true, c.name);
    assert.deepEqual(seen, c.want, c.name);
    assert.equal(!$('xov').hidden, c.dialogOpen, c.name);
  }
});
