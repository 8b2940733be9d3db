// The page-wide state: one object, owned here, imported where it is needed.
export const state = {
  data: null,          // the document being edited
  cur: 'text',         // the page shown
  sel: null,           // the snippet open in the editor
  filter: 'Alle',      // category filter of the snippet list
  query: '',           // search text of the snippet list
  scOff: false,        // all shortcuts suspended
  themePref: 'system',
  defaults: {},        // defaults.json
  pcNameDefault: '',
  docLoaded: false,
  loadError: '',
  loading: true,       // the start sequence has not finished
  background: false,   // started for a background synchronisation
};
