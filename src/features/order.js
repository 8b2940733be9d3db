// Reordering lists by dragging and by keys.
import { esc } from '../frame/markup.js';

// The attributes that make a row draggable within its group.
export function dragAttrs(group, id) {
  return `draggable="true" data-rg="${esc(group)}" data-rid="${esc(id)}"`;
}
