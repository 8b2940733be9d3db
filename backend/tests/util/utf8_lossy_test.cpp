#include <gtest/gtest.h>

#include "util/utf8.h"
#include "util/utf8_lossy.h"

namespace velquor {
namespace {

#define FFFD "\xEF\xBF\xBD"

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedPartOnce) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"auto-20260101-000000.json", "auto-20260101-000000.json"},
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a" FFFD "b"},
        {"\x80\x80", FFFD FFFD},                 // stray continuation bytes, one each
        {"\xE2\x82", FFFD},                      // a cut sequence is one part
        {"\xE2\x82" "x", FFFD "x"},
        {"\xF0\x9F\x98", FFFD},
        {"\xC0\xAF", FFFD FFFD},                 // overlong: the lead starts nothing
        {"\xE0\x80\xAF", FFFD FFFD FFFD},        // overlong three-byte form
        {"\xED\xA0\x80", FFFD FFFD FFFD},        // surrogate
        {"\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD}, // above U+10FFFF
        {"\xF5", FFFD},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(utf8_lossy(bytes), text) << ::testing::PrintToString(bytes);
        EXPECT_TRUE(is_valid_utf8(utf8_lossy(bytes))) << ::testing::PrintToString(bytes);
    }
}

// The check skips ASCII in blocks; a sequence must be judged the same
// wherever it falls against a block's edge.
TEST(Utf8Valid, JudgesASequenceAlikeAtEveryPlaceInAnAsciiRun) {
    const std::pair<std::string, bool> cases[] = {
        {"\xC3\xA4", true}, {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
        {"\xFF", false}, {"\x80", false}, {"\xE2\x82", false}, {"\xC0\xAF", false},
        {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xF5", false},
    };
    for (const auto& [bytes, valid] : cases) {
        for (size_t before = 0; before <= 17; ++before) {
            for (size_t after = 0; after <= 9; ++after) {
                std::string text = std::string(before, 'a') + bytes + std::string(after, 'b');
                EXPECT_EQ(is_valid_utf8(text), valid) << ::testing::PrintToString(text);
            }
        }
    }
}

} // namespace
} // namespace velquor
