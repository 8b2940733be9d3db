#include "util/unicode_case.h"

#include <algorithm>
#include <cstdint>

#include "util/utf8.h"

namespace velquor {
namespace {

struct UpperRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::uint8_t stride;
};

struct UpperSpecial {
    char32_t code_point;
    const char* utf8;
};

#include "util/unicode_upper_table.inc"

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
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

void append_upper(std::string& out, char32_t c) {
    auto special = std::lower_bound(std::begin(kUpperSpecials), std::end(kUpperSpecials), c,
                                    [](const UpperSpecial& entry, char32_t cp) { return entry.code_point < cp; });
    if (special != std::end(kUpperSpecials) && special->code_point == c) {
        out += special->utf8;
        return;
    }
    auto run = std::upper_bound(std::begin(kUpperRuns), std::end(kUpperRuns), c,
                                [](char32_t cp, const UpperRun& entry) { return cp < entry.first; });
    if (run != std::begin(kUpperRuns)) {
        --run;
        if (c <= run->last && (c - run->first) % run->stride == 0) {
            append_utf8(out, static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta));
            return;
        }
    }
    append_utf8(out, c);
}

} // namespace

std::string to_upper_full(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) append_upper(out, next_code_point(text, pos));
    return out;
}

} // namespace velquor
