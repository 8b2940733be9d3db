// The page's entry: registers the features in order, then starts.
import { register } from './frame/register.js';
import { start } from './frame/start.js';
import { order } from './features/order.js';
import { shortcuts } from './features/shortcuts.js';
import { pick } from './features/pick.js';
import { ruleEditor } from './features/rule-editor.js';
import { sync } from './features/sync-feature.js';
import { account } from './features/account.js';
import { palette } from './features/palette.js';
import { actions } from './features/actions.js';
import { update } from './features/update.js';
import { windows } from './features/windows.js';
import { dates } from './features/dates.js';
import { xov } from './features/xov.js';
import { transferDialog } from './features/transfer-dialog.js';
import { backups } from './features/backups.js';
import { security } from './features/security.js';
import { automation } from './features/automation.js';
import { snippets } from './features/snippets.js';
import { ctxmenu } from './features/ctxmenu.js';
import { defaults } from './features/defaults.js';
import { settingsPage } from './features/settings.js';

const features = [order, shortcuts, pick, ruleEditor, sync, account, palette, actions, update, windows, dates, xov, transferDialog, backups, security, automation, snippets, ctxmenu, defaults, settingsPage];
for (const f of features) register(f);

start();
