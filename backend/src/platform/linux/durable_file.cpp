#include "platform/durable_file.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/linux/unique_fd.h"

namespace velquor::platform {
namespace {

std::error_code write_all_flushed(UniqueFd file, std::string_view bytes) {
    if (file.get() < 0) return errno_code();
    while (!bytes.empty()) {
        ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno_code();
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    if (::fsync(file.get()) != 0) return errno_code();
    return file.close();
}

} // namespace

std::error_code write_flushed(const std::filesystem::path& path, std::string_view bytes) {
    return write_all_flushed(UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)), bytes);
}

std::error_code write_flushed_fresh(const std::filesystem::path& path, std::string_view bytes) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errno_code();
    return write_all_flushed(
        UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)), bytes);
}

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return errno_code();
    // The rename lives in the folder's entry; without this a crash can undo it.
    // Some file systems refuse to sync a folder; the target is replaced by
    // then, so that refusal must not turn a good write into a reported failure.
    std::filesystem::path folder = to.parent_path();
    if (folder.empty()) folder = ".";
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return {};
}

} // namespace velquor::platform
