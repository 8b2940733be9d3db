// A stand-in for the program's bridge. An answer is a value, an Error (the
// call fails with its message), a function of the arguments, or a list whose
// entries answer one call each (the last one every later call). Answers the
// list of calls made, as [name, args].
import { installIo } from '../../src/frame/io.js';

export function fakeBridge(answers = {}) {
  const calls = [];
  installIo({
    bridge: true,
    call(name, args) {
      calls.push([name, args]);
      let a = answers[name];
      if (Array.isArray(a)) a = a.length > 1 ? a.shift() : a[0];
      const v = typeof a === 'function' ? a(args) : a;
      return v instanceof Error ? Promise.reject(v.message) : Promise.resolve(v === undefined ? null : v);
    },
    listen() {}, localGet: () => null, localSet() {}, notify() {},
  });
  return calls;
}

// Lets the fake's answers and the page's awaits run: one turn of the event
// loop, or turns until `check` holds.
export const tick = () => new Promise(r => setImmediate(r));
export async function until(check, what) {
  for (let i = 0; i < 200; i++) { if (check()) return; await tick(); }
  throw new Error('never: ' + what);
}
