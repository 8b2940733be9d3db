#include "commands/os_commands.h"

#include "app/managed_state.h"
#include "engine/engine_start.h"
#include "platform/url_handler.h"
#include "util/io_error.h"
#include "util/utf8.h"

namespace velquor {
namespace {

bool refused_character(char32_t c) {
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == '"' || c == '<' || c == '>' || c == '^' || c == '|') return true;
    return is_white_space(c);
}

// Valid UTF-8 stays as it is; every invalid byte becomes U+FFFD.
std::string lossy_utf8(std::string_view text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t len = 1;
        unsigned char lead = static_cast<unsigned char>(text[pos]);
        if (lead >= 0xF0) len = 4;
        else if (lead >= 0xE0) len = 3;
        else if (lead >= 0xC0) len = 2;
        if (pos + len <= text.size() && is_valid_utf8(text.substr(pos, len))) {
            out.append(text.substr(pos, len));
            pos += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++pos;
        }
    }
    return out;
}

// Quoting inside a desktop entry's Exec key, then the escaping of the key's value.
std::string desktop_quoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c == '%') out += "%%";
        else out += c;
    }
    return out;
}

} // namespace

bool url_acceptable(std::string_view url) {
    if (url.size() < 8 || url.size() > 500) return false;
    if (!url.starts_with("https://")) return false;
    if (!is_valid_utf8(url)) return false;
    for (size_t pos = 0; pos < url.size();)
        if (refused_character(next_code_point(url, pos))) return false;
    return true;
}

std::string engine_command_text(const platform::EngineCommand& engine) {
    std::string text = "\"" + lossy_utf8(engine.program.string()) + "\"";
    for (const auto& argument : engine.arguments) text += " \"" + lossy_utf8(argument) + "\"";
    return text + " --autostart";
}

std::string reg_data_argument(std::string_view command_text) {
    std::string out = "\"";
    for (char c : command_text) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string desktop_exec_line(const platform::EngineCommand& engine) {
    std::string line = desktop_quoted(lossy_utf8(engine.program.string()));
    for (const auto& argument : engine.arguments) line += " " + desktop_quoted(lossy_utf8(argument));
    return line + " --autostart";
}

std::expected<void, std::string> open_url(std::string_view url) {
    if (!url_acceptable(url)) return std::unexpected("Ungültige Adresse.");
    if (auto ec = platform::open_with_default_handler(std::string(url))) return std::unexpected(io_error_text(ec));
    return {};
}

std::expected<void, std::string> set_autostart(bool enabled, const std::optional<platform::EngineCommand>& engine) {
    if (!enabled) return platform::remove_autostart();
    if (!engine) return std::unexpected("Engine nicht gefunden.");
    return platform::write_autostart(*engine);
}

void add_os_commands(std::vector<Command>& table) {
    table.push_back({"set_autostart", Runs::at_once, [](const ArgReader& args, AppContext&) -> Answer {
                         auto enabled = args.boolean("enabled");
                         if (!enabled) return std::unexpected(enabled.error());
                         std::optional<platform::EngineCommand> engine;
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
                         if (context.state().background.load()) context.exit(0);
                         return Json(nullptr);
                     }});
}

} // namespace velquor
