/*
 * Lower-cases UTF-8 text by decoding it to code points, mapping them one by one and encoding the
 * results into a new string. Capital sigma is settled first, by its neighbours; then the table of
 * multi-character mappings is searched, and what it lacks goes through the runs. The text is
 * decoded as a whole beforehand because the sigma rule looks back and ahead from its place.
 */
#include "util/unicode_lower.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "util/case_runs.h"
#include "util/utf8.h"

namespace velquor {
namespace {

using LowerRun = case_runs::Run;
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

using case_runs::run_holding;

bool is_cased(char32_t c) { return run_holding(cased_ranges, c) != nullptr; }
bool is_case_ignorable(char32_t c) { return run_holding(case_ignorable_ranges, c) != nullptr; }

// Capital sigma becomes final sigma at the end of a word: a cased letter
// before it and none after it, case-ignorable characters skipped both ways.
bool ends_word(const std::vector<char32_t>& text, size_t at) {
    size_t before = at;
    while (before > 0 && is_case_ignorable(text[before - 1])) --before;
    // In "ΟΔΟΣ" the last sigma has a cased letter before it and none after, so it becomes "ς". A
    // sigma standing alone stops here and becomes "σ".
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
    // A starting size, not a limit: a mapping may take more bytes than its source.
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
        append_utf8(out, case_runs::map_by_runs(lower_runs, c));
    }
    return out;
}

} // namespace velquor
