/*
 * Creates and opens one random 32-byte master key that is kept as two sealed copies, one under a
 * key derived from the password and one under a key derived from the recovery key. Both copies are
 * made from the same bytes at creation, so either secret opens it and a password change replaces
 * just the password copy. Each copy has its own salt, while the version and the iteration count
 * are shared. Both ways of opening run through unwrap_master_key and differ in secret, salt, copy
 * and error text.
 */
#include "crypto/master_key.h"

#include "crypto/key_derivation.h"
#include "crypto/recovery_key.h"
#include "crypto/sealed.h"
#include "util/aes_gcm.h"
#include "util/base64.h"

namespace velquor {
namespace {

constexpr size_t key_size = 32;
constexpr size_t salt_size = 16;
constexpr size_t recovery_size = 20;

std::expected<SecureBytes, std::string> renamed_wrong_key(std::expected<SecureBytes, std::string> opened,
                                                          std::string_view message) {
    // Matches on the exact text open_sealed returns; version, salt and size errors pass through
    // unchanged.
    if (!opened && opened.error() == wrong_key_or_damaged_text) return std::unexpected(std::string(message));
    return opened;
}

Sealed wrap(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> salt,
            std::span<const std::uint8_t> master_key) {
    // The count is fixed here, so metadata that stores this wrap must record new_iterations in
    // iter.
    SecureBytes key = derive_key(secret, salt, new_iterations);
    return seal(key.span(), master_key);
}

} // namespace

std::expected<SecureBytes, std::string> unwrap_master_key(std::uint32_t v, std::uint32_t iter,
                                                          std::span<const std::uint8_t> secret,
                                                          const std::string& salt, const Sealed& wrap) {
    // Tested before the derivation, whose parameters are known only for version 1.
    if (v != 1)
        return std::unexpected(
            std::string("Die Verschlüsselung stammt von einer neueren VELQUOR-Version. Bitte VELQUOR aktualisieren."));
    auto salt_bytes = base64_decode(salt);
    if (!salt_bytes) return std::unexpected(std::string("Ungültige Einstellungen (Salz)"));
    SecureBytes key = derive_key(secret, *salt_bytes, iter);
    auto master_key = open_sealed(key.span(), wrap);
    if (!master_key) return std::unexpected(master_key.error());
    // The GCM tag proves the content unaltered, not that it has the length of a key.
    if (master_key->size() != key_size) return std::unexpected(std::string("Ungültiger Schlüssel"));
    return master_key;
}

std::expected<SecureBytes, std::string> verify_password(const CryptoMeta& meta, std::span<const std::uint8_t> password) {
    return renamed_wrong_key(unwrap_master_key(meta.v, meta.iter, password, meta.salt, meta.wrapPw),
                             "Falsches Master-Passwort");
}

std::expected<SecureBytes, std::string> open_with_recovery_key(const CryptoMeta& meta, std::string_view typed) {
    std::string normalized = normalize_recovery_key(typed);
    SecureBytes secret = SecureBytes::take(normalized);
    return renamed_wrong_key(unwrap_master_key(meta.v, meta.iter, secret.span(), meta.saltRec, meta.wrapRec),
                             "Falscher Wiederherstellungsschlüssel");
}

CryptoMeta rewrap_password(const CryptoMeta& meta, std::span<const std::uint8_t> master_key,
                           std::span<const std::uint8_t> password) {
    Bytes salt = random_bytes(salt_size);
    // Keeps meta.iter because the recovery wrap depends on the same field: with a stored 600000,
    // writing 1000000 here would leave wrapRec impossible to open.
    SecureBytes key = derive_key(password, salt, meta.iter);
    CryptoMeta rewrapped = meta;
    rewrapped.salt = base64_encode(salt);
    rewrapped.wrapPw = seal(key.span(), master_key);
    return rewrapped;
}

NewCrypto create_crypto_meta(std::span<const std::uint8_t> password) {
    NewCrypto created;
    created.master_key = random_secret(key_size);
    SecureBytes recovery_bytes = random_secret(recovery_size);
    created.recovery = format_recovery_key(recovery_bytes.span());
    Bytes salt = random_bytes(salt_size);
    Bytes salt_rec = random_bytes(salt_size);
    // The secret is the normalized text, not the 20 raw bytes, so that open_with_recovery_key
    // derives the same key from what is typed.
    std::string normalized = normalize_recovery_key(created.recovery);
    SecureBytes recovery_secret = SecureBytes::take(normalized);
    created.meta.v = 1;
    created.meta.iter = new_iterations;
    created.meta.salt = base64_encode(salt);
    created.meta.saltRec = base64_encode(salt_rec);
    created.meta.wrapPw = wrap(password, salt, created.master_key.span());
    created.meta.wrapRec = wrap(recovery_secret.span(), salt_rec, created.master_key.span());
    return created;
}

} // namespace velquor
