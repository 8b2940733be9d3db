/*
 * Measures bracket nesting on raw text with a counter.
 */
#include "util/json_depth.h"

namespace velquor {

std::string too_deep_reason(std::size_t limit) {
    return "nested deeper than " + std::to_string(limit) + " levels";
}

std::optional<std::size_t> find_too_deep(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // An escape skips the next character, so \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[[" returns offset 2, where depth becomes 3.
            if (++depth > limit) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

} // namespace velquor
