#pragma once
#include <expected>
#include <span>
#include <string>

#include "crypto/records.h"
#include "util/secure_bytes.h"

namespace velquor {

// Seals `plaintext` under the 32-byte `key` with a fresh random nonce.
Sealed seal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plaintext);

// The plaintext, or the message why the value does not open.
std::expected<SecureBytes, std::string> open_sealed(std::span<const std::uint8_t> key, const Sealed& sealed);

inline constexpr std::string_view wrong_key_or_damaged_text = "Falsches Passwort oder beschädigte Daten";

} // namespace velquor
