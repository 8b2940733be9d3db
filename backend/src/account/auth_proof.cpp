#include "account/auth_proof.h"

#include <gcrypt.h>

#include <array>
#include <cstdint>

#include "util/base64.h"
#include "util/gcrypt.h"
#include "util/unicode_case.h"
#include "util/utf8.h"

namespace velquor {
namespace {

// 2^15 = 32768; scrypt needs 128 * N * r bytes, here 32 MiB per call. Another N, p or length gives
// different proofs, which no longer match earlier ones.
constexpr unsigned long scrypt_cost = 1ul << 15; // N; libgcrypt fixes r at 8 for scrypt
constexpr unsigned long scrypt_parallel = 1;     // p
constexpr size_t proof_bytes = 32;

} // namespace

std::string normalise_email(std::string_view email) { return to_lower_full(trim_white_space(email)); }

std::expected<std::string, std::string> derive_auth_proof(std::string_view email, std::string_view password) {
    ensure_gcrypt();
    std::string salt = std::string(auth_salt_prefix) + normalise_email(email);
    std::array<std::uint8_t, proof_bytes> derived{};
    gcry_error_t error = gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_SCRYPT, scrypt_cost,
                                         salt.data(), salt.size(), scrypt_parallel, derived.size(), derived.data());
    if (error != 0) return std::unexpected(std::string(gcry_strerror(error)));
    std::string proof = base64url_encode(derived.data(), derived.size());
    std::fill(derived.begin(), derived.end(), std::uint8_t{0});
    return proof;
}

} // namespace velquor
