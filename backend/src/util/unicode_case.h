#pragma once
#include <string>
#include <string_view>

namespace velquor {

// Upper case by the full Unicode mapping ("ß" becomes "SS", "ﬁ" becomes
// "FI"), without language-specific rules. `text` is valid UTF-8.
std::string to_upper_full(std::string_view text);

} // namespace velquor
