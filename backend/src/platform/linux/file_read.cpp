/*
 * Reads or copies regular files and refuses everything else with an error. Both public functions
 * get their descriptor from open_regular, which checks the kind of file before and after opening.
 * From then on they work on the descriptor alone, so a path that is changed later does not swap
 * the file under them. Reads and writes interrupted by a signal are repeated.
 */
#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/bounded_read.h"
#include "platform/linux/unique_fd.h"

namespace velquor::platform {
namespace {

// Takes a real error only: a ReadFailure whose code is empty would read as "too large".
std::unexpected<ReadFailure> failure(std::error_code ec) { return std::unexpected(ReadFailure{ec}); }

// An empty code means a regular file. stat and fstat follow links, so a link is judged by its
// target.
std::error_code kind_error(mode_t mode) {
    if (S_ISDIR(mode)) return {EISDIR, std::system_category()};
    if (!S_ISREG(mode)) return {EINVAL, std::system_category()};
    return {};
}

// Opened without waiting: a named pipe without a writer would block an
// ordinary open for good. Looked at before opening, so that no device is
// ever opened, and again after, in case the path changed in between.
std::expected<UniqueFd, std::error_code> open_regular(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::unexpected(errno_code());
    if (auto ec = kind_error(info.st_mode)) return std::unexpected(ec);
    // O_NONBLOCK matters only if a pipe took the file's place since the check; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) return std::unexpected(errno_code());
    // This asks the descriptor and not the path, so the answer is about the very file that was
    // opened.
    if (::fstat(file.get(), &info) != 0) return std::unexpected(errno_code());
    if (auto ec = kind_error(info.st_mode)) return std::unexpected(ec);
    return file;
}

} // namespace

std::expected<std::string, ReadFailure> read_regular_file(const std::filesystem::path& path,
                                                          std::uintmax_t max_bytes) {
    auto file = open_regular(path);
    if (!file) return failure(file.error());
    struct stat info {};
    if (::fstat(file->get(), &info) != 0) return failure(errno_code());
    // The size is a snapshot, since the file can grow or shrink during the read; the limit is
    // therefore passed along with it.
    return read_bounded(static_cast<std::uintmax_t>(info.st_size), max_bytes,
                        [&](char* buffer, size_t capacity) -> std::expected<size_t, std::error_code> {
                            for (;;) {
                                ssize_t got = ::read(file->get(), buffer, capacity);
                                // Zero is the end of the file and goes back as a count, not as an
                                // error.
                                if (got >= 0) return static_cast<size_t>(got);
                                if (errno != EINTR) return std::unexpected(errno_code());
                            }
                        });
}

std::error_code copy_regular_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    auto source = open_regular(from);
    if (!source) return source.error();
    // O_EXCL makes an existing target, even a dangling link, fail with EEXIST and keeps its
    // content.
    UniqueFd target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (target.get() < 0) return errno_code();
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(source->get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno_code();
        }
        if (got == 0) break;
        // A write may take less than it was given: of 65536 bytes it may take 40000, and the next
        // round then sends the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < got;) {
            ssize_t written = ::write(target.get(), buffer + done, static_cast<size_t>(got - done));
            if (written < 0) {
                if (errno == EINTR) continue;
                return errno_code();
            }
            done += written;
        }
    }
    // Whole on disk before the caller renames it into place.
    if (::fsync(target.get()) != 0) return errno_code();
    // Closing can still report a write error on some file systems, so its result is the result of
    // the copy.
    return target.close();
}

} // namespace velquor::platform
