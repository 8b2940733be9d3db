/*
 * Checks what parse_json_text reports for texts it refuses, word for word with line and column,
 * and that large finite numbers are still read. The refusals are a table run through one
 * parameterised test.
 */
#include <gtest/gtest.h>

#include "util/json_text.h"

namespace velquor {
namespace {

struct RefusedText {
    std::string text;
    std::string error; // the whole description the reader gives
};

// PrintToString escapes control bytes, so NULs and line breaks stay visible in the test output.
void PrintTo(const RefusedText& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class JsonTextRefused : public ::testing::TestWithParam<RefusedText> {};

// Every refusal is an error text with its place, never an exception.
TEST_P(JsonTextRefused, NamesTheProblemAndItsPlace) {
    // Declared outside the macro, which runs its statement in a block of its own, so that the
    // result can be examined afterwards.
    std::expected<Json, std::string> parsed;
    ASSERT_NO_THROW(parsed = parse_json_text(GetParam().text));
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), GetParam().error);
}

// For an overflow the column is that of the number's last character: in "[1e400]" the final 0 is
// the sixth. Texts with a NUL need their explicit length, or the string would end at the first
// one.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonTextRefused,
    ::testing::Values(
        RefusedText{"[1e400]", "number overflow parsing '1e400' at line 1, column 6"},
        RefusedText{"{\n \"a\": [\n  -1e999]}", "number overflow parsing '-1e999' at line 3, column 8"},
        RefusedText{"[1,]", "parse error at line 1, column 4: syntax error while parsing value - unexpected ']'; "
                            "expected '[', '{', or a literal"},
        RefusedText{"\xEF\xBB\xBF[]", "syntax error at line 1, column 1: unexpected byte order mark"},
        // nlohmann's reader alone stops at a NUL as if the text ended there.
        RefusedText{std::string("{}\0\0\0", 5), "parse error at line 1, column 3: syntax error while parsing value - "
                                                 "unexpected NUL byte; expected end of input"},
        RefusedText{std::string("[1]\n \0x", 7), "parse error at line 2, column 2: syntax error while parsing value - "
                                                  "unexpected NUL byte; expected end of input"},
        RefusedText{std::string("1\0", 2), "parse error at line 1, column 2: syntax error while parsing value - "
                                          "unexpected NUL byte; expected end of input"}));

// 2^64 - 1 has no exact double, so the check holds only if it is read as an integer.
TEST(JsonText, LargeButFiniteNumbersAreRead) {
    auto parsed = parse_json_text("[1e308,-1e308,18446744073709551615]");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(whole_number((*parsed)[2]), 18446744073709551615u);
}

} // namespace
} // namespace velquor
