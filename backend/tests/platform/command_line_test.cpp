/*
 * Pins the exact text that Windows command-line quoting produces, by string comparison alone, with
 * no child process started. A table of argument and expected text drives the quoting of single
 * arguments, and a second test checks how a whole line is joined from a program path and its
 * arguments.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform/command_line.h"

namespace velquor {
namespace {

struct QuoteCase {
    const char* argument;
    const char* quoted;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the pair in failure
// messages.
void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.argument << " -> " << c.quoted; }

class WindowsQuoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(WindowsQuoting, ReadsBackAsTheSameArgument) {
    EXPECT_EQ(platform::quote_windows_argument(GetParam().argument), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsQuoting,
                         ::testing::Values(QuoteCase{"plain", "plain"},
                                           QuoteCase{R"(C:\Velquor\engine\velquor-engine.ahk)",
                                                     R"(C:\Velquor\engine\velquor-engine.ahk)"},
                                           QuoteCase{R"(C:\Program Files\Velquor\engine\velquor-engine.ahk)",
                                                     R"("C:\Program Files\Velquor\engine\velquor-engine.ahk")"},
                                           QuoteCase{"", R"("")"},
                                           QuoteCase{"tab\there", "\"tab\there\""},
                                           QuoteCase{"line\nfeed", "\"line\nfeed\""},
                                           QuoteCase{R"(say "hi")", R"("say \"hi\"")"},
                                           QuoteCase{R"(a\"b)", R"("a\\\"b")"},
                                           QuoteCase{R"(C:\with space\)", R"("C:\with space\\")"},
                                           QuoteCase{R"(C:\no\space\)", R"(C:\no\space\)"},
                                           QuoteCase{R"(a\\b c)", R"("a\\b c")"}));

TEST(WindowsCommandLine, ProgramInQuotesThenEachArgument) {
    EXPECT_EQ(platform::windows_command_line(R"(C:\Program Files\AutoHotkey\v2\AutoHotkey64.exe)",
                                             {R"(C:\Apps\Velquor Manager\engine\velquor-engine.ahk)"}),
              R"("C:\Program Files\AutoHotkey\v2\AutoHotkey64.exe" "C:\Apps\Velquor Manager\engine\velquor-engine.ahk")");
    // The program is quoted even without a blank in its path, and an empty argument list leaves no
    // trailing blank.
    EXPECT_EQ(platform::windows_command_line(R"(C:\Velquor\velquor-engine.exe)", {}),
              R"("C:\Velquor\velquor-engine.exe")");
}

} // namespace
} // namespace velquor
