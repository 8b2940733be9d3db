#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>

// A file's modification time in milliseconds since 1970-01-01 UTC, negative
// before. The standard library's clock cannot be trusted for this on every
// build (MinGW keeps whole seconds and nothing before 1970).
namespace velquor::platform {

// Works for folders too. Parts of a millisecond are cut towards the past.
std::expected<std::int64_t, std::error_code> modified_millis(const std::filesystem::path& path);

// Sets the modification time and leaves the access time alone.
std::error_code set_modified_millis(const std::filesystem::path& path, std::int64_t millis);

} // namespace velquor::platform
