#pragma once
#include <string>

#include <vector>

#include "util/json_text.h"
#include "util/lean_snippets.h"

namespace velquor {

// Snippet lines with their @snipwin rules. False when the document has no
// snippet list, which ends part 1 of the file.
bool append_snippet_lines(std::string& out, const Json& document);

// The same lines for snippets read apart from the rest of their document.
void append_snippet_lines(std::string& out, const Json& rest, const std::vector<LeanSnippet>& snippets);

// @datestr lines.
void append_date_string_lines(std::string& out, const Json& document);

} // namespace velquor
