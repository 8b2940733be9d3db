#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace velquor {

// Shared with the service: the proof's salt is this prefix and the address.
inline constexpr std::string_view auth_salt_prefix = "kopern-hash-q7x:";

// The address as the proof's salt uses it: trimmed of white space, lower-cased.
std::string normalise_email(std::string_view email);

// The value sent instead of the password: scrypt (N = 2^15, r = 8, p = 1,
// 32 bytes) over the password as given, salted with the prefix and the
// normalised address, in URL-safe base64 without padding (43 characters).
std::expected<std::string, std::string> derive_auth_proof(std::string_view email, std::string_view password);

} // namespace velquor
