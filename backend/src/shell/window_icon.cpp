/*
 * Picks the window icon by GTK's theme and swaps it when the theme changes. follow_theme sets it
 * once and then listens to two settings; either change leads through on_theme_changed, which
 * judges both settings afresh.
 */
#include "shell/window_icon.h"

#include <cctype>
#include <string>

#include "shell/assets.h"

namespace velquor {
namespace {

void on_theme_changed(GtkSettings* settings, GParamSpec*, gpointer window) {
    set_window_icon(GTK_WINDOW(window), theme_is_dark(settings));
}

} // namespace

void set_window_icon(GtkWindow* window, bool dark) {
    const EmbeddedFile* file = find_file(icon_files(), dark ? "/window-dark.png" : "/window-light.png");
    if (file == nullptr) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr) return;
    bool written = gdk_pixbuf_loader_write(loader, file->data, file->stored_size, nullptr);
    // Close comes before the test of `written`: in the other order a failed write would skip it,
    // and a loader must be closed before its last reference goes.
    bool decoded = gdk_pixbuf_loader_close(loader, nullptr) && written; // closed exactly once
    GdkPixbuf* pixels = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixels != nullptr && gdk_pixbuf_get_width(pixels) == 48 && gdk_pixbuf_get_height(pixels) == 48)
        gtk_window_set_icon(window, pixels);
    // The loader owns the pixels; the window has taken its own reference by now.
    g_object_unref(loader);
}

// The preference flag wins without a look at the name. Otherwise the name decides, in any case:
// "Adwaita-Dark" becomes "adwaita-dark" and counts as dark, "Adwaita" as light.
bool theme_is_dark(GtkSettings* settings) {
    if (settings == nullptr) return true;
    gboolean prefer_dark = FALSE;
    g_autofree char* theme = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme, nullptr);
    if (prefer_dark) return true;
    if (theme == nullptr) return true;
    std::string name(theme);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("dark") != std::string::npos;
}

void follow_theme(GtkWindow* window) {
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window));
    set_window_icon(window, theme_is_dark(settings));
    if (settings == nullptr) return;
    // Bound to the window: the handlers go away with it.
    g_signal_connect_object(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme_changed),
                            window, GConnectFlags(0));
    g_signal_connect_object(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_changed), window,
                            GConnectFlags(0));
}

} // namespace velquor
