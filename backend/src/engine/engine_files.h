#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velquor {

// The whole file as text, or nothing when it cannot be read or is not valid UTF-8.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path);

// Writes `content` whole to the file `name` in the data folder (created, or
// truncated when present). The error is the data folder's text or the I/O
// error text alone.
std::expected<std::filesystem::path, std::string> write_engine_file(std::string_view name, std::string_view content);

} // namespace velquor
