#pragma once
#include <string>
#include <string_view>

namespace velquor {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// Decodes one code point at `pos` of valid UTF-8 and advances `pos` past it.
char32_t next_code_point(std::string_view text, size_t& pos);

// Appends the UTF-8 form of code point `c` to `out`.
void append_utf8(std::string& out, char32_t c);

// Unicode White_Space.
bool is_white_space(char32_t c);

bool has_white_space(std::string_view text);

// `text` without white space at either end.
std::string_view trim_white_space(std::string_view text);

} // namespace velquor
