#pragma once
#include <cstdint>
#include <span>

#include "util/secure_bytes.h"

namespace velquor {

// PBKDF2 with HMAC-SHA-256, one 32-byte block. Any salt length (even empty)
// and any secret are taken; 0 iterations count as 1.
SecureBytes derive_key(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> salt, std::uint32_t iter);

} // namespace velquor
