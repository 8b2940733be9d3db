#pragma once
#include <string>
#include <string_view>

namespace velquor::platform {

// UTF-8 to the UTF-16 that the wide Win32 calls take, and back. Invalid
// sequences become U+FFFD rather than failing: these carry names and paths.
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

} // namespace velquor::platform
