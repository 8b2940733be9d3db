// Showing an overlay over the page.
import { dropCapture } from './capture.js';
import { $id } from './markup.js';

// A capture started under the overlay would take the next key press meant
// for it, and later end into a box no longer in front: opening ends it.
export function showOverlay(id) {
  dropCapture();
  $id(id).hidden = false;
}

// Whether a dialog or question is in front of the page.
export function overlayOpen() {
  return !!document.querySelector('.overlay:not([hidden])');
}
