#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace velquor::platform {

// Why a file could not be read: the system's error, or none when the file
// holds more than the reader allows.
struct ReadFailure {
    std::error_code error;
    bool too_large() const { return !error; }
};

constexpr std::uintmax_t no_read_limit = std::numeric_limits<std::uintmax_t>::max();

// The whole content of the regular file at `path` (a link to one is
// followed). Whatever else lies there is refused without waiting on it: a
// named pipe, a device or a socket as "invalid argument", a folder as "is a
// directory". Never
// holds more than `max_bytes` + 1 bytes, so a file that grows while it is
// read is refused as too large all the same.
std::expected<std::string, ReadFailure> read_regular_file(const std::filesystem::path& path,
                                                          std::uintmax_t max_bytes = no_read_limit);

// Copies the regular file `from` to `to`, which must not exist yet, and
// flushes the copy to stable storage; the copy is private to the user and
// keeps nothing of `from` but its bytes. A failure may leave a piece at `to`.
std::error_code copy_regular_file(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace velquor::platform
