#include "util/unicode_lower.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "util/utf8.h"

namespace velquor {
namespace {

struct LowerRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::uint8_t stride;
};
struct LowerMulti {
    char32_t from;
    char32_t to[3];
    std::uint8_t count;
};
struct CodeRange {
    char32_t first;
    char32_t last;
};

#include "util/lowercase_table.inc"

template <typename Range, std::size_t N>
const Range* run_holding(const Range (&table)[N], char32_t c) {
    auto after = std::upper_bound(std::begin(table), std::end(table), c,
                                  [](char32_t value, const Range& range) { return value < range.first; });
    if (after == std::begin(table)) return nullptr;
    const Range* range = &*(after - 1);
    return c <= range->last ? range : nullptr;
}

bool is_cased(char32_t c) { return run_holding(cased_ranges, c) != nullptr; }
bool is_case_ignorable(char32_t c) { return run_holding(case_ignorable_ranges, c) != nullptr; }

char32_t simple_lower(char32_t c) {
    const LowerRun* run = run_holding(lower_runs, c);
    if (run == nullptr || (c - run->first) % run->stride != 0) return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
}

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

// Capital sigma becomes final sigma at the end of a word: a cased letter
// before it and none after it, case-ignorable characters skipped both ways.
bool ends_word(const std::vector<char32_t>& text, size_t at) {
    size_t before = at;
    while (before > 0 && is_case_ignorable(text[before - 1])) --before;
    if (before == 0 || !is_cased(text[before - 1])) return false;
    size_t after = at + 1;
    while (after < text.size() && is_case_ignorable(text[after])) ++after;
    return after == text.size() || !is_cased(text[after]);
}

} // namespace

std::string to_lower_full(std::string_view text) {
    std::vector<char32_t> points;
    for (size_t pos = 0; pos < text.size();) points.push_back(next_code_point(text, pos));

    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < points.size(); ++i) {
        char32_t c = points[i];
        if (c == U'\u03A3') {
            append_utf8(out, ends_word(points, i) ? U'\u03C2' : U'\u03C3');
            continue;
        }
        auto multi = std::find_if(std::begin(lower_multis), std::end(lower_multis),
                                  [c](const LowerMulti& m) { return m.from == c; });
        if (multi != std::end(lower_multis)) {
            for (std::uint8_t k = 0; k < multi->count; ++k) append_utf8(out, multi->to[k]);
            continue;
        }
        append_utf8(out, simple_lower(c));
    }
    return out;
}

} // namespace velquor
