#include "platform/key_protection.h"

#include <windows.h>
#include <dpapi.h>

namespace velquor::platform {
namespace {

struct LocalBuffer {
    DATA_BLOB blob{0, nullptr};
    ~LocalBuffer() {
        if (blob.pbData == nullptr) return;
        SecureZeroMemory(blob.pbData, blob.cbData);
        LocalFree(blob.pbData);
    }
};

} // namespace

// Flags 0: bound to the current user account, not to the machine; no
// description, no extra entropy, no prompt.
std::expected<std::vector<std::uint8_t>, std::string> account_protect(std::span<const std::uint8_t> data, bool protect) {
    DATA_BLOB input{static_cast<DWORD>(data.size()), const_cast<BYTE*>(data.data())};
    LocalBuffer output;
    BOOL done = protect ? CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, 0, &output.blob)
                        : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, 0, &output.blob);
    if (!done)
        return std::unexpected(std::string(protect ? "CryptProtectData" : "CryptUnprotectData") + " failed (error " +
                               std::to_string(GetLastError()) + ")");
    return std::vector<std::uint8_t>(output.blob.pbData, output.blob.pbData + output.blob.cbData);
}

} // namespace velquor::platform
