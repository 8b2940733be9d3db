/*
 * Converts UTF-8 text to upper or lower case by full Unicode mappings, where one character may
 * become several. Text is decoded to code points, each is looked up by binary search in the
 * included tables, and the result is encoded again. Upper case works point by point; lower case
 * decodes everything first, because capital sigma depends on its neighbours.
 */
#include "util/unicode_case.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "util/utf8.h"

namespace velquor {
namespace {

// With first 0x100, stride 2 and delta 1, 0x100 maps to 0x101, while 0x101 lies in the range but
// off the stride and stays.
struct CaseRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::uint8_t stride;
};
// Only the first count entries of to are written.
struct CaseMulti {
    char32_t first; // the code point; named so the range lookup finds it
    char32_t to[3];
    std::uint8_t count;
};
struct CodeRange {
    char32_t first;
    char32_t last;
};

#include "util/case_tables.inc"

struct CaseTable {
    std::span<const CaseRun> runs;
    std::span<const CaseMulti> multis;
};
constexpr CaseTable upper_table{upper_runs, upper_multis};
constexpr CaseTable lower_table{lower_runs, lower_multis};

// The entry of a table sorted by `first` whose range holds `c`, or nullptr.
template <typename Range>
const Range* entry_holding(std::span<const Range> table, char32_t c) {
    auto after = std::upper_bound(table.begin(), table.end(), c,
                                  [](char32_t value, const Range& range) { return value < range.first; });
    if (after == table.begin()) return nullptr;
    const Range& range = *(after - 1);
    // Entries without a last, such as CaseMulti, stand for a single code point and need an exact
    // match.
    if constexpr (requires { range.last; }) return c <= range.last ? &range : nullptr;
    else return c == range.first ? &range : nullptr;
}

void append_mapped(std::string& out, const CaseTable& table, char32_t c) {
    // Multi-character mappings are tried first, so they win over a run that also holds c.
    if (const CaseMulti* multi = entry_holding(table.multis, c)) {
        for (std::uint8_t k = 0; k < multi->count; ++k) append_utf8(out, multi->to[k]);
        return;
    }
    const CaseRun* run = entry_holding(table.runs, c);
    if (run != nullptr && (c - run->first) % run->stride == 0)
        c = static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
    append_utf8(out, c);
}

bool is_cased(char32_t c) { return entry_holding(std::span<const CodeRange>(cased_ranges), c) != nullptr; }
bool is_case_ignorable(char32_t c) { return entry_holding(std::span<const CodeRange>(case_ignorable_ranges), c) != nullptr; }

// Capital sigma becomes final sigma at the end of a word: a cased letter
// before it and none after it, case-ignorable characters skipped both ways.
bool ends_word(const std::vector<char32_t>& text, size_t at) {
    size_t before = at;
    while (before > 0 && is_case_ignorable(text[before - 1])) --before;
    // A sigma with no letter before it is not final, so a lone one becomes the ordinary small
    // sigma.
    if (before == 0 || !is_cased(text[before - 1])) return false;
    size_t after = at + 1;
    while (after < text.size() && is_case_ignorable(text[after])) ++after;
    return after == text.size() || !is_cased(text[after]);
}

} // namespace

std::string to_upper_full(std::string_view text) {
    std::string out;
    // Only a first guess: a mapping may lengthen the text, and the string then grows.
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) append_mapped(out, upper_table, next_code_point(text, pos));
    return out;
}

std::string to_lower_full(std::string_view text) {
    std::vector<char32_t> points;
    for (size_t pos = 0; pos < text.size();) points.push_back(next_code_point(text, pos));

    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i] == U'\u03A3') append_utf8(out, ends_word(points, i) ? U'\u03C2' : U'\u03C3');
        else append_mapped(out, lower_table, points[i]);
    }
    return out;
}

} // namespace velquor
