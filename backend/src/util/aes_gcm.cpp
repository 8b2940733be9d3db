/*
 * Encrypts and decrypts with AES-256 in GCM mode through libgcrypt, and draws random bytes from
 * it. Both directions open a fresh cipher handle for one message, and the handle closes itself on
 * every way out. The nonce is not part of the output, so the caller has to keep it for decryption.
 */
#include "util/aes_gcm.h"

#include <cstdlib>
#include <memory>

#include <gcrypt.h>

#include "util/gcrypt.h"

namespace velquor {
namespace {

constexpr std::size_t tag_size = 16;

struct CipherClose {
    void operator()(gcry_cipher_hd_t handle) const { gcry_cipher_close(handle); }
};
using Cipher = std::unique_ptr<std::remove_pointer_t<gcry_cipher_hd_t>, CipherClose>;

// Errors here mean a broken library or a key of the wrong size, which the
// callers never pass; both are programming faults, not user input.
Cipher open_gcm(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce) {
    ensure_gcrypt();
    gcry_cipher_hd_t raw = nullptr;
    if (gcry_cipher_open(&raw, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0) != 0) return nullptr;
    // From here the handle has an owner, so the early returns below close it.
    Cipher cipher(raw);
    if (gcry_cipher_setkey(raw, key.data(), key.size()) != 0) return nullptr;
    if (gcry_cipher_setiv(raw, nonce.data(), nonce.size()) != 0) return nullptr;
    return cipher;
}

} // namespace

Bytes random_bytes(std::size_t size) {
    ensure_gcrypt();
    Bytes bytes(size);
    gcry_randomize(bytes.data(), bytes.size(), GCRY_STRONG_RANDOM);
    return bytes;
}

// Same source as random_bytes, but the result is held in SecureBytes, the type decrypted text is
// returned in.
SecureBytes random_secret(std::size_t size) {
    ensure_gcrypt();
    SecureBytes bytes(size);
    gcry_randomize(bytes.data(), bytes.size(), GCRY_STRONG_RANDOM);
    return bytes;
}

// A nonce must not be used twice with the same key, as GCM loses its protection then; nothing here
// checks for it. Failures abort, so a caller never receives incomplete output. Empty plaintext
// skips the cipher call and yields just the 16-byte tag.
Bytes aes256_gcm_encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
                         std::span<const std::uint8_t> plaintext) {
    Cipher cipher = open_gcm(key, nonce);
    if (!cipher) std::abort();
    Bytes out(plaintext.size() + tag_size);
    if (!plaintext.empty() &&
        gcry_cipher_encrypt(cipher.get(), out.data(), plaintext.size(), plaintext.data(), plaintext.size()) != 0)
        std::abort();
    if (gcry_cipher_gettag(cipher.get(), out.data() + plaintext.size(), tag_size) != 0) std::abort();
    return out;
}

std::optional<SecureBytes> aes256_gcm_decrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
                                              std::span<const std::uint8_t> ciphertext_and_tag) {
    if (ciphertext_and_tag.size() < tag_size) return std::nullopt;
    Cipher cipher = open_gcm(key, nonce);
    if (!cipher) return std::nullopt;
    // For 20 bytes of input the ciphertext is the first 4, and the tag starts at offset 4.
    std::size_t length = ciphertext_and_tag.size() - tag_size;
    SecureBytes plain(length);
    if (length > 0 && gcry_cipher_decrypt(cipher.get(), plain.data(), length, ciphertext_and_tag.data(), length) != 0)
        return std::nullopt;
    // The text is already decrypted but not yet proven genuine, so it must not be returned before
    // this comparison succeeds.
    if (gcry_cipher_checktag(cipher.get(), ciphertext_and_tag.data() + length, tag_size) != 0)
        return std::nullopt; // `plain` is wiped as it goes
    return plain;
}

} // namespace velquor
