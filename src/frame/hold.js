// Work that an action from the engine must not cut into: a question to the
// user and the save that waits for its answer. An action that arrives
// meanwhile runs once all such work has ended.
let held = 0;
let waiting = [];

// Holds until the answered function is called (once).
export function hold() {
  held++;
  let done = false;
  return () => {
    if (done) return;
    done = true;
    held--;
    if (held) return;
    const ready = waiting;
    waiting = [];
    for (const resolve of ready) resolve();
  };
}

export async function holding(work) {
  const release = hold();
  try {
    return await work();
  } finally {
    release();
  }
}

export function isHeld() { return held > 0; }

// Settles once nothing is held.
export function released() {
  return held ? new Promise(resolve => waiting.push(resolve)) : Promise.resolve();
}
