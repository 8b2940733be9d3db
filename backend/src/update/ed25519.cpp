#include "update/ed25519.h"

#include <gcrypt.h>

#include <algorithm>
#include <memory>

#include "util/gcrypt.h"

namespace velquor {
namespace {

struct SexpFree {
    void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<gcry_sexp, SexpFree>;

Sexp public_key_sexp(const Bytes& key) {
    gcry_sexp_t sexp = nullptr;
    if (gcry_sexp_build(&sexp, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                        static_cast<int>(key.size()), key.data()) != 0)
        return nullptr;
    return Sexp(sexp);
}

// Verifies and answers libgcrypt's error code (0 for a valid signature).
gcry_error_t run_verify(const Bytes& key, const std::uint8_t* r, const std::uint8_t* s, std::string_view message) {
    ensure_gcrypt();
    Sexp key_sexp = public_key_sexp(key);
    gcry_sexp_t sig = nullptr;
    gcry_sexp_t data = nullptr;
    if (!key_sexp || gcry_sexp_build(&sig, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32, r, 32, s) != 0)
        return gcry_error(GPG_ERR_INV_OBJ);
    Sexp owned_sig(sig);
    if (gcry_sexp_build(&data, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                        static_cast<int>(message.size()), message.data()) != 0)
        return gcry_error(GPG_ERR_INV_OBJ);
    Sexp owned_data(data);
    return gcry_pk_verify(sig, data, key_sexp.get());
}

// libgcrypt 1.10 aborts the whole process on a key whose y coordinate has
// its top 64 bits clear, so such a key never reaches it. No real key looks
// like that (the chance is 2^-63).
bool top_limb_clear(const Bytes& key) {
    return std::all_of(key.begin() + 24, key.end() - 1, [](std::uint8_t b) { return b == 0; }) &&
           (key.back() & 0x7F) == 0;
}

} // namespace

std::expected<void, std::string> check_ed25519_public_key(const Bytes& public_key) {
    if (public_key.size() != 32 || top_limb_clear(public_key))
        return std::unexpected(std::string(gcry_strerror(gcry_error(GPG_ERR_BROKEN_PUBKEY))));
    // A signature that cannot be valid (R the base point, S zero) over an
    // empty message: a sound key is then merely refused, a broken one reported.
    std::uint8_t r[32];
    r[0] = 0x58;
    std::fill(r + 1, r + 32, 0x66);
    const std::uint8_t s[32] = {};
    gcry_error_t error = run_verify(public_key, r, s, {});
    if (gcry_err_code(error) == GPG_ERR_BAD_SIGNATURE || error == 0) return {};
    return std::unexpected(std::string(gcry_strerror(error)));
}

bool verify_ed25519(const Bytes& public_key, const Bytes& signature, std::string_view message) {
    if (public_key.size() != 32 || signature.size() != 64 || top_limb_clear(public_key)) return false;
    return run_verify(public_key, signature.data(), signature.data() + 32, message) == 0;
}

} // namespace velquor
