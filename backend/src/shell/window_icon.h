#pragma once
#include <gtk/gtk.h>

namespace velquor {

// Makes the brighter mark (dark theme) or the darker one (light theme) the
// window's icon. A failure leaves the previous icon.
void set_window_icon(GtkWindow* window, bool dark);

// Whether GTK's settings ask for a dark look; dark when they cannot be read.
bool theme_is_dark(GtkSettings* settings);

// Sets the icon for the current theme and again on every change of it, for
// as long as `window` lives.
void follow_theme(GtkWindow* window);

} // namespace velquor
