// Picking a window (or a point) on the screen through the engine. At most one
// pick runs; its context says where the answer goes.
import { errText } from '../rules/base.js';
import { parsePick, pickedMessage } from '../rules/windows.js';
import { io } from '../frame/io.js';
import { toast } from '../frame/toast.js';
import { toastSaved } from '../frame/store.js';

// {kind, take(answer), cancel?()}: `take` gets the parsed window, or for a
// point request the answer text as it came.
let pickCtx = null;

export function pickContext() { return pickCtx; }

// Forgets the running pick when it is this owner's, e.g. when its dialog closes.
export function clearPick(kind) {
  if (pickCtx && (kind === undefined || pickCtx.kind === kind)) pickCtx = null;
}

const isPointMode = mode => typeof mode === 'string' && mode.startsWith('pos:');

// Asks the engine for a pick. `mode` is missing for a window, "pos:" and a
// corner for a point. Answers whether the request went out.
export async function requestPick(mode, ctx) {
  if (!io.bridge) {
    toast('Die Fensterauswahl gibt es nur in der App');
    return false;
  }
  const mine = { ...ctx, point: isPointMode(mode) };
  pickCtx = mine;
  try {
    await io.call('request_pick', mine.point ? { mode } : {});
    return true;
  } catch (e) {
    if (pickCtx === mine) pickCtx = null;
    toast((mine.point ? 'Das Auswählen ist nicht möglich: ' : 'Fensterauswahl nicht möglich: ') + errText(e));
    return false;
  }
}

export function wPick(ctx) { return requestPick(undefined, ctx); }

// The engine's answer (action `picked`).
export function wPicked(text) {
  const ctx = pickCtx;
  pickCtx = null;
  if (!ctx) return;
  if (ctx.point) { ctx.take(String(text == null ? '' : text)); return; }
  const pick = parsePick(text);
  if (ctx.take(pick) === false) return;
  // Some lists store the picked window at once; a refused save keeps its say.
  toastSaved(pickedMessage(pick));
}

// The engine never took the request (action `pickcancel`).
export function pickCancelled() {
  const ctx = pickCtx;
  pickCtx = null;
  if (ctx && typeof ctx.cancel === 'function') ctx.cancel();
  toast('Auswahl abgebrochen');
}

export const pick = {
  name: 'pick',
  hooks: { actions: { picked: text => wPicked(text), pickcancel: () => pickCancelled() } },
};
