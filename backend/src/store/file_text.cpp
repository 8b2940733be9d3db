/*
 * Reads a regular file through the platform layer and passes its text on only if it is valid
 * UTF-8. Failures become a FileReadError, in which exceeding the size limit is kept apart from the
 * rest.
 */
#include "store/file_text.h"

#include "util/io_error.h"
#include "util/utf8.h"

namespace velquor {

std::expected<std::string, FileReadError> read_utf8_file(const std::filesystem::path& path,
                                                         std::uintmax_t max_bytes) {
    auto content = platform::read_regular_file(path, max_bytes);
    if (!content && content.error().too_large()) return std::unexpected(FileReadError{true, {}});
    if (!content) return std::unexpected(FileReadError{false, io_error_text(content.error().error)});
    if (!is_valid_utf8(*content)) return std::unexpected(FileReadError{false, "stream did not contain valid UTF-8"});
    return std::move(*content);
}

} // namespace velquor
