#include "platform/installer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process.h"

namespace velquor::platform {

std::error_code create_download_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec;
    // /tmp is shared: a folder that another user placed (or linked) there
    // in the meantime is refused rather than used.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return {errno, std::system_category()};
    if (!S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    if (info.st_uid != ::geteuid()) return std::make_error_code(std::errc::permission_denied);
    if (::chmod(folder.c_str(), 0700) != 0) return {errno, std::system_category()};
    return {};
}

std::error_code start_installer(const std::filesystem::path& file, const std::vector<std::string>& arguments) {
    if (::chmod(file.c_str(), 0700) != 0) return {errno, std::system_category()};
    return start_detached(file, arguments);
}

} // namespace velquor::platform
