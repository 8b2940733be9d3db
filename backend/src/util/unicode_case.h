#pragma once
#include <string>
#include <string_view>

namespace velquor {

// Case mapping as Node's String.prototype.toUpperCase and toLowerCase do it,
// from the same Unicode data: the service must get the same recovery key and
// e-mail address. (The page maps case only for its own comparisons, with the
// web view's Unicode data, which may be older.) No language-specific rules.
// `text` is valid UTF-8.

// Upper case by the full mapping ("ß" becomes "SS", "ﬁ" becomes "FI").
std::string to_upper_full(std::string_view text);

// Lower case by the full mapping, with the final-sigma rule.
std::string to_lower_full(std::string_view text);

} // namespace velquor
