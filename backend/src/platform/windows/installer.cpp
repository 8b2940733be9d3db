/*
 * Creates a download folder and launches an executable as a process of its own, with both
 * operations reporting failure through an error code.
 */
#include "platform/installer.h"

#include <windows.h>

#include "platform/last_error.h"
#include "platform/windows/command_line.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace velquor::platform {
// The user's temporary folder is the user's own already.
std::error_code create_download_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return ec;
}

std::error_code start_installer(const std::filesystem::path& file, const std::vector<std::string>& arguments) {
    // The quoted path is the first word of the command line, while CreateProcessW gets the
    // unquoted path separately as the program to start. CreateProcessW may write into the command
    // line, which is why it needs this modifiable buffer.
    std::wstring command_line = quote_windows_argument(file.wstring());
    for (const std::string& argument : arguments)
        command_line += L" " + quote_windows_argument(wide_from_utf8(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(file.c_str(), command_line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                          nullptr, &startup, &process))
        return last_error();
    // The installer runs on alone; our handles to it go now.
    KernelHandle thread(process.hThread), started(process.hProcess);
    return {};
}

} // namespace velquor::platform
