/*
 * Keeps credentials in the user's Secret Service, with the entry's service and user as the search
 * key.
 */
#include "platform/credentials.h"

#include "platform/linux/secret_service.h"

namespace velquor::platform {

std::expected<std::optional<std::string>, std::string> read_credential(const CredentialEntry& entry) {
    return linux_secret::lookup(entry.service, entry.user);
}

std::expected<void, std::string> write_credential(const CredentialEntry& entry, const std::string& secret) {
    // The third argument is only the label a keyring program displays; lookup and clear do not
    // search by it.
    return linux_secret::store(entry.service, entry.user, entry.service + " " + entry.user, secret);
}

std::expected<void, std::string> delete_credential(const CredentialEntry& entry) {
    return linux_secret::clear(entry.service, entry.user);
}

} // namespace velquor::platform
