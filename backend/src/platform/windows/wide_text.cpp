/*
 * Converts between UTF-8 and UTF-16 by calling the system twice, first to measure the result and
 * then to fill it.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <climits>

#include "util/utf8.h"
#include "util/utf8_lossy.h"

namespace velquor::platform {

std::wstring wide_from_utf8(std::string_view text) {
    // The system replaces broken UTF-8 by rules of its own; the program has one.
    if (!is_valid_utf8(text)) return wide_from_utf8(utf8_lossy(text));
    // The system calls take an int count and reject zero, so empty and oversized texts both end
    // here as an empty string.
    if (text.empty() || text.size() > INT_MAX) return {};
    int size = static_cast<int>(text.size());
    // With an explicit count no terminator is counted or written: "ä" goes in as 2 bytes and comes
    // out as exactly 1 unit.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string utf8_from_wide(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    int size = static_cast<int>(text.size());
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

} // namespace velquor::platform
