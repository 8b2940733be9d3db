/*
 * Encrypts and decrypts byte strings with AES-256-GCM, holding nonce and ciphertext as separate
 * base64 texts. The nonce travels with the value because opening needs the same one.
 */
#include "crypto/sealed.h"

#include "util/aes_gcm.h"
#include "util/base64.h"

namespace velquor {
namespace {

constexpr size_t nonce_size = 12;

} // namespace

Sealed seal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plaintext) {
    // A nonce must not repeat under the same key, or GCM loses its protection.
    Bytes nonce = random_bytes(nonce_size);
    Bytes ciphertext = aes256_gcm_encrypt(key, nonce, plaintext);
    return {base64_encode(nonce), base64_encode(ciphertext)};
}

std::expected<SecureBytes, std::string> open_sealed(std::span<const std::uint8_t> key, const Sealed& sealed) {
    auto nonce = base64_decode(sealed.n);
    if (!nonce) return std::unexpected(std::string("Ungültiger Wert (Nonce)"));
    auto ciphertext = base64_decode(sealed.c);
    if (!ciphertext) return std::unexpected(std::string("Ungültiger Wert (Chiffrat)"));
    if (nonce->size() != nonce_size) return std::unexpected(std::string("Ungültiger Wert (Nonce)"));
    auto plaintext = aes256_gcm_decrypt(key, *nonce, *ciphertext);
    // A failed tag check cannot tell a wrong key from altered data, hence one text for both.
    if (!plaintext) return std::unexpected(std::string(wrong_key_or_damaged_text));
    return std::move(*plaintext);
}

} // namespace velquor
