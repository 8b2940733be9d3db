/*
 * Reads a file in blocks of 64 KiB, counting against the limit before each block is kept, and
 * checks the encoding once at the end. Failures come back as a FileReadError, where only an
 * exceeded limit sets `too_large`.
 */
#include "backup/file_text.h"

#include <fstream>

#include "platform/last_error.h"
#include "util/io_error.h"
#include "util/utf8.h"

namespace velquor {

std::expected<std::string, FileReadError> read_utf8_file(const std::filesystem::path& path,
                                                         std::uintmax_t max_bytes) {
    // A stream opens a folder without complaint and then reads nothing.
    std::error_code ec;
    // An error of this query counts as "no folder"; opening the file then reports what is wrong.
    if (std::filesystem::is_directory(path, ec))
        return std::unexpected(FileReadError{false, io_error_text(std::make_error_code(std::errc::is_a_directory))});

    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(FileReadError{false, platform::last_io_error_text()});
    std::string content;
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        auto got = static_cast<std::uintmax_t>(in.gcount());
        // With a limit of 100000, a first block of 65536 leaves 34464, so a second block of 34465
        // is refused. Subtracting cannot wrap, whereas adding to the size could pass the largest
        // limit.
        if (got > max_bytes - content.size()) // content never exceeds max_bytes
            return std::unexpected(FileReadError{true, {}});
        content.append(buffer, static_cast<size_t>(got));
    }
    // The end of the file also sets the fail bit, so only `bad` tells a real read error.
    if (in.bad()) return std::unexpected(FileReadError{false, platform::last_io_error_text()});
    // Checked on the whole text because a character may be split between two blocks.
    if (!is_valid_utf8(content)) return std::unexpected(FileReadError{false, "stream did not contain valid UTF-8"});
    return content;
}

} // namespace velquor
