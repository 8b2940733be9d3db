#pragma once
#include <filesystem>
#include <system_error>

namespace velquor::platform {

// Creates `folder` and every missing folder above it, each readable by this
// user alone (an existing folder is left as it is).
std::error_code create_private_folders(const std::filesystem::path& folder);

} // namespace velquor::platform
