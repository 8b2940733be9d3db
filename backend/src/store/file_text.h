#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "platform/file_read.h"

namespace velquor {

struct FileReadError {
    bool too_large = false; // longer than the limit; `text` is then empty
    std::string text;       // the I/O error text, or "stream did not contain valid UTF-8"
};

// The whole regular file as UTF-8 text, read byte for byte (a byte order mark
// stays). A named pipe, a device or a folder at the path is refused without
// waiting on it; never holds more than `max_bytes` + 1 bytes in memory, so a
// file that grows after its size was checked is still refused.
std::expected<std::string, FileReadError> read_utf8_file(const std::filesystem::path& path,
                                                         std::uintmax_t max_bytes = platform::no_read_limit);

} // namespace velquor
