#include "platform/installer.h"

#include <windows.h>

namespace velquor::platform {
namespace {

std::error_code last_system_error() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

// One argument for the command line, quoted when it holds a blank or a quote.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring text = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

} // namespace

// The user's temporary folder is the user's own already.
std::error_code create_download_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return ec;
}

std::error_code start_installer(const std::filesystem::path& file, const std::vector<std::string>& arguments) {
    std::wstring command_line = quoted(file.wstring());
    for (const std::string& argument : arguments) command_line += L" " + quoted(widen(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(file.c_str(), command_line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                          nullptr, &startup, &process))
        return last_system_error();
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return {};
}

} // namespace velquor::platform
