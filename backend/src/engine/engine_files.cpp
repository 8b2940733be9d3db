#include "engine/engine_files.h"

#include <fstream>
#include <sstream>

#include "platform/durable_file.h"
#include "store/data_dir.h"
#include "util/io_error.h"
#include "util/utf8.h"

namespace velquor {

std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    // An empty file leaves the stream failed after the copy; that is still a read.
    if (in.bad()) return std::nullopt;
    std::string text = std::move(content).str();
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
