// The page's entry: registers the features in order, then starts.
import { register } from './frame/register.js';
import { start } from './frame/start.js';
import { order } from './features/order.js';
import { shortcuts } from './features/shortcuts.js';
import { xov } from './features/xov.js';
import { transferDialog } from './features/transfer-dialog.js';
import { backups } from './features/backups.js';
import { security } from './features/security.js';

const features = [order, shortcuts, xov, transferDialog, backups, security];
for (const f of features) register(f);

start();
