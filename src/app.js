// The page's entry: registers the features in order, then starts.
import { register } from './frame/register.js';
import { start } from './frame/start.js';
import { order } from './features/order.js';
import { shortcuts } from './features/shortcuts.js';
import { pick } from './features/pick.js';
import { ruleEditor } from './features/rule-editor.js';
import { ctxmenu } from './features/ctxmenu.js';
import { defaults } from './features/defaults.js';
import { settingsPage } from './features/settings.js';

const features = [order, shortcuts, pick, ruleEditor, ctxmenu, defaults, settingsPage];
for (const f of features) register(f);

start();
