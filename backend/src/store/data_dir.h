#pragma once
#include <expected>
#include <filesystem>
#include <string>

namespace velquor {

// The data folder (APPDATA\Velquor), created with its parents on every call
// so that a folder deleted while the program runs comes back.
std::expected<std::filesystem::path, std::string> data_dir();

} // namespace velquor
