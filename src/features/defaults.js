// The default entries and one-time migrations, run after loading in this
// order; each saves when it has changed the document.
import {
  seedText, seedGoogle, seedWin, seedWinTop, seedDate, seedSnippets, seedCtx,
  migrateGoogle, migrateWin, migrateWinNames, migrateLaunch,
} from '../rules/defaults.js';
import { state } from '../frame/state.js';
import { saveData } from '../frame/store.js';
import { now, uuid } from '../frame/time.js';
import { datePreview } from './ctxmenu.js';

const SEEDS = [seedText, seedGoogle, seedWin, seedWinTop, seedDate, seedSnippets];

const step = run => () => { if (run(state.data)) saveData(); };

// The seeds again, adding only what is missing. Answers whether any was added.
export function seedAll() {
  const d = state.data;
  const count = () => ['snippets', 'hotkeys', 'dateStrings', 'categories'].reduce((n, k) => n + (Array.isArray(d[k]) ? d[k].length : 0), 0);
  const before = count();
  for (const seed of SEEDS) seed(d, state.defaults, now(), uuid, true);
  return count() > before;
}

export const defaults = {
  name: 'defaults',
  afterLoad: [
    ...SEEDS.map(seed => step(d => seed(d, state.defaults, now(), uuid))),
    step(d => seedCtx(d, now(), uuid, datePreview)),
    step(d => migrateGoogle(d, state.defaults, now(), uuid)),
    step(d => migrateWin(d, now())),
    step(d => migrateWinNames(d, now())),
    step(d => migrateLaunch(d)),
  ],
};
