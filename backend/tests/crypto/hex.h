/*
 * Converts between hex text and bytes for the crypto tests and views text as bytes without a copy,
 * so the text must outlive the span.
 */
#pragma once
#include <span>
#include <string>

#include "util/base64.h"

namespace velquor::testing {

inline Bytes from_hex(std::string_view hex) {
    Bytes bytes;
    // Takes whole pairs only, so "abc" gives the single byte 0xAB.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

inline std::string to_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // High half first and in lower case, so expected values must be lower case too.
    for (std::uint8_t byte : bytes) hex += {digits[byte >> 4], digits[byte & 0xF]};
    return hex;
}

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace velquor::testing
