#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <string>

namespace velquor {

struct FileReadError {
    bool too_large = false; // longer than the limit; `text` is then empty
    std::string text;       // the I/O error text, or "stream did not contain valid UTF-8"
};

// The whole file as UTF-8 text, read byte for byte (a byte order mark stays).
// Never holds more than `max_bytes` + 1 bytes in memory, so a file that grows
// after its size was checked is still refused.
std::expected<std::string, FileReadError> read_utf8_file(
    const std::filesystem::path& path, std::uintmax_t max_bytes = std::numeric_limits<std::uintmax_t>::max());

} // namespace velquor
