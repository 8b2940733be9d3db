#pragma once
#include <expected>
#include <string>
#include <system_error>
#include <vector>

namespace velquor::platform {

// One command line that the C runtime's and CommandLineToArgvW's parsing
// splits back into exactly `program` and `arguments`. The program is always
// quoted (its first token has rules of its own and may hold blanks); a
// program name holding a quote cannot be expressed and is refused.
std::expected<std::wstring, std::error_code> windows_command_line(const std::wstring& program,
                                                                  const std::vector<std::wstring>& arguments);

// One argument quoted for that parsing: as it is when it needs nothing.
std::wstring quote_windows_argument(const std::wstring& argument);

} // namespace velquor::platform
