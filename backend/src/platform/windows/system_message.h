#pragma once
#include <windows.h>

#include <string>

namespace velquor::platform {

// The system's own text for `error` in UTF-8, without its line break; from
// `module`'s message table as well when one is given. Empty when there is none.
std::string system_message(DWORD error, HMODULE module = nullptr);

} // namespace velquor::platform
