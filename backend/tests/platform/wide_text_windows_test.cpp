#include <gtest/gtest.h>

#include "platform/windows/wide_text.h"

namespace velquor {
namespace {

// Text handed to Windows gets U+FFFD for broken UTF-8 by the program's one
// rule, not by the system's own.
TEST(WideText, BrokenUtf8GetsTheProgramsReplacements) {
    const std::pair<std::string, std::wstring> cases[] = {
        {"C:\\Daten\\\xC3\xA4", L"C:\\Daten\\\u00E4"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
        {"a\xFF" "b", L"a\uFFFDb"},
        {"\x80\x80", L"\uFFFD\uFFFD"},
        {"\xE2\x82" "x", L"\uFFFDx"},
        {"\xF0\x9F\x98", L"\uFFFD"},
        {"\xC0\xAF", L"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& [bytes, wide] : cases) {
        EXPECT_EQ(platform::wide_from_utf8(bytes), wide) << ::testing::PrintToString(bytes);
    }
}

} // namespace
} // namespace velquor
