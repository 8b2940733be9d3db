/*
 * Takes one entry of the Linux secret store through clear, lookup, store and replace, then checks
 * what a lookup reports without a session bus. The round trip needs a Secret Service that answers.
 */
#include <gtest/gtest.h>

#include "platform/linux/secret_service.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

namespace secret = platform::linux_secret;

TEST(SecretService, StoreLookupReplaceClear) {
    // The process id keeps test runs side by side from changing each other's entry.
    const std::string account = "test-" + std::to_string(::getpid());
    ASSERT_TRUE(secret::clear("Velquor", account));
    auto none = secret::lookup("Velquor", account);
    ASSERT_TRUE(none) << none.error();
    // The outer result says whether the lookup worked, the inner one whether an entry exists:
    // nothing stored is a success without a value.
    EXPECT_FALSE(*none);

    ASSERT_TRUE(secret::store("Velquor", account, "Velquor test", "first"));
    ASSERT_TRUE(secret::store("Velquor", account, "Velquor test", "second\twith tab"));
    EXPECT_EQ(secret::lookup("Velquor", account).value(), "second\twith tab");
    EXPECT_FALSE(secret::lookup("Other", account).value());

    ASSERT_TRUE(secret::clear("Velquor", account));
    EXPECT_FALSE(secret::lookup("Velquor", account).value());
}

TEST(SecretService, NoServiceGivesAnErrorTextNotACrash) {
    testing::ScopedEnv env;
    env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velquor-bus");
    auto found = secret::lookup("Velquor", "nobody");
    ASSERT_FALSE(found);
    EXPECT_TRUE(found.error().starts_with("Schlüsselbund nicht verfügbar: ")) << found.error();
}

} // namespace
} // namespace velquor
