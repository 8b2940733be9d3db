/*
 * Joins a program and its arguments into one Windows command line, quoting each argument so that
 * it is read back unchanged.
 */
#include "platform/command_line.h"

namespace velquor::platform {

std::string quote_windows_argument(std::string_view argument) {
    // An empty argument needs its quotes, or it would vanish between the blanks.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
        return std::string(argument);
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them.
        if (c == '"') quoted.append(backslashes * 2 + 1, '\\');
        else quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Backslashes still held back here stand before the closing quote, so they are doubled: `a b\`
    // becomes `"a b\\"`.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string windows_command_line(std::string_view program, const std::vector<std::string>& arguments) {
    std::string line = "\"" + std::string(program) + "\"";
    for (const std::string& argument : arguments) {
        line += ' ';
        line += quote_windows_argument(argument);
    }
    return line;
}

} // namespace velquor::platform
