// The page's entry: registers the features in order, then starts.
import { register } from './frame/register.js';
import { start } from './frame/start.js';
import { order } from './features/order.js';
import { shortcuts } from './features/shortcuts.js';
import { pick } from './features/pick.js';
import { ruleEditor } from './features/rule-editor.js';

const features = [order, shortcuts, pick, ruleEditor];
for (const f of features) register(f);

start();
