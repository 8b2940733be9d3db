/*
 * Converts bytes to Base64 and back. One encoder serves the standard padded form and the URL-safe
 * form without padding, while the decoder takes the standard padded form only. It is strict: white
 * space, missing padding and non-canonical endings are refused.
 */
#include "util/base64.h"

#include <array>

namespace velquor {
namespace {

constexpr std::string_view standard_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view url_safe_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(const std::uint8_t* data, size_t size, std::string_view alphabet, bool pad) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    // Three bytes form a 24-bit group that is read out as four 6-bit digits, highest first: "Man"
    // is 0x4D616E and becomes "TWFu".
    for (; i + 3 <= size; i += 3) {
        std::uint32_t group = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(group >> shift) & 0x3F];
    }
    size_t rest = size - i;
    if (rest > 0) {
        // The leftover bytes sit at the top of the group with zeros below. One byte gives two
        // digits and two bytes give three: "M" becomes "TQ==", or "TQ" without padding.
        std::uint32_t group = data[i] << 16;
        if (rest == 2) group |= data[i + 1] << 8;
        out += alphabet[(group >> 18) & 0x3F];
        out += alphabet[(group >> 12) & 0x3F];
        if (rest == 2) out += alphabet[(group >> 6) & 0x3F];
        if (pad) out.append(rest == 1 ? 2 : 1, '=');
    }
    return out;
}

constexpr std::array<int, 256> reverse_table() {
    std::array<int, 256> table{};
    // -1 marks bytes outside the standard alphabet, among them "=", "-" and "_".
    for (int& entry : table) entry = -1;
    for (size_t i = 0; i < standard_alphabet.size(); ++i) table[static_cast<unsigned char>(standard_alphabet[i])] = static_cast<int>(i);
    return table;
}

} // namespace

std::string base64_encode(const std::uint8_t* data, size_t size) { return encode(data, size, standard_alphabet, true); }

std::string base64url_encode(const std::uint8_t* data, size_t size) { return encode(data, size, url_safe_alphabet, false); }

std::optional<Bytes> base64_decode(std::string_view text) {
    static constexpr auto table = reverse_table();
    // Empty text passes this test and decodes to empty bytes, not to a failure.
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Padding counts in the last group only. A "=" anywhere else is looked up like a digit and
        // refused.
        size_t digits = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            int value = 0;
            if (k < digits) {
                value = table[static_cast<unsigned char>(text[i + k])];
                if (value < 0) return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (digits >= 3) out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (digits == 4) out.push_back(static_cast<std::uint8_t>(group));
        // Canonical form: the bits the padding leaves unused must be zero.
        if (digits == 2 && (group & 0xFFFF) != 0) return std::nullopt;
        if (digits == 3 && (group & 0xFF) != 0) return std::nullopt;
    }
    return out;
}

} // namespace velquor
