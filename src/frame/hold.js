// Work that an action from the engine must not cut into: a question to the
// user and the save that waits for its answer. An action that arrives
// meanwhile runs once all such work has ended.
let held = 0;
let waiting = [];

export async function holding(work) {
  held++;
  try {
    return await work();
  } finally {
    held--;
    if (!held) {
      const ready = waiting;
      waiting = [];
      for (const resolve of ready) resolve();
    }
  }
}

export function isHeld() { return held > 0; }

// Settles once nothing is held.
export function released() {
  return held ? new Promise(resolve => waiting.push(resolve)) : Promise.resolve();
}
