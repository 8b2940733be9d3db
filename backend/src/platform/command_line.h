#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace velquor::platform {

// One argument as the Windows C run time and CommandLineToArgvW read it back
// unchanged: left bare when it has no blank, tab, line feed, vertical tab or
// double quote and is not empty; otherwise in double quotes, with each double
// quote escaped by a backslash and the backslashes in front of a quote (or of
// the closing quote) doubled.
std::string quote_windows_argument(std::string_view argument);

// The whole command line: the program in double quotes (the first word is
// read without escapes, and a Windows path holds no double quote), then each
// argument quoted as above, separated by single blanks.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& arguments);

} // namespace velquor::platform
