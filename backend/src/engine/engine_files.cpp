#include "engine/engine_files.h"

#include <fstream>

#include "platform/durable_file.h"
#include "store/data_dir.h"
#include "util/io_error.h"
#include "util/utf8.h"

namespace velquor {

std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Read by hand: copying the buffer into another stream swallows a read
    // error and leaves a part of the file (or nothing) looking like its text.
    std::string text;
    char chunk[16384];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, static_cast<size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

std::expected<std::filesystem::path, std::string> write_engine_file(std::string_view name, std::string_view content) {
    auto folder = data_dir();
    if (!folder) return std::unexpected(folder.error());
    std::filesystem::path file = *folder / name;
    if (auto ec = platform::write_flushed(file, content)) return std::unexpected(io_error_text(ec));
    return file;
}

} // namespace velquor
