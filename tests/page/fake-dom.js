// Just enough of a document for dialog code under Node: every id exists on
// first use, and markup written into an element makes the ids it names, so
// tests can fill a dialog's fields and read its texts.
class FakeElement {
  constructor(doc, id) {
    this.doc = doc;
    this.id = id;
    this.value = '';
    this.checked = false;
    this.disabled = false;
    this.hidden = false;
    this.textContent = '';
    this.attrs = {};
    this.classes = new Set();
    this.style = { setProperty() {} };
    this.scrollTop = 0;
    this.html = '';
    const classes = this.classes;
    this.classList = {
      add: (...c) => c.forEach(x => classes.add(x)),
      remove: (...c) => c.forEach(x => classes.delete(x)),
      toggle: (c, on) => ((on === undefined ? !classes.has(c) : on) ? classes.add(c) : classes.delete(c)),
      contains: c => classes.has(c),
    };
  }
  get innerHTML() { return this.html; }
  set innerHTML(markup) {
    this.html = markup;
    for (const m of String(markup).matchAll(/\sid="([^"]+)"/g)) this.doc.fresh(m[1]);
  }
  get firstElementChild() { return this.doc.byId(this.id + '>'); }
  get isConnected() { return true; }
  querySelector() { return null; }
  querySelectorAll() { return []; }
  setAttribute(k, v) { this.attrs[k] = String(v); }
  getAttribute(k) { return k in this.attrs ? this.attrs[k] : null; }
  removeAttribute(k) { delete this.attrs[k]; }
  remove() { this.doc.els.delete(this.id); }
  focus() { this.doc.activeElement = this; }
  select() {}
  addEventListener() {}
  dispatchEvent() { return true; }
  appendChild() {}
  closest() { return null; }
  contains(e) { return e === this; }
  matches() { return false; }
}

export function installFakeDom() {
  const doc = {
    els: new Map(),
    activeElement: null,
    byId(id) {
      if (!doc.els.has(id)) doc.els.set(id, new FakeElement(doc, id));
      return doc.els.get(id);
    },
    fresh(id) { doc.els.set(id, new FakeElement(doc, id)); },
    getElementById: id => doc.byId(id),
    // Only the page's question "is an overlay open?" is answered: by the
    // elements a test marked with the class "overlay".
    querySelector: sel => (sel === '.overlay:not([hidden])'
      ? [...doc.els.values()].find(e => e.classList.contains('overlay') && e.hidden === false) || null : null),
    documentElement: null,
    body: null,
    addEventListener() {},
    createElement: () => new FakeElement(doc, ''),
  };
  doc.documentElement = new FakeElement(doc, 'html');
  doc.body = new FakeElement(doc, 'body');
  globalThis.document = doc;
  return doc;
}
