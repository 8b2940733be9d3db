// Pure data functions for export, import and synchronisation: no markup, no
// backend calls, no clock of their own (callers pass the time and ids).
import { SETTINGS_KEYS, MODULES, FORMAT, SCHEMA, stampSettings } from './transfer/frame.js';
import {
  clone, live, lc, pcClash, hkModule, progRule, separateAutos, keyClash, stable, strip, isSeed,
  sameSnippet, sameDate, sameHotkey, keyless,
} from './transfer/shared.js';
import { forTarget, uniqueTrigger, fixKeys } from './transfer/target.js';
import { compare } from './transfer/compare.js';
import { apply } from './transfer/apply.js';
import { collectChanges, rowsToRemote, countLive } from './transfer/sync.js';
import { syncMerge } from './transfer/sync-merge.js';
import { tidyCategories, dropSeeds, dropUnmatchedSeeds, hasOwn, countSeeds, removeSeeds } from './transfer/sync-seeds.js';

export const Transfer = {
  isSeed, FORMAT, SCHEMA, MODULES, SETTINGS_KEYS, hkModule, separateAutos, stampSettings, compare, apply,
  clone, live, lc, pcClash, progRule, keyClash, stable, strip, sameSnippet, sameDate, sameHotkey, keyless,
  forTarget, uniqueTrigger, fixKeys,
  collectChanges, rowsToRemote, countLive, syncMerge, tidyCategories, dropSeeds, dropUnmatchedSeeds,
  hasOwn, countSeeds, removeSeeds,
};
