#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velquor {

using VersionTriple = std::array<std::uint64_t, 3>; // major, minor, patch

// Three dotted decimal numbers, each optionally led by one "+"; leading
// zeros are fine, anything else (a fourth part included) is not.
std::optional<VersionTriple> parse_version(std::string_view text);

// "Velquor-Setup-*.exe", 14 to 59 bytes of ASCII letters, digits, "-" and ".",
// so that the name can never leave the download folder.
bool valid_installer_name(std::string_view name);

} // namespace velquor
