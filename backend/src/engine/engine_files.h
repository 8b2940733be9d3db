#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velquor {

// Writes `content` whole to the file `name` in the data folder (created, or
// truncated when present). The error is the data folder's text or the I/O
// error text alone.
std::expected<std::filesystem::path, std::string> write_engine_file(std::string_view name, std::string_view content);

} // namespace velquor
