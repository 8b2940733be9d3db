/*
 * Reads single values out of a flow's JSON and holds them to limits, some passed by the caller,
 * some fixed here. Values of the wrong type are not treated alike: a text, title mode or button
 * falls back to a default, while a number is refused. A refusal is part of the result, as
 * accepted, as a PosKind or as an empty optional, and the caller decides what it means for the
 * step or flow.
 */
#include "automation/flow_values.h"

#include "util/doc_read.h"

namespace velquor::flow_values {
namespace {

// Numbers written with a fraction or exponent are never integers, and an
// unsigned value beyond the signed range lies outside every range we check.
std::optional<std::int64_t> integer(const Json& value) {
    // is_number_integer is also true for unsigned values, so they are kept out here and checked
    // below. Cast unchecked, 18446744073709551615 would become -1, which the range for x and y
    // accepts.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

} // namespace

IntRead int_in(const Json& object, std::string_view key, std::int64_t min, std::int64_t max,
               bool missing_is_fine) {
    const Json& value = doc::member(object, key);
    // The 500 is returned for a missing number in either case; with missing_is_fine false,
    // accepted tells the caller not to use it.
    if (value.is_null()) return {missing_is_fine, 500};
    auto whole = integer(value);
    if (!whole || *whole < min || *whole > max) return {false, 0};
    return {true, *whole};
}

bool has_control_character(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        // U+0080..U+009F are C2 80..C2 9F in UTF-8.
        if (byte == 0xC2 && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

// Skips bytes of the form 10xxxxxx, which only continue a character. "é" is C3 A9: C3 counts, A9
// does not, so the result is 1.
size_t character_count(std::string_view text) {
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

std::optional<std::string> text_of(const Json& object, std::string_view key, size_t max) {
    const Json& value = doc::member(object, key);
    // A missing text passes as "", so callers that need one must test for empty themselves.
    if (!value.is_string()) return std::string();
    const auto& text = value.get_ref<const std::string&>();
    // max counts characters, so the text may hold more bytes than that.
    if (character_count(text) > max || has_control_character(text)) return std::nullopt;
    return text;
}

std::string kept_title_mode(const Json& value) {
    if (!value.is_string()) return "any";
    const auto& mode = value.get_ref<const std::string&>();
    for (const char* kept : {"ends", "regex", "equals", "starts", "contains"})
        if (mode == kept) return mode;
    return "any";
}

PosRead pos(const Json& step, std::string_view key) {
    const Json& value = doc::member(step, key);
    if (value.is_null()) return {};
    PosRead invalid{PosKind::invalid, {}};
    std::string_view anchor = doc::text(value, "anchor");
    if (anchor != "ol" && anchor != "or" && anchor != "ul" && anchor != "ur") return invalid;
    IntRead x = int_in(value, "x", -5000, 20000, false);
    IntRead y = int_in(value, "y", -5000, 20000, false);
    if (!x.accepted || !y.accepted) return invalid;
    std::int64_t dpi = 96;
    // Tested first because int_in would refuse a missing dpi. Without one the 96 stands; a dpi of
    // 20 makes the whole position invalid.
    if (!doc::member(value, "dpi").is_null()) {
        IntRead read = int_in(value, "dpi", 48, 960, false);
        if (!read.accepted) return invalid;
        dpi = read.value;
    }
    return {PosKind::valid, ScreenPos{std::string(anchor), x.value, y.value, dpi}};
}

std::optional<std::string> button_of(const Json& step) {
    const Json& value = doc::member(step, "btn");
    // A btn that is missing or not a text counts as "l", but a text such as "x" is refused.
    if (!value.is_string()) return "l";
    const auto& btn = value.get_ref<const std::string&>();
    if (btn == "l" || btn == "r" || btn == "m") return btn;
    return std::nullopt;
}

} // namespace velquor::flow_values
