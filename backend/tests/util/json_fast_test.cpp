#include <gtest/gtest.h>

#include "util/json_fast.h"
#include "util/json_text.h"

namespace velquor {
namespace {

// Each value's kind down the whole tree: Json's == takes 1 and 1u, or 1 and
// 1.0, for the same, while readers of the document tell them apart.
std::string kinds(const Json& value) {
    std::string out = std::to_string(static_cast<int>(value.type()));
    if (value.is_object())
        for (const auto& [key, member] : value.items()) out += "{" + key + ":" + kinds(member) + "}";
    if (value.is_array())
        for (const Json& element : value) out += "[" + kinds(element) + "]";
    return out;
}

class ReadAlike : public ::testing::TestWithParam<std::string> {};

// Whatever reader the build has, the value read is nlohmann's, kind for kind.
TEST_P(ReadAlike, AsNlohmannReadsIt) {
    const std::string& text = GetParam();
    Json expected = Json::parse(text);
    auto read = parse_json_text(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->dump(), expected.dump());
    EXPECT_EQ(kinds(*read), kinds(expected));
    if (auto fast = parse_json_fast(text)) {
        EXPECT_EQ(fast->dump(), expected.dump());
        EXPECT_EQ(kinds(*fast), kinds(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAlike,
    ::testing::Values("{\"schemaVersion\":1}", "{\"a\":1,\"a\":2}", "[0,-0,-0.0,0.0,0e0,1.0,1e2,-1,-9223372036854775808]",
                      "[18446744073709551615,18446744073709551616,9223372036854775808,-9223372036854775809]",
                      "[0.1,1.7976931348623157e308,5e-324,123456789012345678901234567890.5]",
                      "\"\\u0000\\ud83d\\ude00\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\"",
                      " \t\r\n[ true , false , null ] \n", "{}", "[]", "[[[[[[[[[[{}]]]]]]]]]]", "\"\"",
                      "{\"b\":{\"c\":[1,{\"d\":null}]},\"a\":\"x\"}"));

class RefusedAlike : public ::testing::TestWithParam<std::string> {};

// A text nlohmann refuses is refused with nlohmann's words, never read fast.
TEST_P(RefusedAlike, WithNlohmannsError) {
    const std::string& text = GetParam();
    EXPECT_FALSE(parse_json_fast(text).has_value());
    std::string expected;
    try {
        (void)Json::parse(text);
    } catch (const Json::exception& e) {
        expected = e.what();
    }
    ASSERT_FALSE(expected.empty());
    auto read = parse_json_text(text);
    ASSERT_FALSE(read);
    EXPECT_NE(expected.find(read.error().substr(0, read.error().find(" at line"))), std::string::npos) << read.error();
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedAlike,
                         ::testing::Values("", "[1,]", "{\"a\" 1}", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"",
                                           "\"a\x01\"", "\"\xC3\"", "\"\xED\xA0\x80\"", "[1] x", "[1e400]", "tru",
                                           "01", "[1.]", "\"\\x\"", "{\"a\":}"));

} // namespace
} // namespace velquor
