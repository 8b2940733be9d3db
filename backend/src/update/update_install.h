#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/app_context.h"
#include "update/update_check.h"

namespace velquor {

inline constexpr const char* installer_arguments[] = {"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART"};

// The folder of the downloaded installer, in the system's temporary folder.
std::expected<std::filesystem::path, std::error_code> update_download_folder();

// Checks again, downloads the installer, accepts it only with the announced
// length and SHA-256, starts it silently and ends the application through
// `context`. Returns only on failure, or after asking the context to exit.
std::expected<void, std::string> update_install(const UpdateSource& source, AppContext& context);

} // namespace velquor
