#include "platform/env.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace velquor::platform {
namespace {

std::optional<std::wstring> wide_env(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            // Zero is both "not set" and "set to the empty text".
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::wstring();
        }
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length); // the size needed, terminator included
    }
}

} // namespace

std::optional<std::string> env(const char* name) {
    auto value = wide_env(wide_from_utf8(name).c_str());
    if (!value) return std::nullopt;
    return utf8_from_wide(*value);
}

// Built from the wide value, so that a folder name outside the ANSI code
// page arrives intact.
static std::optional<std::filesystem::path> folder_named_by(const wchar_t* name) {
    auto folder = wide_env(name);
    if (!folder || folder->empty()) return std::nullopt;
    return std::filesystem::path(*folder);
}

std::optional<std::filesystem::path> appdata_folder() { return folder_named_by(L"APPDATA"); }

std::optional<std::filesystem::path> local_appdata_folder() { return folder_named_by(L"LOCALAPPDATA"); }

} // namespace velquor::platform
