/*
 * Creates a folder and its missing parents, each open to the user alone. It tries the folder
 * itself first and climbs only when a parent is missing; folders that already exist keep their
 * permissions.
 */
#include "platform/private_folder.h"

#include <sys/stat.h>

#include "platform/linux/unique_fd.h"

namespace velquor::platform {

std::error_code create_private_folders(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) return {};
    std::error_code failed = errno_code();
    std::error_code ec;
    // Already there, or made meanwhile by someone else: as good as made here.
    if (failed.value() == EEXIST) return std::filesystem::is_directory(folder, ec) ? std::error_code{} : failed;
    std::filesystem::path parent = folder.parent_path();
    // Ends the climb: "a" has an empty parent, and "/" is its own parent.
    if (failed.value() != ENOENT || parent.empty() || parent == folder) return failed;
    if (auto above = create_private_folders(parent)) return above;
    if (::mkdir(folder.c_str(), 0700) == 0) return {};
    failed = errno_code();
    if (failed.value() == EEXIST && std::filesystem::is_directory(folder, ec)) return {};
    return failed;
}

} // namespace velquor::platform
