#pragma once
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace velquor::platform {

// Creates the download folder with its missing parents. Where the temporary
// folder is shared between users, the folder must end up the caller's own
// and closed to everybody else, so that nobody can swap the file between its
// check and its start.
std::error_code create_download_folder(const std::filesystem::path& folder);

// Starts the downloaded installer with `arguments`, detached from this
// program, and does not wait for it.
std::error_code start_installer(const std::filesystem::path& file, const std::vector<std::string>& arguments);

} // namespace velquor::platform
