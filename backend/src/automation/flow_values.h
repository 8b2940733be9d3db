#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "automation/flow.h"

// The value rules of the flow reader.
namespace velquor::flow_values {

struct IntRead {
    bool accepted = false;
    std::int64_t value = 0;
};

// An integer in [min, max]; missing or null gives (missing_is_fine, 500).
IntRead int_in(const Json& object, std::string_view key, std::int64_t min, std::int64_t max,
               bool missing_is_fine);

// A text of at most `max` characters without control characters; missing or
// not a text reads as "". Nothing when the rule is broken.
std::optional<std::string> text_of(const Json& object, std::string_view key, size_t max);

// U+0000..U+001F and U+007F..U+009F.
bool has_control_character(std::string_view text);

// Code points of UTF-8 text.
size_t character_count(std::string_view text);

// One of the five kept title modes, anything else (or no text) "any".
std::string kept_title_mode(const Json& value);

enum class PosKind { absent, valid, invalid };
struct PosRead {
    PosKind kind = PosKind::absent;
    ScreenPos pos;
};
PosRead pos(const Json& step, std::string_view key);

// "l", "r" or "m"; nothing for any other text.
std::optional<std::string> button_of(const Json& step);

} // namespace velquor::flow_values
