/*
 * Converts recovery key bytes to grouped base32 text and brings typed text back to one canonical
 * spelling. Grouping is for reading only: normalizing "abcd-ef23 " gives "ABCDEF23".
 */
#include "crypto/recovery_key.h"

#include "util/unicode_case.h"
#include "util/utf8.h"

namespace velquor {

std::string base32_encode(std::span<const std::uint8_t> bytes) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::string out;
    out.reserve((bytes.size() * 8 + 4) / 5);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::uint8_t byte : bytes) {
        // At most 4 bits are left over from the previous byte, so 12 are in use and older ones
        // shifted out at the top no longer matter.
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out += alphabet[(buffer >> bits) & 0x1F];
        }
    }
    // Fills the last character with zero bits on the right: the byte 0x66 gives 01100 and 110,
    // padded to 11000, hence "MY".
    if (bits > 0) out += alphabet[(buffer << (5 - bits)) & 0x1F];
    secure_wipe(&buffer, sizeof buffer);
    return out;
}

std::string format_recovery_key(std::span<const std::uint8_t> bytes) {
    std::string plain = base32_encode(bytes);
    std::string grouped;
    grouped.reserve(plain.size() + plain.size() / 4);
    for (size_t i = 0; i < plain.size(); ++i) {
        if (i > 0 && i % 4 == 0) grouped += '-';
        grouped += plain[i];
    }
    secure_wipe(plain);
    return grouped;
}

std::string normalize_recovery_key(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        size_t start = pos;
        char32_t c = next_code_point(text, pos);
        if (c == U'-' || is_white_space(c)) continue;
        kept.append(text.substr(start, pos - start));
    }
    std::string upper = to_upper_full(kept);
    secure_wipe(kept);
    return upper;
}

} // namespace velquor
