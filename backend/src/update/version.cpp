/*
 * Parses three-part version numbers into arrays that compare part by part, and checks installer
 * file names. Malformed input gives an empty result or false, never a partly filled value.
 */
#include "update/version.h"

#include <limits>

namespace velquor {
namespace {

std::optional<std::uint64_t> parse_part(std::string_view part) {
    // Only one sign is dropped: "+7" is 7, while "++7" fails at the digit test and "+" alone is
    // empty.
    if (part.starts_with('+')) part.remove_prefix(1);
    if (part.empty()) return std::nullopt;
    std::uint64_t value = 0;
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    for (char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value cannot wrap. With 1844674407370955161 read so
        // far, a next digit 5 gives exactly the maximum, and 6 is refused.
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

} // namespace

std::optional<VersionTriple> parse_version(std::string_view text) {
    VersionTriple triple{};
    for (size_t index = 0; index < 3; ++index) {
        size_t dot = text.find('.');
        bool last = index == 2;
        if (last != (dot == std::string_view::npos)) return std::nullopt; // too few or too many parts
        auto number = parse_part(text.substr(0, dot));
        if (!number) return std::nullopt;
        triple[index] = *number;
        if (!last) text.remove_prefix(dot + 1);
    }
    return triple;
}

bool valid_installer_name(std::string_view name) {
    if (name.size() < 14 || name.size() > 59) return false;
    if (!name.starts_with("Velquor-Setup-") || !name.ends_with(".exe")) return false;
    for (char c : name)
        if (!is_ascii_alnum(c) && c != '-' && c != '.') return false;
    return true;
}

} // namespace velquor
