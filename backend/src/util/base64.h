#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

using Bytes = std::vector<std::uint8_t>;

// Standard alphabet with "=" padding.
std::string base64_encode(const std::uint8_t* data, size_t size);
inline std::string base64_encode(const Bytes& bytes) { return base64_encode(bytes.data(), bytes.size()); }
inline std::string base64_encode(std::string_view bytes) {
    return base64_encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Accepts only the canonical form the encoder writes: padding exactly as
// written, no white space, unused low bits zero. Nothing for anything else.
std::optional<Bytes> base64_decode(std::string_view text);

// URL-safe alphabet ("-", "_") without padding.
std::string base64url_encode(const std::uint8_t* data, size_t size);
inline std::string base64url_encode(const Bytes& bytes) { return base64url_encode(bytes.data(), bytes.size()); }

} // namespace velquor
