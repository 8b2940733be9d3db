#pragma once
#include <span>
#include <string>
#include <string_view>

#include "util/secure_bytes.h"

namespace velquor {

// RFC 4648 base32 ("A"-"Z", "2"-"7"), most significant bit first, no padding.
std::string base32_encode(std::span<const std::uint8_t> bytes);

// The recovery key as issued: base32 of the 20 bytes in 8 groups of 4 joined by "-".
std::string format_recovery_key(std::span<const std::uint8_t> bytes);

// The typed recovery text without white space and "-", upper-cased by the
// full Unicode mapping: the secret the recovery key's derivation uses.
std::string normalize_recovery_key(std::string_view text);

} // namespace velquor
