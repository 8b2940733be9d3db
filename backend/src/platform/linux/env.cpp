#include "platform/env.h"

#include <cstdlib>

namespace velquor::platform {

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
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

} // namespace velquor::platform
