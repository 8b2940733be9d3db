#include "platform/key_protection.h"

#include <windows.h>
#include <dpapi.h>

#include "platform/windows/unique_handle.h"

namespace velquor::platform {

// Flags 0: bound to the current user account, not to the machine; no
// description, no extra entropy, no prompt.
std::expected<std::vector<std::uint8_t>, std::string> account_protect(std::span<const std::uint8_t> data, bool protect) {
    DATA_BLOB input{static_cast<DWORD>(data.size()), const_cast<BYTE*>(data.data())};
    DATA_BLOB output{0, nullptr};
    BOOL done = protect ? CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, 0, &output)
                        : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, 0, &output);
    if (!done)
        return std::unexpected(std::string(protect ? "CryptProtectData" : "CryptUnprotectData") + " failed (error " +
                               std::to_string(GetLastError()) + ")");
    LocalMemory<BYTE> owned(output.pbData);
    std::vector<std::uint8_t> result(output.pbData, output.pbData + output.cbData);
    // An unprotected key must not linger in freed memory.
    SecureZeroMemory(output.pbData, output.cbData);
    return result;
}

} // namespace velquor::platform
