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

std::optional<std::filesystem::path> appdata_folder() {
    auto appdata = wide_env(L"APPDATA");
    if (!appdata || appdata->empty()) return std::nullopt;
    return std::filesystem::path(*appdata);
}

} // namespace velquor::platform
