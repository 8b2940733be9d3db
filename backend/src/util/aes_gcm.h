#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "util/base64.h"
#include "util/secure_bytes.h"

namespace velquor {

// Bytes from the system's cryptographic random source.
Bytes random_bytes(std::size_t size);
SecureBytes random_secret(std::size_t size);

// AES-256-GCM without associated data and with a 16-byte tag: the ciphertext
// followed by the tag. `key` is 32 bytes.
Bytes aes256_gcm_encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
                         std::span<const std::uint8_t> plaintext);

// The plaintext, or nothing when the tag does not verify (a wrong key, a
// changed byte, or input shorter than the tag).
std::optional<SecureBytes> aes256_gcm_decrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
                                              std::span<const std::uint8_t> ciphertext_and_tag);

} // namespace velquor
