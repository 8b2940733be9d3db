/*
 * Turns a Windows error code into UTF-8 text, freeing the buffer the system allocated and trimming
 * line breaks and spaces from the end.
 */
#include "platform/windows/system_message.h"

#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace velquor::platform {

std::string system_message(DWORD error, HMODULE module) {
    LocalMemory<wchar_t> buffer;
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                  (module ? FORMAT_MESSAGE_FROM_HMODULE : 0);
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call stores a new pointer at this address, hence the
    // cast.
    DWORD length = FormatMessageW(flags, module, error, 0, reinterpret_cast<wchar_t*>(buffer.out()), 0, nullptr);
    std::string text;
    if (length > 0 && buffer) text = utf8_from_wide(std::wstring_view(buffer.get(), length));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

} // namespace velquor::platform
