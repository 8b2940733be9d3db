#pragma once
#include <string>
#include <string_view>

#include "util/json_text.h"

namespace velquor {

// The menu section of engine.tsv: the context menus with their rules and entries, and
// the approved flows that menu entries need. `settings_part` is the text of
// the settings section, searched for flows it already holds. Empty when no menu has an entry.
std::string engine_tsv_menus(const Json& document, std::string_view settings_part);

// The mouse trigger: distinct modifiers before MButton or RButton; else ^RButton.
std::string_view context_trigger(const Json& value);

// Whether a rendered line is the entry's own line (not a global or rule line).
bool keep_line(std::string_view line);

} // namespace velquor
