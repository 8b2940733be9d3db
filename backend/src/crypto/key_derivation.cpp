#include "crypto/key_derivation.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <gcrypt.h>

#include "util/gcrypt.h"

namespace velquor {
namespace {

struct MdClose {
    void operator()(gcry_md_hd_t handle) const { gcry_md_close(handle); }
};

constexpr size_t key_size = 32;

} // namespace

// libgcrypt's own PBKDF2 refuses an empty salt and 0 iterations, which stored
// metadata may carry, so the single block is computed here on its HMAC
// (RFC 8018: T = U1 ^ ... ^ Uc, U1 = PRF(P, S || INT(1)), Ui = PRF(P, Ui-1)).
SecureBytes derive_key(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> salt, std::uint32_t iter) {
    ensure_gcrypt();
    gcry_md_hd_t raw = nullptr;
    if (gcry_md_open(&raw, GCRY_MD_SHA256, GCRY_MD_FLAG_HMAC) != 0) std::abort();
    std::unique_ptr<std::remove_pointer_t<gcry_md_hd_t>, MdClose> hmac(raw);
    static const std::uint8_t no_byte = 0;
    if (gcry_md_setkey(raw, secret.empty() ? &no_byte : secret.data(), secret.size()) != 0) std::abort();

    const std::uint8_t block_index[4] = {0, 0, 0, 1};
    gcry_md_write(raw, salt.data(), salt.size());
    gcry_md_write(raw, block_index, sizeof block_index);
    SecureBytes u(gcry_md_read(raw, GCRY_MD_SHA256), key_size);
    SecureBytes key = u;
    for (std::uint32_t i = 1; i < iter; ++i) {
        gcry_md_reset(raw);
        gcry_md_write(raw, u.data(), key_size);
        std::memcpy(u.data(), gcry_md_read(raw, GCRY_MD_SHA256), key_size);
        for (size_t k = 0; k < key_size; ++k) key.data()[k] ^= u.data()[k];
    }
    return key;
}

} // namespace velquor
