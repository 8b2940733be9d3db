/*
 * Answers page requests from a table of embedded, Brotli-compressed files. serve_asset looks the
 * path up, decompresses the entry anew on each request and adds its content type. An unknown path
 * gives 404 and damaged data gives 500.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

namespace velquor {

std::string content_type_for(std::string_view path) {
    struct Type {
        std::string_view extension, type;
    };
    static constexpr Type types[] = {
        {".html", "text/html; charset=utf-8"},  {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},    {".json", "application/json"},
        {".svg", "image/svg+xml"},              {".png", "image/png"},
        {".ico", "image/x-icon"},               {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},  {".webp", "image/webp"},
    };
    // The comparison is case-sensitive, so "/a.js" is JavaScript but "/a.JS" falls through to the
    // general binary type.
    for (const Type& type : types)
        if (path.ends_with(type.extension)) return std::string(type.type);
    return "application/octet-stream";
}

const EmbeddedFile* find_file(std::span<const EmbeddedFile> files, std::string_view path) {
    for (const EmbeddedFile& file : files)
        if (file.path == path) return &file;
    return nullptr;
}

std::expected<std::string, std::string> decompress(const EmbeddedFile& file) {
    std::string out(file.size, '\0');
    // Goes in as the room available and comes out as the bytes written. Data that would grow past
    // file.size fails to decompress; data that ends short is caught by the size comparison.
    size_t size = out.size();
    auto result = BrotliDecoderDecompress(file.stored_size, file.data, &size, reinterpret_cast<uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != file.size)
        return std::unexpected("embedded file " + std::string(file.path) + " is damaged");
    return out;
}

AssetResponse serve_asset(std::span<const EmbeddedFile> files, std::string_view path) {
    // Replaced before the lookup, so that the content type too is taken from "/index.html".
    if (path.empty() || path == "/") path = "/index.html";
    const EmbeddedFile* file = find_file(files, path);
    if (file == nullptr) return {404, "text/plain; charset=utf-8", "not found"};
    auto body = decompress(*file);
    if (!body) return {500, "text/plain; charset=utf-8", body.error()};
    return {200, content_type_for(path), std::move(*body)};
}

} // namespace velquor
