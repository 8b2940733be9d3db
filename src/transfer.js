// Pure data functions for export, import and synchronisation: no markup, no
// backend calls, no clock of their own (callers pass the time and ids).
import { SETTINGS_KEYS, MODULES, FORMAT, SCHEMA, stampSettings } from './transfer/frame.js';
import { hkModule, isSeed, separateAutos } from './transfer/shared.js';

export const Transfer = { isSeed, FORMAT, SCHEMA, MODULES, SETTINGS_KEYS, hkModule, separateAutos, stampSettings };
