#pragma once
#include <expected>
#include <optional>
#include <string>

// The Secret Service (libsecret) as the Linux stand-in for the system's
// per-user secret stores. Items are keyed by the attributes service and account.
namespace velquor::platform::linux_secret {

// The stored secret, nothing when there is none, or the store's error text.
std::expected<std::optional<std::string>, std::string> lookup(const std::string& service, const std::string& account);

std::expected<void, std::string> store(const std::string& service, const std::string& account,
                                       const std::string& label, const std::string& secret);

// Removing a secret that does not exist is no error.
std::expected<void, std::string> clear(const std::string& service, const std::string& account);

} // namespace velquor::platform::linux_secret
