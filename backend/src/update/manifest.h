#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "util/json_text.h"

namespace velquor {

// The answer to GET "/v1/update" when it offers something.
struct SignedManifest {
    std::string payload;   // the manifest as JSON text, byte for byte as signed
    std::string signature; // standard base64
};

// The update manifest, in its declared member order.
struct UpdateManifest {
    std::string version;
    std::string file;
    std::uint64_t size = 0;
    std::string sha256;
    std::string notes;
    std::string url;
};

// One JSON value with nothing but white space around it, and the names that
// its outermost object holds more than once (JSON readers keep only one of them).
struct ParsedAnswer {
    Json value;
    std::vector<std::string> repeated_names;
};
std::optional<ParsedAnswer> parse_answer(std::string_view text);

// {payload, signature} as texts (others ignored, neither twice), or an array
// of exactly these two texts.
std::optional<SignedManifest> read_signed(const ParsedAnswer& answer);

// The six members with their types (notes may be missing, none twice,
// others ignored), or an array of exactly the six values in order.
std::optional<UpdateManifest> read_manifest(const ParsedAnswer& answer);

} // namespace velquor
