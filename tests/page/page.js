// The page's modules as the frame tests use them, under one name.
export * from '../../src/rules/base.js';
export * from '../../src/rules/layout.js';
export { usableDoc, pcInfo, isForeign, pcClash, setPc, setLocalOnly, pcOptions, PC_COLORS } from '../../src/rules/model.js';
export { esc } from '../../src/frame/markup.js';
export { now, uuid } from '../../src/frame/time.js';
export { loadStored, loadDocument, saveData, allSaved } from '../../src/frame/store.js';
import { ensurePc as ensurePcIn, emptyData as emptyDataAt } from '../../src/rules/model.js';
import { now } from '../../src/frame/time.js';
import { uuid } from '../../src/frame/time.js';
import { state as pageState } from '../../src/frame/state.js';
import { installIo } from '../../src/frame/io.js';

export function ensurePc(d, computer) { return ensurePcIn(d, computer, uuid); }
export function useIo(fake) { installIo(fake); }
export function state() { return pageState; }
export function emptyData(theme) { return emptyDataAt(theme, now()); }
