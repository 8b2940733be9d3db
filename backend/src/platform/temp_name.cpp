/*
 * Builds temporary file names that carry the process id and a running number, and takes such names
 * apart again. Both directions rely on the same suffix and the same dot and dash, so the layout
 * must change in both together.
 */
#include "platform/temp_name.h"

#include <atomic>
#include <charconv>
#include <string>

#include "platform/process.h"

namespace velquor::platform {
namespace {

constexpr std::string_view temp_suffix = ".tmp";

std::optional<std::uint64_t> digits(std::string_view text) {
    std::uint64_t value = 0;
    // The longest 64-bit value has 20 digits; from_chars reports an overflow within that length,
    // and the end check refuses a rest as in "12x".
    if (text.empty() || text.size() > 20) return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::filesystem::path temp_path_for(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> made{0};
    std::string name = "." + std::to_string(current_process_id()) + "-" + std::to_string(++made) +
                       std::string(temp_suffix);
    std::filesystem::path temp = target;
    temp += name;
    return temp;
}

std::optional<TempName> read_temp_name(std::string_view name) {
    if (!name.ends_with(temp_suffix)) return std::nullopt;
    name.remove_suffix(temp_suffix.size());
    // The last dot starts the stamp: "data.json.4711-3" splits into "data.json" and "4711-3".
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    std::string_view stamp = name.substr(dot + 1);
    size_t dash = stamp.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto process = digits(stamp.substr(0, dash));
    if (!process || !digits(stamp.substr(dash + 1))) return std::nullopt;
    // The target name is a view into the caller's text and must not outlive it.
    return TempName{name.substr(0, dot), *process};
}

} // namespace velquor::platform
