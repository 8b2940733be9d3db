#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace velquor::platform {

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> env(const char* name);

// The folder that APPDATA names; where the system has no APPDATA, the
// user's configuration folder stands in. Nothing when none is known.
std::optional<std::filesystem::path> appdata_folder();

// The folder that LOCALAPPDATA names; where the system has no LOCALAPPDATA,
// the user's data folder stands in. Nothing when none is known.
std::optional<std::filesystem::path> local_appdata_folder();

} // namespace velquor::platform
