/*
 * Converts between the system's seconds plus nanoseconds and a single count of milliseconds.
 */
#include "platform/file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace velquor::platform {

std::expected<std::int64_t, std::error_code> modified_millis(const std::filesystem::path& path) {
    struct stat info{};
    if (stat(path.c_str(), &info) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    // tv_nsec is never negative, so whole seconds before 1970 still round down.
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
}

std::error_code set_modified_millis(const std::filesystem::path& path, std::int64_t millis) {
    // Division cuts towards zero, but tv_nsec must lie between 0 and 999999999. For -1500 it gives
    // -1 s and -500 ms, which the correction turns into -2 s and +500 ms.
    std::int64_t seconds = millis / 1000;
    std::int64_t rest = millis % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time, the first of the two entries, as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(rest * 1'000'000);
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return std::error_code(errno, std::generic_category());
    return {};
}

} // namespace velquor::platform
