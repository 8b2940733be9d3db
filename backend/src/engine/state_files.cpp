#include "engine/state_files.h"

#include "engine/engine_files.h"
#include "platform/process.h"
#include "store/data_dir.h"
#include "store/file_text.h"
#include "util/utf8.h"

namespace velquor {
namespace {

// The engine's and the installer's notes are a few bytes; anything far
// beyond that is no note and reads as none, like a missing file.
constexpr std::uintmax_t state_file_limit = 1024 * 1024;

std::optional<std::string> read_state_file(const std::filesystem::path& path) {
    auto text = read_utf8_file(path, state_file_limit);
    if (!text) return std::nullopt;
    return std::move(*text);
}

std::optional<std::string> read_data_file(const char* name) {
    auto folder = data_dir();
    if (!folder) return std::nullopt;
    return read_state_file(*folder / name);
}

// Lower case by the Unicode rules, as far as it can matter for the three theme
// names: only ASCII letters and the Kelvin sign (which lowers to "k") can turn
// into their letters; every other character stays as it is and cannot match.
std::string lower_for_theme(std::string_view text) {
    std::string lowered;
    for (size_t pos = 0; pos < text.size();) {
        size_t start = pos;
        char32_t c = next_code_point(text, pos);
        if (c >= U'A' && c <= U'Z') lowered += static_cast<char>(c - U'A' + U'a');
        else if (c == U'\u212A') lowered += 'k';
        else lowered.append(text.substr(start, pos - start));
    }
    return lowered;
}

} // namespace

std::expected<void, std::string> suspend_shortcuts(bool suspend) {
    auto file = write_engine_file("suspend-request.txt", suspend ? "1" : "0");
    if (!file) return std::unexpected(file.error());
    return {};
}

bool shortcuts_suspended() {
    auto text = read_data_file("shortcuts-state.txt");
    return text && trim_white_space(*text) == "aus";
}

std::string browsers_info() { return read_data_file("browsers.txt").value_or(std::string()); }

std::string install_theme() {
    std::filesystem::path executable = platform::current_executable();
    if (executable.empty()) return {};
    auto text = read_state_file(executable.replace_filename("install-theme.txt"));
    if (!text) return {};
    std::string theme = lower_for_theme(trim_white_space(*text));
    if (theme == "dark" || theme == "light" || theme == "system") return theme;
    return {};
}

} // namespace velquor
