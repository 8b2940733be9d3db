#include "platform/windows/command_line.h"

#include <windows.h>

namespace velquor::platform {

std::wstring quote_windows_argument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal except right before a quote, where each
        // pair stands for one; so they double there, and the quote is escaped.
        if (c == L'"') quoted.append(2 * backslashes + 1, L'\\');
        else quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows them too.
    quoted.append(2 * backslashes, L'\\');
    quoted += L'"';
    return quoted;
}

std::expected<std::wstring, std::error_code> windows_command_line(const std::wstring& program,
                                                                  const std::vector<std::wstring>& arguments) {
    if (program.empty() || program.find(L'"') != std::wstring::npos)
        return std::unexpected(std::error_code(ERROR_INVALID_NAME, std::system_category()));
    std::wstring line = L"\"" + program + L"\"";
    for (const auto& argument : arguments) line += L" " + quote_windows_argument(argument);
    return line;
}

} // namespace velquor::platform
