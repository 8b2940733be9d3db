#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "util/json_text.h"

namespace velquor {

// One call as the bridge and the command host receive it: a JSON object with
// the members "cmd", "args" and perhaps others. An argument value nested
// deeper than json_read_depth is never built; it stands in "args" as a marker
// that the argument reader refuses with the argument error naming the depth,
// in its turn among the command's arguments. Any other member nested that
// deep fails the whole call.
std::expected<Json, std::string> parse_call_text(std::string_view text);

// Whether `value` stands for an argument refused for its depth.
bool is_too_deep_marker(const Json& value);

} // namespace velquor
