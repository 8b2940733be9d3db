/*
 * Builds the command text that starts the engine at sign-in, in a quoted form for each system.
 * Program and arguments are first made valid UTF-8, and "--autostart" is added last.
 */
#include "platform/autostart_text.h"

#include "util/utf8_lossy.h"

namespace velquor {
namespace {

// Quoting inside a desktop entry's Exec key, then the escaping of the key's value.
std::string desktop_quoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The second pass also escapes the backslashes added by the first, so the order matters: `$`
    // becomes `\$` and then `\\$`, while a single backslash ends up as four.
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

std::string engine_command_text(const platform::EngineCommand& engine) {
    std::string text = "\"" + utf8_lossy(engine.program.string()) + "\"";
    for (const auto& argument : engine.arguments) text += " \"" + utf8_lossy(argument) + "\"";
    return text + " --autostart";
}

std::string reg_data_argument(std::string_view command_text) {
    // For example, `"p" --autostart` becomes `"\"p\" --autostart"`.
    std::string out = "\"";
    for (char c : command_text) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string desktop_exec_line(const platform::EngineCommand& engine) {
    std::string line = desktop_quoted(utf8_lossy(engine.program.string()));
    for (const auto& argument : engine.arguments) line += " " + desktop_quoted(utf8_lossy(argument));
    return line + " --autostart";
}

} // namespace velquor
