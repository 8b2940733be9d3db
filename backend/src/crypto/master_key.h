#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "crypto/records.h"
#include "util/secure_bytes.h"

namespace velquor {

inline constexpr std::uint32_t new_iterations = 1000000;

// Opens the master key sealed in `wrap` under derive_key(secret, salt, iter).
std::expected<SecureBytes, std::string> unwrap_master_key(std::uint32_t v, std::uint32_t iter,
                                                          std::span<const std::uint8_t> secret,
                                                          const std::string& salt, const Sealed& wrap);

// The master key through the password wrap; a wrong password is "Falsches Master-Passwort".
std::expected<SecureBytes, std::string> verify_password(const CryptoMeta& meta, std::span<const std::uint8_t> password);

// The master key through the recovery wrap, from the recovery key as typed;
// a wrong key is "Falscher Wiederherstellungsschlüssel".
std::expected<SecureBytes, std::string> open_with_recovery_key(const CryptoMeta& meta, std::string_view typed);

// `meta` with a new salt and password wrap for `password`; the rest copied.
CryptoMeta rewrap_password(const CryptoMeta& meta, std::span<const std::uint8_t> master_key,
                           std::span<const std::uint8_t> password);

struct NewCrypto {
    SecureBytes master_key;
    CryptoMeta meta;
    std::string recovery; // the recovery key text, handed out once
    ~NewCrypto() { secure_wipe(recovery); }
};

// A new master key with its metadata and recovery key.
NewCrypto create_crypto_meta(std::span<const std::uint8_t> password);

} // namespace velquor
