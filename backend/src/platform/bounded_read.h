#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <system_error>

#include "platform/file_read.h"

namespace velquor::platform {

// The content of an opened file of `size` bytes as `read_some(buffer,
// capacity)` hands it out (0 at the end), never more than `max_bytes`: a
// file that grows while it is read is too large all the same.
template <typename ReadSome>
std::expected<std::string, ReadFailure> read_bounded(std::uintmax_t size, std::uintmax_t max_bytes,
                                                     ReadSome read_some) {
    if (size > max_bytes) return std::unexpected(ReadFailure{});
    std::string content;
    content.reserve(static_cast<size_t>(size));
    char buffer[64 * 1024];
    for (;;) {
        std::expected<size_t, std::error_code> got = read_some(buffer, sizeof buffer);
        if (!got) return std::unexpected(ReadFailure{got.error()});
        if (*got == 0) return content;
        if (*got > max_bytes - content.size()) return std::unexpected(ReadFailure{});
        content.append(buffer, *got);
    }
}

} // namespace velquor::platform
