/*
 * Turns arbitrary bytes into valid UTF-8: well-formed sequences are copied and what does not fit
 * is replaced. lead_of tells from the first byte how long a sequence is and what its second byte
 * may be; the loop takes bytes as long as they fit. It moves on by at least one byte each time, so
 * it ends on any input.
 */
#include "util/utf8_lossy.h"

namespace velquor {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

struct Lead {
    size_t length;              // the whole sequence, 0 when the byte starts none
    unsigned char second_low;   // the second byte's range narrows for some leads
    unsigned char second_high;  // (no overlong forms, no surrogates, nothing above U+10FFFF)
};

Lead lead_of(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

} // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            text += bytes[i++];
            continue;
        }
        Lead lead = lead_of(byte);
        // E2 82 41 stops at 41 with two bytes taken: one U+FFFD stands for both and 41 is then
        // read as "A". In ED A0 80 the second byte is above 9F, so the three bytes are replaced
        // one by one.
        size_t taken = 1;
        while (lead.length != 0 && taken < lead.length && i + taken < bytes.size()) {
            auto next = static_cast<unsigned char>(bytes[i + taken]);
            unsigned char low = taken == 1 ? lead.second_low : 0x80;
            unsigned char high = taken == 1 ? lead.second_high : 0xBF;
            if (next < low || next > high) break;
            ++taken;
        }
        if (lead.length != 0 && taken == lead.length) text.append(bytes.substr(i, taken));
        else text += replacement;
        i += taken;
    }
    return text;
}

} // namespace velquor
