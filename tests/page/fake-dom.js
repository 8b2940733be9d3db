// A small stand-in for the page's document: elements by id that keep their
// text, markup and hidden flag, enough for the features' glue to run in node.
function element(id) {
  const classes = new Set();
  return {
    id, innerHTML: '', textContent: '', value: '', hidden: false, disabled: false, tagName: 'DIV',
    classList: {
      add: (...c) => c.forEach(x => classes.add(x)),
      remove: (...c) => c.forEach(x => classes.delete(x)),
      toggle: (c, on) => { if (on ?? !classes.has(c)) classes.add(c); else classes.delete(c); },
      contains: c => classes.has(c),
    },
    style: { setProperty() {} },
    setAttribute() {}, getAttribute() { return null; }, focus() {}, addEventListener() {},
    querySelector: () => null, querySelectorAll: () => [],
  };
}

export function installFakeDom() {
  const els = new Map();
  const byId = id => { if (!els.has(id)) els.set(id, element(id)); return els.get(id); };
  byId('ov').hidden = true;
  byId('xov').hidden = true;
  byId('upd').hidden = true;
  globalThis.document = {
    getElementById: byId,
    querySelector: () => null,
    querySelectorAll: () => [],
    activeElement: null,
    documentElement: element('html'),
    addEventListener() {},
  };
  return byId;
}
