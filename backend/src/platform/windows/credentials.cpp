/*
 * Keeps secrets in the Windows credential store, one generic credential for each user and service.
 * Reading, writing and deleting find an entry by the same target name, so a change to its form
 * would leave stored entries unreachable. Text is converted from UTF-8 to UTF-16 on the way in and
 * back on the way out. A missing entry is an empty result when reading and a success when
 * deleting; other failures come back as text with the system's error number.
 */
#include "platform/credentials.h"

#include <windows.h>
#include <wincred.h>

#include "platform/windows/system_message.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace velquor::platform {
namespace {

std::string store_error(DWORD error) {
    return "Anmeldeinformationsverwaltung: " + system_message(error) + " (os error " + std::to_string(error) + ")";
}

// One generic credential per entry; the target names both parts so that
// entries of different users of one service stay apart.
std::wstring target_of(const CredentialEntry& entry) { return wide_from_utf8(entry.user + "." + entry.service); }

} // namespace

std::expected<std::optional<std::string>, std::string> read_credential(const CredentialEntry& entry) {
    CredentialHandle owned;
    if (!CredReadW(target_of(entry).c_str(), CRED_TYPE_GENERIC, 0, owned.out())) {
        DWORD error = GetLastError();
        if (error == ERROR_NOT_FOUND) return std::optional<std::string>();
        return std::unexpected(store_error(error));
    }
    CREDENTIALW* found = owned.get();
    // The secret is kept as UTF-16, the store's own text form.
    if (found->CredentialBlobSize % sizeof(wchar_t) != 0)
        return std::unexpected(std::string("Anmeldeinformationsverwaltung: unlesbarer Eintrag"));
    const auto* text = reinterpret_cast<const wchar_t*>(found->CredentialBlob);
    // The blob carries its length in bytes and no terminator: 12 bytes are 6 UTF-16 units.
    std::string secret = utf8_from_wide(std::wstring_view(text, found->CredentialBlobSize / sizeof(wchar_t)));
    // Wiped while the handle still owns the buffer; SecureZeroMemory is not optimised away as a
    // plain memset before a release may be.
    SecureZeroMemory(found->CredentialBlob, found->CredentialBlobSize);
    return std::optional<std::string>(std::move(secret));
}

std::expected<void, std::string> write_credential(const CredentialEntry& entry, const std::string& secret) {
    std::wstring target = target_of(entry);
    std::wstring user = wide_from_utf8(entry.user);
    std::wstring blob = wide_from_utf8(secret);
    // The structure only points into the three strings above, so they must stay alive and
    // unchanged until CredWriteW returns.
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size() * sizeof(wchar_t));
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    BOOL written = CredWriteW(&credential, 0);
    // Taken before the wipe and the conversions to text, as a later system call may overwrite it.
    DWORD error = written ? 0 : GetLastError();
    SecureZeroMemory(blob.data(), blob.size() * sizeof(wchar_t));
    if (!written) return std::unexpected(store_error(error));
    return {};
}

std::expected<void, std::string> delete_credential(const CredentialEntry& entry) {
    if (CredDeleteW(target_of(entry).c_str(), CRED_TYPE_GENERIC, 0)) return {};
    DWORD error = GetLastError();
    if (error == ERROR_NOT_FOUND) return {};
    return std::unexpected(store_error(error));
}

} // namespace velquor::platform
