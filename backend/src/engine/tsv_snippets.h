#pragma once
#include <string>

#include "util/json_text.h"

namespace velquor {

// Snippet lines with their @snipwin rules. False when the document has no
// snippet list, which ends part 1 of the file.
bool append_snippet_lines(std::string& out, const Json& document);

// @datestr lines.
void append_date_string_lines(std::string& out, const Json& document);

} // namespace velquor
