#pragma once
#include <cstdint>
#include <expected>
#include <string>

#include "util/json_text.h"

namespace velquor {

// One sealed byte string: base64 of the 12-byte GCM nonce and of the
// ciphertext followed by the 16-byte tag.
struct Sealed {
    std::string n;
    std::string c;
};

// The master-password metadata, kept by the page in settings.crypto.
struct CryptoMeta {
    std::uint32_t v = 1;
    std::uint32_t iter = 0;
    std::string salt;
    std::string saltRec;
    Sealed wrapPw;
    Sealed wrapRec;
};

// The JSON forms, members in declared order.
OrderedJson to_json(const Sealed& sealed);
OrderedJson to_json(const CryptoMeta& meta);

// Reads the record from its object form (members in any order, others
// ignored) or its array form (the members' values in declared order). The
// error is the reason for the command layer's argument error.
std::expected<Sealed, std::string> read_sealed(const Json& value);
std::expected<CryptoMeta, std::string> read_crypto_meta(const Json& value);

} // namespace velquor
