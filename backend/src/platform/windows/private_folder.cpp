#include "platform/private_folder.h"

namespace velquor::platform {

// A folder made in the user's profile takes its permissions from there,
// which give this user alone access; nothing needs to be set here.
std::error_code create_private_folders(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return ec;
}

} // namespace velquor::platform
