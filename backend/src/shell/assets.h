#pragma once
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "shell/asset_table.h"

namespace velquor {

// The content security policy every page response carries.
inline constexpr std::string_view page_csp = "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:";

// What the app:// scheme answers for one path.
struct AssetResponse {
    int status = 404;
    std::string content_type;
    std::string body;
};

// The content type for a file name, by its extension.
std::string content_type_for(std::string_view path);

// The file stored under `path` in `files`, or nothing.
const EmbeddedFile* find_file(std::span<const EmbeddedFile> files, std::string_view path);

// The decompressed bytes of a Brotli-compressed file, or the reason it failed.
std::expected<std::string, std::string> decompress(const EmbeddedFile& file);

// The answer for a request path ("/" means the page itself): the file with
// its type, or 404 for a path outside the table.
AssetResponse serve_asset(std::span<const EmbeddedFile> files, std::string_view path);

} // namespace velquor
