#pragma once
#include <string>

#include "util/json_text.h"

namespace velquor {

// The header line and the global lines (@theme … @reckeys).
void append_global_lines(std::string& out, const Json& document);

} // namespace velquor
