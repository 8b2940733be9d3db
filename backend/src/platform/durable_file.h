#pragma once
#include <filesystem>
#include <string_view>
#include <system_error>

namespace velquor::platform {

// Creates or truncates `path`, writes all of `bytes`, flushes them to stable
// storage and closes the file. Other processes may read, write or delete the
// file meanwhile. The handle is closed on every path. A file it creates is
// readable by this user alone.
std::error_code write_flushed(const std::filesystem::path& path, std::string_view bytes);

// The same into a file made afresh: whatever lies at `path` (a leftover of an
// earlier write, or a link put in its place) is removed first and never
// written through. For temporary files that are renamed into place.
std::error_code write_flushed_fresh(const std::filesystem::path& path, std::string_view bytes);

// Moves `from` over `to`, replacing `to`, and makes the rename itself durable.
std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace velquor::platform
