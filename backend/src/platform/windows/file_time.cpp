#include "platform/file_time.h"

#include <windows.h>

#include <limits>

#include "platform/last_error.h"
#include "platform/windows/unique_handle.h"

namespace velquor::platform {
namespace {

// FILETIME counts 100 ns steps since 1601-01-01.
constexpr std::int64_t steps_per_milli = 10'000;
constexpr std::int64_t steps_before_1970 = 116'444'736'000'000'000;

// Only the attributes are asked for, so a file another program holds open
// still answers; backup semantics let folders be opened as well.
HANDLE open_attributes(const std::filesystem::path& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Floor division: a time before 1970 with a part of a millisecond goes back.
std::int64_t floor_div(std::int64_t value, std::int64_t by) {
    std::int64_t quotient = value / by;
    return (value % by != 0 && value < 0) ? quotient - 1 : quotient;
}

} // namespace

std::expected<std::int64_t, std::error_code> modified_millis(const std::filesystem::path& path) {
    KernelHandle file(open_attributes(path, FILE_READ_ATTRIBUTES));
    if (!file) return std::unexpected(last_error());
    FILETIME written{};
    if (!GetFileTime(file.get(), nullptr, nullptr, &written)) return std::unexpected(last_error());
    auto steps = static_cast<std::int64_t>((static_cast<std::uint64_t>(written.dwHighDateTime) << 32) |
                                           written.dwLowDateTime);
    return floor_div(steps - steps_before_1970, steps_per_milli);
}

std::error_code set_modified_millis(const std::filesystem::path& path, std::int64_t millis) {
    constexpr std::int64_t first_milli = -steps_before_1970 / steps_per_milli;
    constexpr std::int64_t last_milli = (std::numeric_limits<std::int64_t>::max() - steps_before_1970) / steps_per_milli;
    if (millis < first_milli || millis > last_milli) return std::error_code(ERROR_INVALID_PARAMETER, std::system_category());
    auto steps = static_cast<std::uint64_t>(millis * steps_per_milli + steps_before_1970);
    FILETIME written{static_cast<DWORD>(steps & 0xFFFFFFFFu), static_cast<DWORD>(steps >> 32)};
    KernelHandle file(open_attributes(path, FILE_WRITE_ATTRIBUTES));
    if (!file) return last_error();
    if (!SetFileTime(file.get(), nullptr, nullptr, &written)) return last_error();
    return {};
}

} // namespace velquor::platform
