/*
 * Checks, decodes and encodes UTF-8 and finds or trims Unicode white space on top of that. The
 * decoder does not check its input, so text from outside has to pass is_valid_utf8 first. The
 * white space functions walk the text with the decoder, since a white space character can be up to
 * three bytes long.
 */
#include "util/utf8.h"

#include <cstdint>
#include <cstring>

namespace velquor {

bool is_valid_utf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        // Documents are mostly ASCII: eight bytes at a time where no high bit is set.
        while (i + 8 <= n) {
            std::uint64_t block;
            // Copied rather than read through a cast pointer, because the position in the text
            // need not be aligned for an eight-byte integer.
            std::memcpy(&block, text.data() + i, 8);
            // The mask picks the top bit of each of the eight bytes. A block with one such bit is
            // left to the code below, which steps over its ASCII bytes singly.
            if ((block & 0x8080808080808080ull) != 0) break;
            i += 8;
        }
        if (i >= n) break;
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) { ++i; continue; }
        size_t length;
        char32_t min;
        char32_t cp;
        if ((byte & 0xE0) == 0xC0) { length = 2; min = 0x80; cp = byte & 0x1F; }
        else if ((byte & 0xF0) == 0xE0) { length = 3; min = 0x800; cp = byte & 0x0F; }
        else if ((byte & 0xF8) == 0xF0) { length = 4; min = 0x10000; cp = byte & 0x07; }
        else return false;
        if (i + length > n) return false;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // C0 80 decodes to 0, below the 0x80 a two-byte form must reach, so it is overlong. ED A0
        // 80 decodes to 0xD800, a surrogate.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

char32_t next_code_point(std::string_view text, size_t& pos) {
    auto byte = static_cast<unsigned char>(text[pos]);
    size_t length = byte < 0x80 ? 1 : (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : 4;
    char32_t cp = length == 1 ? byte : length == 2 ? (byte & 0x1F) : length == 3 ? (byte & 0x0F) : (byte & 0x07);
    for (size_t k = 1; k < length && pos + k < text.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3F);
    pos += length;
    return cp;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00DF gives C3 9F: 0xDF >> 6 is 3, and its low six bits are 0x1F.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool has_white_space(std::string_view text) {
    for (size_t pos = 0; pos < text.size();)
        if (is_white_space(next_code_point(text, pos))) return true;
    return false;
}

std::string_view trim_white_space(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t next = start;
        if (!is_white_space(next_code_point(text, next))) break;
        start = next;
    }
    size_t end = start;
    for (size_t pos = start; pos < text.size();) {
        bool space = is_white_space(next_code_point(text, pos));
        // White space inside the text stays, because a later character moves the end past it: " a
        // b " gives start 1 and end 4. Text of white space alone leaves end at start, an empty
        // view.
        if (!space) end = pos;
    }
    return text.substr(start, end - start);
}

} // namespace velquor
