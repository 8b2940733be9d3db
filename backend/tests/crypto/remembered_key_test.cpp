// key.bin: where it lies, protection with the user's keyring, and its failures.
#include <gtest/gtest.h>

#include "crypto/remembered_key.h"
#include "platform/key_protection.h"
#include "support/os_error.h"
#include "support/temp_env.h"
#include "util/aes_gcm.h"

namespace velquor {
namespace {

// Goes through the whole life of the file in order: no folder, first key, replaced by a second,
// deleted, and deleted once more.
TEST(RememberedKey, RoundTripCreatesTheFolderReplacesAndForgets) {
    testing::IsolatedUser user;
    const auto file = user.root() / "key/key.bin";
    // Guards the premise: if the folder were already there, the test would not show that
    // remember_key creates it.
    ASSERT_FALSE(std::filesystem::exists(file.parent_path()));
    SecureBytes first = random_secret(32), second = random_secret(32);

    ASSERT_TRUE(remember_key(first.span()));
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(user.root() / "localappdata/Velquor/key.bin"));
    std::string stored = testing::read_file(file);
    // Looks for the raw key bytes anywhere in the file, which would betray a key stored without
    // protection.
    EXPECT_EQ(stored.find(std::string(first.view())), std::string::npos) << "key.bin must not hold the key in the clear";
    EXPECT_EQ(load_remembered_key(), first);

    ASSERT_TRUE(remember_key(second.span()));
    // The file must really have been rewritten. The next check then shows that it holds the second
    // key and no trace of the first is loaded.
    EXPECT_NE(testing::read_file(file), stored);
    EXPECT_EQ(load_remembered_key(), second);

    ASSERT_TRUE(forget_remembered_key());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(load_remembered_key());
    EXPECT_TRUE(forget_remembered_key()) << "a missing key.bin counts as deleted";
}

// One set of environment variables and the place they must lead to.
struct LocationCase {
    const char* name;
    std::vector<const char*> set; // variables set, each to its own folder under the test root
    // The two meanings are told apart by the beginning of the text, so no path here may start like
    // the message.
    const char* expected;         // path under the test root, or the message
};

void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class KeyFileLocation : public ::testing::TestWithParam<LocationCase> {};

// With a path the test only compares it and writes nothing. Without one it checks that remembering
// and forgetting pass the same message on, while loading simply finds no key.
TEST_P(KeyFileLocation, FollowsTheLookupOrder) {
#ifdef _WIN32
    if (GetParam().name == std::string("XdgDataHome") || GetParam().name == std::string("Home"))
        GTEST_SKIP() << "Windows has only LOCALAPPDATA; the XDG and HOME fallbacks are Linux's";
#endif
    testing::IsolatedUser user;
    // All four are cleared first, so that neither the fixture's values nor the developer's own
    // environment can decide the outcome.
    for (const char* name : {"VELQUOR_KEY_FILE", "LOCALAPPDATA", "XDG_DATA_HOME", "HOME"}) user.env().unset(name);
    // Each variable gets a folder named after itself, so the resulting path shows which one was
    // used.
    for (const char* name : GetParam().set) user.env().set(name, (user.root() / name).string());
    auto path = key_file_path();
    std::string expected = GetParam().expected;
    if (expected.starts_with("LOCALAPPDATA ist")) {
        ASSERT_FALSE(path);
        EXPECT_EQ(path.error(), expected);
        EXPECT_EQ(remember_key(random_secret(32).span()).error(), expected);
        EXPECT_FALSE(load_remembered_key());
        EXPECT_EQ(forget_remembered_key().error(), expected);
        return;
    }
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, user.root() / expected);
}

