#pragma once
#include <string>
#include <string_view>

namespace velquor {

// The full Unicode lower-case mapping of valid UTF-8 text, with the
// multi-character mappings and the final-sigma rule; no locale rules.
std::string to_lower_full(std::string_view text);

} // namespace velquor
