/*
 * Writes, reads, replaces and deletes secrets through the platform's credential functions and
 * checks that missing, empty and failed stay three different answers. The fixture's helpers turn a
 * failed call into a test failure, so the test bodies compare plain optional strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/credentials.h"

namespace velquor {
namespace {

using platform::CredentialEntry;

// Each test uses entries of its own and removes them again, so that runs in
// one profile do not see each other.
class CredentialStore : public ::testing::Test {
protected:
    // Cleaning up here also covers a test that a fatal assertion ended early. Results are dropped
    // because a test need not have written all three entries.
    ~CredentialStore() override {
        for (const auto& entry : {first_, second_user_, second_service_}) (void)platform::delete_credential(entry);
    }
    std::optional<std::string> read(const CredentialEntry& entry) {
        auto read = platform::read_credential(entry);
        EXPECT_TRUE(read) << (read ? "" : read.error());
        // A failed read answers this text instead of nullopt, so it can't pass for a missing
        // entry.
        return read ? *read : std::optional<std::string>("(read failed)");
    }
    void write(const CredentialEntry& entry, const std::string& secret) {
        auto written = platform::write_credential(entry, secret);
        ASSERT_TRUE(written) << written.error();
    }
    // The second entry shares only the service with the first and the third only the user, so a
    // lookup that ignored either half would mix them up.
    CredentialEntry first_{"velquor-test-credentials", "jo@example.com"};
    CredentialEntry second_user_{"velquor-test-credentials", "kim@example.com"};
    CredentialEntry second_service_{"velquor-test-other", "jo@example.com"};
};

TEST_F(CredentialStore, WriteReadReplaceDeleteThenMissing) {
    EXPECT_EQ(read(first_), std::nullopt);
    write(first_, "erstes Geheimnis");
    EXPECT_EQ(read(first_), "erstes Geheimnis");
    // The replacement is longer and has non-ASCII characters, so a kept old length or a changed
    // encoding would show.
    write(first_, "zweites, längeres Geheimnis – € 5");
    EXPECT_EQ(read(first_), "zweites, längeres Geheimnis – € 5");
    ASSERT_TRUE(platform::delete_credential(first_));
    EXPECT_EQ(read(first_), std::nullopt);
    // Deleting what is gone is no error.
    EXPECT_TRUE(platform::delete_credential(first_));
}

TEST_F(CredentialStore, EntriesOfOtherUsersAndServicesStayApart) {
    write(first_, "a");
    write(second_user_, "b");
    write(second_service_, "c");
    EXPECT_EQ(read(first_), "a");
    EXPECT_EQ(read(second_user_), "b");
    EXPECT_EQ(read(second_service_), "c");
    ASSERT_TRUE(platform::delete_credential(second_user_));
    EXPECT_EQ(read(first_), "a");
    EXPECT_EQ(read(second_user_), std::nullopt);
    EXPECT_EQ(read(second_service_), "c");
}

TEST_F(CredentialStore, AnEmptySecretIsStoredAsEmptyNotAsMissing) {
    write(first_, "");
    EXPECT_EQ(read(first_), std::string());
}

} // namespace
} // namespace velquor
