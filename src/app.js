// The page's entry: registers the features in order, then starts.
import { register } from './frame/register.js';
import { start } from './frame/start.js';
import { order } from './features/order.js';
import { shortcuts } from './features/shortcuts.js';
import { pick } from './features/pick.js';
import { ruleEditor } from './features/rule-editor.js';
import { windows } from './features/windows.js';
import { dates } from './features/dates.js';

const features = [order, shortcuts, pick, ruleEditor, windows, dates];
for (const f of features) register(f);

start();
