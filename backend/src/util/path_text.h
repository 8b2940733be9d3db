#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace velquor {

// Paths travel as UTF-8 text. Windows would read a plain std::string as the
// ANSI code page, so every conversion goes through these two.
std::filesystem::path path_from_utf8(std::string_view text);
std::string utf8_of(const std::filesystem::path& path);

} // namespace velquor
