#pragma once
#include <string_view>

#include "util/json_text.h"

// Reading the data document by key and by JSON kind: a member that is
// missing or of another kind reads as the stated default, never as an error.
namespace velquor::doc {

// The member `key` of `object`, or null when `object` is no object or lacks it.
const Json& member(const Json& object, std::string_view key);

// The text of a member, or "" when it is missing or not a string.
std::string_view text(const Json& object, std::string_view key);

// True only for the JSON value true.
bool is_true(const Json& object, std::string_view key);

// True only for the JSON value false.
bool is_false(const Json& object, std::string_view key);

bool is_array(const Json& object, std::string_view key);

// The value at a JSON pointer such as "/settings/theme", or null.
const Json& at(const Json& document, const char* pointer);

} // namespace velquor::doc
