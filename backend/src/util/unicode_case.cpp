#include "util/unicode_case.h"

#include <algorithm>
#include <cstdint>

#include "util/case_runs.h"
#include "util/utf8.h"

namespace velquor {
namespace {

using UpperRun = case_runs::Run;

struct UpperSpecial {
    char32_t code_point;
    const char* utf8;
};

#include "util/unicode_upper_table.inc"

void append_upper(std::string& out, char32_t c) {
    auto special = std::lower_bound(std::begin(upper_specials), std::end(upper_specials), c,
                                    [](const UpperSpecial& entry, char32_t cp) { return entry.code_point < cp; });
    if (special != std::end(upper_specials) && special->code_point == c) {
        out += special->utf8;
        return;
    }
    append_utf8(out, case_runs::map_by_runs(upper_runs, c));
}

} // namespace

std::string to_upper_full(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) append_upper(out, next_code_point(text, pos));
    return out;
}

} // namespace velquor
