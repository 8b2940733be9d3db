// "Gilt in": the windows in which the snippet in the editor acts. The rule
// list is the editor's working copy; it reaches the snippet through saving.
import { liveCats } from '../rules/base.js';
import { ruleSet, ruleText } from '../rules/windows.js';
import { esc } from '../frame/markup.js';
import { state } from '../frame/state.js';
import { snip } from './snippet-state.js';
import { exclEditor, registerScope } from './rule-editor.js';

export const counts = ruleSet;

function inheritLabel(catId) {
  const cat = liveCats(state.data).find(c => c.id === catId);
  const rules = cat && Array.isArray(cat.windows) ? cat.windows.filter(ruleSet) : [];
  if (!rules.length) return 'Wie die Kategorie: überall';
  return 'Wie die Kategorie „' + cat.name + '“: nur in ' + rules.map(ruleText).join(', ');
}

// The block for the category chosen in the form.
export function winBlock(catId) {
  const w = snip.eWin;
  if (!w) return '';
  const opts = [['inherit', inheritLabel(catId)], ['any', 'Überall'], ['own', 'Nur in bestimmten Fenstern']]
    .map(([v, label]) => `<option value="${v}"${v === w.mode ? ' selected' : ''}>${esc(label)}</option>`).join('');
  let below;
  if (w.mode === 'own') {
    const help = w.rules.some(ruleSet) ? 'Der Shortcut wirkt nur, wenn eines dieser Fenster aktiv ist.' : 'Ohne Fenster gilt der Shortcut überall.';
    below = exclEditor(w.rules, 'e') + `<div class="fld-help">${esc(help)}</div>`;
  } else {
    below = '<div class="fld-help">Mit einer eigenen Fenster-Liste oder „Überall“ ignoriert dieser Baustein die Fenster der Kategorie.</div>';
  }
  return `<label class="fld-l" for="e-winmode">Gilt in</label><select id="e-winmode">${opts}</select>${below}`;
}

// Lends the working copy to the rule-list editor; `redraw` draws this block again.
export function lendScope(redraw) {
  registerScope('e', { list: () => (snip.eWin ? snip.eWin.rules : null), redraw });
}
