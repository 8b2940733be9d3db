// velquor-iconrender: renders an SVG icon to a square PNG of one size.
// Usage: velquor-iconrender IN.svg SIZE OUT.png
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s IN.svg SIZE OUT.png\n", argv[0]);
        return 2;
    }
    int size = std::atoi(argv[2]);
    GError* error = nullptr;
    GdkPixbuf* pixels = gdk_pixbuf_new_from_file_at_scale(argv[1], size, size, FALSE, &error);
    if (pixels == nullptr || !gdk_pixbuf_save(pixels, argv[3], "png", &error, nullptr)) {
        std::fprintf(stderr, "velquor-iconrender: %s: %s\n", argv[1], error != nullptr ? error->message : "failed");
        return 1;
    }
    g_object_unref(pixels);
    return 0;
}
