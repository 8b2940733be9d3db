/*
 * Carries out the calls that reach the operating system or the running program: the sign-in start,
 * opening addresses, the computer's name, the version and quitting. Addresses pass a strict check
 * before the platform's default handler sees them. The bodies of open_url and set_autostart are
 * free functions, so they can be called without an ArgReader.
 */
#include "commands/os_commands.h"

#include "app/managed_state.h"
#include "engine/engine_start.h"
#include "platform/url_handler.h"
#include "util/io_error.h"
#include "util/utf8.h"

namespace velquor {
namespace {

bool refused_character(char32_t c) {
    // Covers the control characters below the space and those from 0x7F to 0x9F. The space itself,
    // 0x20, lies just outside and is caught by is_white_space.
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == '"' || c == '<' || c == '>' || c == '^' || c == '|') return true;
    return is_white_space(c);
}

} // namespace

bool url_acceptable(std::string_view url) {
    if (url.size() < 8 || url.size() > 500) return false;
    if (!url.starts_with("https://")) return false;
    // Must come before the loop, which decodes code points and relies on well-formed input.
    if (!is_valid_utf8(url)) return false;
    // No step in the header: next_code_point moves `pos` past the character it reads.
    for (size_t pos = 0; pos < url.size();)
        if (refused_character(next_code_point(url, pos))) return false;
    return true;
}

std::expected<void, std::string> open_url(std::string_view url) {
    if (!url_acceptable(url)) return std::unexpected("Ungültige Adresse.");
    // The platform call returns an error code that is true only on failure.
    if (auto ec = platform::open_with_default_handler(std::string(url))) return std::unexpected(io_error_text(ec));
    return {};
}

std::expected<void, std::string> set_autostart(bool enabled, const std::optional<platform::EngineCommand>& engine) {
    // Switching off is handled first because it needs no engine; it works even when none can be
    // found.
    if (!enabled) return platform::remove_autostart();
    if (!engine) return std::unexpected("Engine nicht gefunden.");
    return platform::write_autostart(*engine);
}

void add_os_commands(std::vector<Command>& table) {
    table.push_back({"set_autostart", Runs::at_once, [](const ArgReader& args, AppContext&) -> Answer {
                         auto enabled = args.boolean("enabled");
                         if (!enabled) return std::unexpected(enabled.error());
                         std::optional<platform::EngineCommand> engine;
                         // The engine is searched for only when switching on. If the search fails,
                         // `engine` stays empty and set_autostart words the error.
                         if (*enabled) {
                             if (auto found = find_engine()) engine = platform::EngineCommand{found->program, found->arguments};
                         }
                         return to_answer(set_autostart(*enabled, engine));
                     }});
    table.push_back({"open_url", Runs::at_once, [](const ArgReader& args, AppContext&) -> Answer {
                         auto url = args.text("url");
                         if (!url) return std::unexpected(url.error());
                         return to_answer(open_url(*url));
                     }});
    table.push_back({"computer_name", Runs::at_once,
                     [](const ArgReader&, AppContext&) -> Answer { return Json(platform::computer_name()); }});
    table.push_back({"app_version", Runs::at_once,
                     [](const ArgReader&, AppContext&) -> Answer { return Json(std::string(app_version_text)); }});
    table.push_back({"quit_app", Runs::at_once, [](const ArgReader&, AppContext& context) -> Answer {
                         context.exit(0);
                         return Json(nullptr);
                     }});
    table.push_back({"is_background", Runs::at_once, [](const ArgReader&, AppContext& context) -> Answer {
                         return Json(context.state().background.load());
                     }});
    table.push_back({"exit_background", Runs::at_once, [](const ArgReader&, AppContext& context) -> Answer {
                         // Unlike quit_app, this leaves a program that is not in the background
                         // running; the answer is null then too.
                         if (context.state().background.load()) context.exit(0);
                         return Json(nullptr);
                     }});
}

} // namespace velquor
