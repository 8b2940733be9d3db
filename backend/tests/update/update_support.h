#pragma once
// Shared by the update tests: the test-only signing key, signed answers and
// the SHA-256 of a file's bytes.
#include <gcrypt.h>

#include <string>
#include <string_view>

#include "support/temp_env.h"
#include "util/base64.h"
#include "util/gcrypt.h"
#include "util/json_text.h"

namespace velquor::testing {

// The test-only key pair in backend/tests/update/fixtures; its public half is
// the update key of test builds.
struct TestKey {
    Bytes seed;       // 32-byte private seed
    Bytes public_key; // 32 bytes
};

inline Bytes from_base64url(std::string text) {
    for (char& c : text) c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (text.size() % 4 != 0) text += '=';
    return base64_decode(text).value();
}

inline std::string key_file() { return std::string(VELQUOR_FIXTURES) + "/update/fixtures/test-only-update-signing-key.json"; }

inline const TestKey& test_key() {
    static const TestKey key = [] {
        Json jwk = Json::parse(read_file(key_file()));
        return TestKey{from_base64url(jwk["d"].get<std::string>()), from_base64url(jwk["x"].get<std::string>())};
    }();
    return key;
}

inline std::string test_public_key_text() { return base64_encode(test_key().public_key); }

// An Ed25519 signature (RFC 8032) of `message` under a 32-byte seed, made with
// libgcrypt's signer.
inline Bytes sign_ed25519(const Bytes& seed, const Bytes& public_key, std::string_view message) {
    ensure_gcrypt();
    gcry_sexp_t key = nullptr, data = nullptr, sig = nullptr;
    // Without the public half, the signer derives it from the seed.
    gcry_error_t built =
        public_key.empty()
            ? gcry_sexp_build(&key, nullptr, "(private-key (ecc (curve Ed25519) (flags eddsa) (d %b)))",
                              static_cast<int>(seed.size()), seed.data())
            : gcry_sexp_build(&key, nullptr, "(private-key (ecc (curve Ed25519) (flags eddsa) (q %b) (d %b)))",
                              static_cast<int>(public_key.size()), public_key.data(), static_cast<int>(seed.size()),
                              seed.data());
    if (built != 0) return {};
    gcry_sexp_build(&data, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                    static_cast<int>(message.size()), message.data());
    Bytes signature;
    if (gcry_pk_sign(&sig, data, key) == 0) {
        for (const char* part : {"r", "s"}) {
            gcry_sexp_t token = gcry_sexp_find_token(sig, part, 0);
            size_t length = 0;
            const char* bytes = gcry_sexp_nth_data(token, 1, &length);
            signature.insert(signature.end(), bytes, bytes + length);
            gcry_sexp_release(token);
        }
    }
    gcry_sexp_release(sig);
    gcry_sexp_release(data);
    gcry_sexp_release(key);
    return signature;
}

// {payload, signature} as the service answers it, signed with the test key.
inline std::string signed_answer(const std::string& payload) {
    return to_json_text({{"payload", payload}, {"signature", base64_encode(sign_ed25519(test_key().seed, test_key().public_key, payload))}});
}

inline std::string sha256_hex(std::string_view bytes) {
    ensure_gcrypt();
    unsigned char digest[32];
    gcry_md_hash_buffer(GCRY_MD_SHA256, digest, bytes.data(), bytes.size());
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) hex += {digits[byte >> 4], digits[byte & 0xF]};
    return hex;
}

// A manifest text as the service would sign it.
inline std::string manifest_text(const std::string& base, const std::string& version, const std::string& file,
                                 std::uint64_t size, const std::string& sha256, const std::string& notes = "Neu") {
    nlohmann::ordered_json manifest{{"version", version}, {"file", file}, {"size", size}, {"sha256", sha256},
                                    {"notes", notes}, {"url", base + "/v1/update/file/" + file}};
    return manifest.dump();
}

} // namespace velquor::testing
