// velquor-screengrab: saves the whole X screen as a PNG, for looking at the
// program under Xvfb. Usage: velquor-screengrab OUT.png
#include <gdk/gdk.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    if (!gdk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "velquor-screengrab: no display\n");
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* pixels =
        gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    GError* error = nullptr;
    if (pixels == nullptr || !gdk_pixbuf_save(pixels, argv[1], "png", &error, nullptr)) {
        std::fprintf(stderr, "velquor-screengrab: %s\n", error != nullptr ? error->message : "cannot read the screen");
        return 1;
    }
    g_object_unref(pixels);
    return 0;
}
