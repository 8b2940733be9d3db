#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velquor {

using Json = nlohmann::json;
// A JSON value whose objects keep their members in insertion order: the form
// of records written in their declared member order. Converting a Json into it
// keeps the sorted order Json has.
using OrderedJson = nlohmann::ordered_json;

// Parses text that must be exactly one JSON value with nothing but white
// space around it. A byte order mark is not white space. The error names the
// problem with its line and column.
std::expected<Json, std::string> parse_json_text(std::string_view text);

// A non-negative whole number as JSON wrote it: 1 is one, 1.0, 1e0 and -1 are not.
std::optional<std::uint64_t> whole_number(const Json& value);

// The JSON kind of a value in words, for messages about a mismatch.
std::string json_kind_name(const Json& value);

// Compact JSON text, with invalid UTF-8 replaced rather than thrown on.
std::string to_json_text(const Json& value);
std::string to_ordered_json_text(const OrderedJson& value);

} // namespace velquor
