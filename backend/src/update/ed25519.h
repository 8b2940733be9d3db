#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "util/base64.h"

namespace velquor {

// Nothing when `public_key` (32 bytes) is a usable Ed25519 public key, else
// the verifier's description of what is wrong with it.
std::expected<void, std::string> check_ed25519_public_key(const Bytes& public_key);

// True when `signature` (64 bytes) is a valid Ed25519 signature of `message`
// under `public_key`, which check_ed25519_public_key accepted.
bool verify_ed25519(const Bytes& public_key, const Bytes& signature, std::string_view message);

} // namespace velquor
