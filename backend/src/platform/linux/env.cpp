/*
 * Reads environment variables and derives the user's settings and data folders from them. Each
 * folder function tries its variables in order and returns none when none of them gives a folder.
 */
#include "platform/env.h"

#include <cstdlib>

namespace velquor::platform {

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    // Unset gives none, while a variable set to nothing gives an empty string; callers that treat
    // both alike test for it.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::filesystem::path> appdata_folder() {
    if (auto appdata = env("APPDATA")) return std::filesystem::path(*appdata);
    if (auto config = env("XDG_CONFIG_HOME"); config && !config->empty())
        return std::filesystem::path(*config);
    if (auto home = env("HOME"); home && !home->empty())
        return std::filesystem::path(*home) / ".config";
    return std::nullopt;
}

std::optional<std::filesystem::path> local_appdata_folder() {
    if (auto local = env("LOCALAPPDATA"); local && !local->empty()) return std::filesystem::path(*local);
    if (auto data = env("XDG_DATA_HOME"); data && !data->empty()) return std::filesystem::path(*data);
    // With only HOME=/home/u set, this gives /home/u/.local/share.
    if (auto home = env("HOME"); home && !home->empty()) return std::filesystem::path(*home) / ".local/share";
    return std::nullopt;
}

} // namespace velquor::platform
