/*
 * Writes a named file into the data folder and returns its full path, passing on the folder's
 * error or the write's error as text.
 */
#include "engine/engine_files.h"

#include "platform/durable_file.h"
#include "store/data_dir.h"
#include "util/io_error.h"

namespace velquor {

std::expected<std::filesystem::path, std::string> write_engine_file(std::string_view name, std::string_view content) {
    auto folder = data_dir();
    if (!folder) return std::unexpected(folder.error());
    std::filesystem::path file = *folder / name;
    if (auto ec = platform::write_flushed(file, content)) return std::unexpected(io_error_text(ec));
    return file;
}

} // namespace velquor