// Most cases also set variables of lower rank, which must lose: with LOCALAPPDATA, XDG_DATA_HOME
// and HOME all set, LOCALAPPDATA wins. VELQUOR_KEY_FILE names the file itself, so nothing is
// appended to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFileLocation,
    ::testing::Values(
        LocationCase{"KeyFileTakenUnchanged", {"VELQUOR_KEY_FILE", "LOCALAPPDATA"}, "VELQUOR_KEY_FILE"},
        LocationCase{"LocalAppData", {"LOCALAPPDATA", "XDG_DATA_HOME", "HOME"}, "LOCALAPPDATA/Velquor/key.bin"},
        LocationCase{"XdgDataHome", {"XDG_DATA_HOME", "HOME"}, "XDG_DATA_HOME/Velquor/key.bin"},
        LocationCase{"Home", {"HOME"}, "HOME/.local/share/Velquor/key.bin"},
        LocationCase{"Nothing", {}, "LOCALAPPDATA ist nicht gesetzt"}),
    [](const auto& info) { return std::string(info.param.name); });

// A key is exactly 32 bytes. Content that can be unprotected but has another length is refused
// just like content that can't be opened.
TEST(RememberedKey, ContentThatDoesNotOpenToAKeyIsNotRemembered) {
    testing::IsolatedUser user;
    const auto file = user.root() / "key/key.bin";
    // Protects random bytes of the given size the way the keyring does it, bypassing remember_key.
    auto protected_of = [](size_t size) {
        auto bytes = platform::account_protect(random_bytes(size), true);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "protect failed: " + bytes.error();
    };
    ASSERT_TRUE(remember_key(random_secret(32).span()));
    std::string valid = testing::read_file(file);
    // Two wrong lengths on either side of 32, a file cut off after 20 bytes, an empty file and
    // plain text.
    for (const std::string& content : {protected_of(16), protected_of(33), valid.substr(0, 20),
                                       std::string(), std::string(60, 'x')}) {
        testing::write_file(file, content);
        EXPECT_FALSE(load_remembered_key()) << content.size();
    }
    // The counter-check: the same helper with the right size is accepted, so the refusals above
    // were due to the size and not to the helper.
    testing::write_file(file, protected_of(32));
    EXPECT_TRUE(load_remembered_key());
}

TEST(RememberedKey, AChangedByteIsNotRemembered) {
    testing::IsolatedUser user;
    const auto file = user.root() / "key/key.bin";
    ASSERT_TRUE(remember_key(random_secret(32).span()));
    std::string flipped = testing::read_file(file);
    // Flips one bit in the middle, so the length stays right and only the content differs.
    flipped[flipped.size() / 2] ^= 1;
    testing::write_file(file, flipped);
    EXPECT_FALSE(load_remembered_key());
}

// Each step that can fail puts its own words before the system's error text: creating the folder,
// saving and deleting.
TEST(RememberedKey, FileSystemFailuresNameTheStep) {
    testing::IsolatedUser user;
    testing::write_file(user.root() / "plain-file", "x");
    // The path leads through a regular file, so the folder can't be created and saving is never
    // reached.
    user.env().set("VELQUOR_KEY_FILE", (user.root() / "plain-file/sub/key.bin").string());
    EXPECT_EQ(remember_key(random_secret(32).span()).error(),
              "Ordner konnte nicht angelegt werden: Not a directory (os error 20)");

    // Now the key's path is itself a folder. The entry inside is what makes the deletion at the
    // end fail as not empty.
    std::filesystem::create_directories(user.root() / "folder/inside");
    user.env().set("VELQUOR_KEY_FILE", (user.root() / "folder").string());
    EXPECT_EQ(remember_key(random_secret(32).span()).error(),
              "Schlüssel konnte nicht gespeichert werden: " + testing::is_a_directory_text());
    // Loading reports no error, only that there is no key.
    EXPECT_FALSE(load_remembered_key());
#ifdef _WIN32
    // Which code Windows gives for a non-empty folder varies by release.
    EXPECT_TRUE(forget_remembered_key().error().starts_with("Schlüssel konnte nicht gelöscht werden: "));
#else
    EXPECT_EQ(forget_remembered_key().error(), "Schlüssel konnte nicht gelöscht werden: Directory not empty (os error 39)");
#endif
}

} // namespace
} // namespace velquor
