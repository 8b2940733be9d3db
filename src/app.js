// The page's entry: registers the features in order, then starts.
import { register } from './frame/register.js';
import { start } from './frame/start.js';
import { order } from './features/order.js';
import { shortcuts } from './features/shortcuts.js';

const features = [order, shortcuts];
for (const f of features) register(f);

start();
