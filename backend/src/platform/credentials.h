#pragma once
#include <expected>
#include <optional>
#include <string>

// One secret of the system's per-user credential store (Credential Manager on
// Windows, the Secret Service on Linux), addressed by service and user name.
namespace velquor::platform {

struct CredentialEntry {
    std::string service;
    std::string user;
};

// The stored secret, nothing when there is none, or the store's error text.
std::expected<std::optional<std::string>, std::string> read_credential(const CredentialEntry& entry);

// Stores `secret`, replacing an earlier one.
std::expected<void, std::string> write_credential(const CredentialEntry& entry, const std::string& secret);

// Deleting a secret that does not exist is no error.
std::expected<void, std::string> delete_credential(const CredentialEntry& entry);

} // namespace velquor::platform
