#pragma once
#include <cstddef>
#include <span>

namespace velquor {

// One file compiled into the executable. `data` holds `stored_size` bytes:
// Brotli-compressed for the page's assets, as they are for the icons.
struct EmbeddedFile {
    const char* path; // "/index.html"
    const unsigned char* data;
    size_t stored_size;
    size_t size; // after decompression
};

// The page's files (everything under src/), Brotli-compressed.
std::span<const EmbeddedFile> page_assets();

// The window icons and application icon sizes, as PNG bytes.
std::span<const EmbeddedFile> icon_files();

} // namespace velquor
