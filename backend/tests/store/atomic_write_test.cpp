/*
 * Covers how files reach the data folder: the naming of temporary files, their removal once their
 * process has ended, the creation of the folder, and the write that replaces a target whole. A
 * write fills a temporary file beside its target and then renames it, so the target holds either
 * the old or the new content. The name carries the process id, and that lets the clean-up tell a
 * leftover from a write still going on in another instance. The tests provoke failures with
 * missing folders and with files or folders in the wrong place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "store/atomic_write.h"
#include "store/data_dir.h"
#include "store/temp_files.h"
#include "support/os_error.h"
#include "support/temp_env.h"
#include "util/path_text.h"

namespace velquor {
namespace {

using testing::read_file;
using testing::write_file;

// The names of everything in `folder`, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(utf8_of(entry.path().filename()));
    // directory_iterator gives no fixed order, and the tests compare whole lists.
    std::ranges::sort(names);
    return names;
}

// A name is the target's name, a dot, the process id, a hyphen, a count and ".tmp". What
// temp_path_for builds must be readable by read_temp_name, or the clean-up would not recognise the
// program's own files.
TEST(TempPath, IsBesideTheTargetOwnedByThisProcessAndNewForEachWrite) {
    auto first = temp_path_for(std::filesystem::path("d") / "data.json");
    auto second = temp_path_for(std::filesystem::path("d") / "data.json");
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), "d");
    for (const auto& made : {first, second, temp_path_for("account")}) {
        std::string name = utf8_of(made.filename());
        auto read = read_temp_name(name);
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(read->process, platform::current_process_id()) << name;
        EXPECT_TRUE(name.ends_with(".tmp")) << name;
    }
    std::string name = utf8_of(first.filename());
    EXPECT_EQ(read_temp_name(name)->target_name, "data.json");
}

TEST(TempPath, OtherNamesAreNoTemporaryFiles) {
    // Each name breaks one part of the pattern: no id, no count after the hyphen, no id before it,
    // a letter within the id, no target name, or more text after ".tmp".
    for (const char* name : {"data.tmp", "data.json", "data.json.12.tmp", "data.json.12-.tmp", "data.json.-3.tmp",
                             "data.json.1x-3.tmp", ".12-3.tmp", "data.json.12-3.tmp.json"})
        EXPECT_FALSE(read_temp_name(name)) << name;
    // The target name has hyphens and dots of its own, so id and count must be taken from the end:
    // 12 and 3 here, not a part of the date.
    auto read = read_temp_name("auto-20260101-000000.json.12-3.tmp");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->target_name, "auto-20260101-000000.json");
    EXPECT_EQ(read->process, 12u);
}

// Temporaries that a process left when it ended go at the next start; those
// of a process that still runs (another instance saving) stay, and so does
// every file that is not one of the data folder's temporaries.
TEST(StaleTempFiles, ThoseOfEndedProcessesAreRemovedThoseOfRunningOnesStay) {
    testing::IsolatedUser user;
    auto folder = user.data_folder();
    const std::string ended = "4294967295"; // no system gives a process this id
    const std::string running = std::to_string(platform::current_process_id());
    // The short names data.tmp, engine.tmp and account.tmp name no process and are removed
    // regardless. other.json and other.tmp stay, even with an ended id, because they belong to
    // none of the folder's own files.
    for (const std::string& name : std::vector<std::string>{"data.tmp", "engine.tmp", "account.tmp", "data.json." + ended + "-1.tmp",
                                    "engine.tsv." + ended + "-7.tmp", "account.json." + running + "-2.tmp",
                                    "data.json." + running + "-3.tmp", "other.json." + ended + "-1.tmp", "other.tmp",
                                    "data.json"})
        write_file(folder / name, "x");
    remove_stale_data_temp_files();
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"account.json." + running + "-2.tmp", "data.json",
                                                          "data.json." + running + "-3.tmp",
                                                          "other.json." + ended + "-1.tmp", "other.tmp"}));
}

TEST(DataDir, FailsWhenNoFolderIsKnown) {
    testing::ScopedEnv env;
    // With all three variables unset there is no place left to derive the folder from; the error
    // names APPDATA on each platform.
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
    // The second call has to create the folder again; a path remembered from the first call would
    // not be enough.
    std::filesystem::remove_all(*first);
    ASSERT_TRUE(data_dir());
    EXPECT_TRUE(std::filesystem::is_directory(user.data_folder()));
}

TEST(DataDir, ReportsAFolderThatCannotBeCreated) {
    testing::IsolatedUser user;
    // An ordinary file at this path makes creating the folder below it fail.
    write_file(user.appdata(), "a file where the folder should be");
    auto folder = data_dir();
    ASSERT_FALSE(folder);
    EXPECT_TRUE(folder.error().starts_with("Ordner konnte nicht angelegt werden: ")) << folder.error();
    EXPECT_NE(folder.error().find("(os error "), std::string::npos);
}

TEST(WriteAtomic, ReplacesTheTargetAndLeavesNothingBeside) {
    testing::TempDir dir;
    auto target = dir.path() / "data.json";
    write_file(target, "old");
    // The write uses a name of its own, so this old file is neither reused nor removed; clearing
    // it is the task of the start.
    write_file(dir.path() / "data.tmp", "leftover from a crash, longer than the new content");
    ASSERT_TRUE(write_atomic(target, "new"));
    EXPECT_EQ(read_file(target), "new");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"data.json", "data.tmp"}));
}

TEST(WriteAtomic, WritesBytesUnchanged) {
    testing::TempDir dir;
    // The length 8 counts the seven bytes written out and the literal's closing null. Without it
    // the string would end at the inner null. The \r\n and the \xff would show a write in text
    // mode or a conversion.
    std::string bytes("a\r\nb\0c\xff", 8);
    ASSERT_TRUE(write_atomic(dir.path() / "engine.tsv", bytes));
    EXPECT_EQ(read_file(dir.path() / "engine.tsv"), bytes);
}

TEST(WriteAtomic, MissingFolderGivesTheIoErrorTextAndTheLockSurvives) {
    testing::TempDir dir;
    auto failed = write_atomic(dir.path() / "missing" / "data.json", "x");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), testing::missing_folder_text());
    // A lock still held after the failure would block this second write for good.
    auto target = dir.path() / "data.json";
    ASSERT_TRUE(write_atomic(target, "after the failure"));
    EXPECT_EQ(read_file(target), "after the failure");
}

// Each write has a name of its own, so a failure removes its temporary file:
// kept, every failed save would leave one more behind.
TEST(WriteAtomic, RenameFailureLeavesTheTargetAndNothingBeside) {
    testing::TempDir dir;
    // A folder in the target's place cannot be replaced by a file.
    auto target = dir.path() / "data.json";
    // The folder inside makes the target non-empty, and the check below shows that the failed
    // rename did not clear it away.
    std::filesystem::create_directories(target / "inside");
    auto failed = write_atomic(target, "complete new content");
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("(os error "), std::string::npos);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"data.json"});
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_TRUE(write_atomic(dir.path() / "other.json", "the lock is free again"));
}

// Writes to targets that share a stem, from many threads at once, each land
// whole.
TEST(WriteAtomic, ConcurrentWritesAreSerialised) {
    testing::TempDir dir;
    auto a = dir.path() / "same.json";
    auto b = dir.path() / "same.tsv"; // both use same.tmp
    // A mebibyte of a single letter makes a mixed or shortened write show up in the comparison at
    // the end.
    std::string big_a(1 << 20, 'a');
    std::string big_b(1 << 20, 'b');
    std::vector<std::jthread> writers;
    for (int round = 0; round < 4; ++round) {
        // Four rounds start eight threads with ten writes each, 80 in all. The lambdas hold
        // references to the paths and texts, which are declared before writers and so outlive the
        // threads.
        writers.emplace_back([&] { for (int i = 0; i < 10; ++i) ASSERT_TRUE(write_atomic(a, big_a)); });
        writers.emplace_back([&] { for (int i = 0; i < 10; ++i) ASSERT_TRUE(write_atomic(b, big_b)); });
    }
    // Destroying a jthread joins it, so all writes are finished before the files are read.
    writers.clear();
    EXPECT_EQ(read_file(a), big_a);
    EXPECT_EQ(read_file(b), big_b);
}

} // namespace
} // namespace velquor
