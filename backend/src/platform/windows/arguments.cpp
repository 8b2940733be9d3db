/*
 * Takes the launch arguments from the wide command line instead of argv, so that characters
 * outside the ANSI code page survive, and leaves out the program name at index 0.
 */
#include "platform/arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace velquor::platform {

std::vector<std::string> launch_arguments(int, char**) {
    int count = 0;
    LocalMemory<wchar_t*> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!wide) return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8_from_wide(wide.get()[i]));
    return arguments;
}

} // namespace velquor::platform
