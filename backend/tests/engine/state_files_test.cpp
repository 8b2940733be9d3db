/*
 * Checks the functions that read and write small state files, using the data folder of an isolated
 * user. The readers answer with a neutral value, false or an empty text, when the file is missing,
 * is not valid UTF-8 or would lie in a folder that cannot exist. IsolatedUser comes first in each
 * test, since the functions take no path and find the folder through the environment.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/state_files.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

struct SuspendedCase {
    const char* name;
    std::optional<std::string> content; // nothing: no file
    bool suspended;
};

void PrintTo(const SuspendedCase& c, std::ostream* out) { *out << c.name; }

class ShortcutsSuspended : public ::testing::TestWithParam<SuspendedCase> {};

// Surrounding white space is trimmed first, including U+00A0 and U+2003; the rest must equal aus
// in lower case. The byte \xff cannot occur in UTF-8, so that content counts as not suspended.
TEST_P(ShortcutsSuspended, TrueExactlyForTheWordAus) {
    testing::IsolatedUser user;
    if (GetParam().content) testing::write_file(user.data_folder() / "shortcuts-state.txt", *GetParam().content);
    EXPECT_EQ(shortcuts_suspended(), GetParam().suspended);
}

INSTANTIATE_TEST_SUITE_P(
    States, ShortcutsSuspended,
    ::testing::Values(SuspendedCase{"aus", "aus", true}, SuspendedCase{"aus_and_line_break", "aus\r\n", true},
                      SuspendedCase{"aus_in_unicode_blanks", "\xC2\xA0\t aus\xE2\x80\x83\n", true},
                      SuspendedCase{"capitals", "AUS", false}, SuspendedCase{"capital_first", "Aus\n", false},
                      SuspendedCase{"an", "an", false}, SuspendedCase{"twice", "aus aus", false},
                      SuspendedCase{"empty", "", false}, SuspendedCase{"not_utf8", "aus\xff", false},
                      SuspendedCase{"missing", std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BrowsersInfo, AnsweredByteForByteOrEmpty) {
    testing::IsolatedUser user;
    EXPECT_EQ(browsers_info(), "");
    const std::string text = "installed\tchrome\tfirefox\tmsedge\r\ndefault\tfirefox\nauto\t1\nused\t\t\n\n";
    testing::write_file(user.data_folder() / "browsers.txt", text);
    EXPECT_EQ(browsers_info(), text);
    // Ends in \xc3, the first byte of a two-byte character with no second one; the whole text is
    // refused, not just its end.
    testing::write_file(user.data_folder() / "browsers.txt", "installed\tf\xc3");
    EXPECT_EQ(browsers_info(), "");
    // Read only: nothing here deletes the engine's files.
    EXPECT_TRUE(std::filesystem::exists(user.data_folder() / "browsers.txt"));
}

TEST(StateReaders, WithoutADataFolderGiveTheirNeutralAnswers) {
    testing::IsolatedUser user;
    testing::write_file(user.root() / "blocked", "");
    user.env().set("APPDATA", (user.root() / "blocked").string());
    EXPECT_FALSE(shortcuts_suspended());
    EXPECT_EQ(browsers_info(), "");
}

TEST(SuspendShortcuts, WritesOneOrZeroEachTime) {
    testing::IsolatedUser user;
    auto file = user.data_folder() / "suspend-request.txt";
    ASSERT_TRUE(suspend_shortcuts(false));
    EXPECT_EQ(testing::read_file(file), "0");
    ASSERT_TRUE(suspend_shortcuts(true));
    EXPECT_EQ(testing::read_file(file), "1");
    // Sending the same value again must replace the file's content: appending would leave 11.
    ASSERT_TRUE(suspend_shortcuts(true));
    EXPECT_EQ(testing::read_file(file), "1");
}

} // namespace
} // namespace velquor
