#pragma once
#include <optional>
#include <string_view>

#include "util/json_text.h"

namespace velquor {

// The value `text` holds, read by a faster reader where the build has one.
// Nothing whenever that reader refuses the text or might read it otherwise
// than parse_json_text: the caller then reads it the usual way, which also
// words the error.
std::optional<Json> parse_json_fast(std::string_view text);

} // namespace velquor
