/*
 * Checks how the session token and the account address survive storing, replacing and removal. The
 * token tests write through the session functions and read back through the platform credential
 * calls, so they also pin the entry's name. They share the one entry "Velquor"/"session", which is
 * why the round trip starts by clearing it. The address tests work on account.json in an isolated
 * user's data folder.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "account/session.h"
#include "platform/credentials.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

TEST(Credentials, StoreReadReplaceDelete) {
    // The process id in the user name keeps two runs at the same time from touching one another's
    // entry.
    platform::CredentialEntry entry{"Velquor", "test-credentials-" + std::to_string(::getpid())};
    ASSERT_TRUE(platform::delete_credential(entry));
    ASSERT_TRUE(platform::delete_credential(entry)) << "deleting nothing is no error";
    EXPECT_EQ(platform::read_credential(entry).value(), std::nullopt);
    ASSERT_TRUE(platform::write_credential(entry, "one"));
    // Writing over an existing entry must replace it, and the non-ASCII letter and the final line
    // break must come back unchanged.
    ASSERT_TRUE(platform::write_credential(entry, "two ü\n"));
    EXPECT_EQ(platform::read_credential(entry).value(), "two ü\n");
    EXPECT_EQ(platform::read_credential({"Velquor", entry.user + "-other"}).value(), std::nullopt);
    ASSERT_TRUE(platform::delete_credential(entry));
    EXPECT_EQ(platform::read_credential(entry).value(), std::nullopt);
}

TEST(SessionToken, LivesInTheSessionEntry) {
    clear_session();
    EXPECT_EQ(load_session_token(), std::nullopt);
    ASSERT_TRUE(store_session_token("tok-1"));
    EXPECT_EQ(platform::read_credential({"Velquor", "session"}).value(), "tok-1");
    ASSERT_TRUE(store_session_token("tok-2"));
    EXPECT_EQ(load_session_token(), "tok-2");
    clear_session();
    EXPECT_EQ(load_session_token(), std::nullopt);
    clear_session(); // nothing stored: still fine
}

TEST(SessionToken, WithoutASecretServiceReadsAsSignedOutAndStoringSaysWhy) {
    testing::ScopedEnv env;
    // No bus listens at this path, so the secret service cannot be reached. Reading then gives
    // nullopt, just as when nothing is stored, while storing has to return an error.
    env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velquor-bus");
    EXPECT_EQ(load_session_token(), std::nullopt);
    clear_session();
    auto stored = store_session_token("tok-secret-xyz");
    ASSERT_FALSE(stored);
    EXPECT_FALSE(stored.error().empty());
    // The error text may be shown or logged, so it must not repeat the token.
    EXPECT_EQ(stored.error().find("tok-secret-xyz"), std::string::npos);
}

TEST(AccountFile, WrittenCompactAndRemoved) {
    testing::IsolatedUser user;
    save_account_email("anna@example.org");
    EXPECT_EQ(testing::read_file(user.data_folder() / "account.json"), R"({"email":"anna@example.org"})");
    EXPECT_EQ(load_account_email(), "anna@example.org");
    // An empty address is a stored value and reads back as "", whereas nullopt removes the file
    // and reads back as nullopt.
    save_account_email("");
    EXPECT_EQ(load_account_email(), "");
    save_account_email(std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(user.data_folder() / "account.json"));
    save_account_email(std::nullopt); // nothing there: still fine
    EXPECT_EQ(load_account_email(), std::nullopt);
}

struct FileCase {
    const char* name;
    std::string content;
    std::optional<std::string> email;
};
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class AccountFileContent : public ::testing::TestWithParam<FileCase> {};

TEST_P(AccountFileContent, ReadsAsAddressOrNone) {
    testing::IsolatedUser user;
    testing::write_file(user.data_folder() / "account.json", GetParam().content);
    EXPECT_EQ(load_account_email(), GetParam().email);
}

// The file counts as a whole: -1e400 does not fit a double and " x" follows the closing brace, so
// both cases give no address although their email member is well formed. The names become part of
// the test names, so they keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Contents, AccountFileContent,
    ::testing::Values(FileCase{"compact", R"({"email":"a@b.c"})", "a@b.c"},
                      FileCase{"white_space_around", " \n{ \"email\" : \"a@b.c\", \"x\": 1 }\n", "a@b.c"},
                      FileCase{"empty_address", R"({"email":""})", ""},
                      FileCase{"not_json", "email=a@b.c", std::nullopt},
                      FileCase{"empty_file", "", std::nullopt},
                      FileCase{"email_is_number", R"({"email":5})", std::nullopt},
                      FileCase{"email_missing", R"({"mail":"a@b.c"})", std::nullopt},
                      FileCase{"array", R"(["a@b.c"])", std::nullopt},
                      FileCase{"number_out_of_range", R"({"email":"a@b.c","n":-1e400})", std::nullopt},
                      FileCase{"trailing_text", R"({"email":"a@b.c"} x)", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velquor
