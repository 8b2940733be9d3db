#pragma once
#include <string>

#include "util/json_text.h"

namespace velquor {

// The lines of every live shortcut of the `hotkeys` list, with their own
// window exclusions.
void append_hotkey_lines(std::string& out, const Json& document);

// The exclusions that hold for every window shortcut (owner "*").
void append_global_exclusion_lines(std::string& out, const Json& document);

// "#" followed by six hexadecimal digits.
bool is_hex_color(std::string_view text);

} // namespace velquor
