/*
 * Pins down the helpers that escape values and decide which window rules and records count for the
 * engine file. The tests call them directly with strings or parsed JSON and share no state. Fields
 * of the wrong JSON type are part of the input, as the helpers must give an answer for them too.
 */
#include <gtest/gtest.h>

#include "engine/tsv_format.h"
#include "util/utf8.h"

namespace velquor {
namespace {

TEST(TsvEscape, BackslashFirstThenLineBreaksAndTabs) {
    // The input is a backslash and the letter n. Doubling the backslash keeps it apart from a real
    // line feed, which is written as \n; a carriage return is dropped.
    EXPECT_EQ(tsv_escape("a\\n"), "a\\\\n");
    EXPECT_EQ(tsv_escape("x\r\ny\rz"), "x\\nyz");
    EXPECT_EQ(tsv_escape("\t\\t"), "\\t\\\\t");
    EXPECT_EQ(tsv_escape(""), "");
}

TEST(WhiteSpace, TrimsTheUnicodeSet) {
    EXPECT_EQ(trim_white_space("\xE3\x80\x80 a b\xC2\xA0\t"), "a b");
    EXPECT_EQ(trim_white_space("\xE2\x80\x8B"), "\xE2\x80\x8B"); // zero-width space is not white space
    EXPECT_EQ(trim_white_space("   "), "");
    // The text holds U+2028, and the literal is split so that b is not read as another hex digit
    // of \xA8.
    EXPECT_TRUE(has_white_space("a\xE2\x80\xA8" "b"));
    EXPECT_FALSE(has_white_space("\xC3\xA4\xE2\x82\xAC"));
}

struct RuleCase {
    const char* rule;
    bool counts;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.rule; }

class RuleCounts : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleCounts, OnlyRulesThatNarrowTheWindows) {
    // A blank exe or title narrows nothing, and a title counts only with a known mode spelled
    // exactly, so "Equals" leaves the title without effect.
    EXPECT_EQ(rule_counts(Json::parse(GetParam().rule)), GetParam().counts) << GetParam().rule;
}

INSTANTIATE_TEST_SUITE_P(Cases, RuleCounts,
                         ::testing::Values(RuleCase{R"({})", false}, RuleCase{R"({"exe":"  "})", false},
                                           RuleCase{R"({"exe":" a.exe "})", true},
                                           RuleCase{R"({"cls":"Notepad"})", true},
                                           RuleCase{R"({"titleMode":"contains","title":""})", false},
                                           RuleCase{R"({"titleMode":"contains","title":"  "})", false},
                                           RuleCase{R"({"titleMode":"contains","title":"x"})", true},
                                           RuleCase{R"({"titleMode":" contains","title":"x"})", false},
                                           RuleCase{R"({"titleMode":"any","title":"x"})", false},
                                           RuleCase{R"({"titleMode":"Equals","title":"x"})", false},
                                           RuleCase{R"("not a rule")", false}));

// A pcId that is empty or not a text binds the record to no computer. deletedAt hides a record
// even when it is 0, while enabled as 0 leaves it live, since it is not the boolean false.
TEST(LiveRecord, PcBindingAndSoftDeletion) {
    EXPECT_TRUE(is_live_record(Json::parse(R"({"pcId":"a"})"), "a"));
    EXPECT_FALSE(is_live_record(Json::parse(R"({"pcId":"a"})"), "b"));
    EXPECT_FALSE(is_live_record(Json::parse(R"({"pcId":"a"})"), ""));
    EXPECT_TRUE(is_live_record(Json::parse(R"({"pcId":""})"), ""));
    EXPECT_TRUE(is_live_record(Json::parse(R"({"pcId":7})"), ""));
    EXPECT_FALSE(is_live_record(Json::parse(R"({"deletedAt":"2026"})"), ""));
    EXPECT_FALSE(is_live_record(Json::parse(R"({"deletedAt":0})"), ""));
    EXPECT_FALSE(is_live_record(Json::parse(R"({"enabled":false})"), ""));
    EXPECT_TRUE(is_live_record(Json::parse(R"({"enabled":0})"), ""));
}

} // namespace
} // namespace velquor
