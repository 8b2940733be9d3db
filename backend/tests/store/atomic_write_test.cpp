#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "store/atomic_write.h"
#include "store/data_dir.h"
#include "support/os_error.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

using testing::read_file;
using testing::write_file;

TEST(TempPath, ReplacesOrAddsTheExtension) {
    EXPECT_EQ(temp_path_for("/d/data.json"), "/d/data.tmp");
    EXPECT_EQ(temp_path_for("/d/engine.tsv"), "/d/engine.tmp");
    EXPECT_EQ(temp_path_for("/d/account"), "/d/account.tmp");
}

TEST(DataDir, FailsWhenNoFolderIsKnown) {
    testing::ScopedEnv env;
    for (auto name : {"APPDATA", "XDG_CONFIG_HOME", "HOME"}) env.unset(name);
    auto folder = data_dir();
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "APPDATA ist nicht gesetzt");
}

TEST(DataDir, CreatesTheFolderAgainAfterItWasDeleted) {
    testing::IsolatedUser user;
    auto first = data_dir();
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first, user.data_folder());
    std::filesystem::remove_all(*first);
    ASSERT_TRUE(data_dir());
    EXPECT_TRUE(std::filesystem::is_directory(user.data_folder()));
}

TEST(DataDir, ReportsAFolderThatCannotBeCreated) {
    testing::IsolatedUser user;
    write_file(user.appdata(), "a file where the folder should be");
    auto folder = data_dir();
    ASSERT_FALSE(folder);
    EXPECT_TRUE(folder.error().starts_with("Ordner konnte nicht angelegt werden: ")) << folder.error();
    EXPECT_NE(folder.error().find("(os error "), std::string::npos);
}

TEST(WriteAtomic, ReplacesTheTargetAndConsumesALeftoverTempFile) {
    testing::TempDir dir;
    auto target = dir.path() / "data.json";
    write_file(target, "old");
    write_file(dir.path() / "data.tmp", "leftover from a crash, longer than the new content");
    ASSERT_TRUE(write_atomic(target, "new"));
    EXPECT_EQ(read_file(target), "new");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data.tmp"));
}

TEST(WriteAtomic, WritesBytesUnchanged) {
    testing::TempDir dir;
    std::string bytes("a\r\nb\0c\xff", 8);
    ASSERT_TRUE(write_atomic(dir.path() / "engine.tsv", bytes));
    EXPECT_EQ(read_file(dir.path() / "engine.tsv"), bytes);
}

TEST(WriteAtomic, TempFileThatCannotBeCreatedLeavesTargetIntact) {
    testing::TempDir dir;
    auto target = dir.path() / "data.json";
    write_file(target, "keep me");
    std::filesystem::create_directory(dir.path() / "data.tmp"); // blocks the temporary file
    auto failed = write_atomic(target, "lost");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), testing::is_a_directory_text());
    EXPECT_EQ(read_file(target), "keep me");
    EXPECT_TRUE(write_atomic(dir.path() / "other.json", "the lock is free again"));
}

TEST(WriteAtomic, MissingFolderGivesTheIoErrorTextAndTheLockSurvives) {
    testing::TempDir dir;
    auto failed = write_atomic(dir.path() / "missing" / "data.json", "x");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), testing::missing_folder_text());
    auto target = dir.path() / "data.json";
    ASSERT_TRUE(write_atomic(target, "after the failure"));
    EXPECT_EQ(read_file(target), "after the failure");
}

TEST(WriteAtomic, RenameFailureKeepsNewContentInTheTempFile) {
    testing::TempDir dir;
    // A folder in the target's place cannot be replaced by a file.
    auto target = dir.path() / "data.json";
    std::filesystem::create_directories(target / "inside");
    auto failed = write_atomic(target, "complete new content");
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("(os error "), std::string::npos);
    EXPECT_EQ(read_file(dir.path() / "data.tmp"), "complete new content");
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
}

// Both threads use the same temporary name for their own targets' siblings;
// unserialised writes would interleave their bytes in the shared temp file.
TEST(WriteAtomic, ConcurrentWritesAreSerialised) {
    testing::TempDir dir;
    auto a = dir.path() / "same.json";
    auto b = dir.path() / "same.tsv"; // both use same.tmp
    std::string big_a(1 << 20, 'a');
    std::string big_b(1 << 20, 'b');
    std::vector<std::jthread> writers;
    for (int round = 0; round < 4; ++round) {
        writers.emplace_back([&] { for (int i = 0; i < 10; ++i) ASSERT_TRUE(write_atomic(a, big_a)); });
        writers.emplace_back([&] { for (int i = 0; i < 10; ++i) ASSERT_TRUE(write_atomic(b, big_b)); });
    }
    writers.clear();
    EXPECT_EQ(read_file(a), big_a);
    EXPECT_EQ(read_file(b), big_b);
}

} // namespace
} // namespace velquor
