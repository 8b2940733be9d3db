// The data folder holds every unsealed snippet and every backup: what the
// program creates there is readable by the user alone, whatever the umask.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "account/session.h"
#include "backup/backups.h"
#include "backup/export_import.h"
#include "commands/data_files.h"
#include "crypto/remembered_key.h"
#include "engine/state_files.h"
#include "support/recording_context.h"
#include "support/temp_env.h"
#include "util/aes_gcm.h"

namespace velquor {
namespace {

using testing::read_file;
using testing::write_file;

unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

class PrivateFiles : public ::testing::Test {
protected:
    // A umask of 0 shows the modes the program asks for itself.
    PrivateFiles() : saved_umask_(::umask(0)) {}
    ~PrivateFiles() override { ::umask(saved_umask_); }

    testing::IsolatedUser user;
    std::filesystem::path data_file(const char* name) const { return user.data_folder() / name; }

private:
    mode_t saved_umask_;
};

TEST_F(PrivateFiles, FoldersAre0700AndFiles0600) {
    testing::RecordingContext context;
    ASSERT_TRUE(load_data());
    ASSERT_TRUE(save_data(R"({"schemaVersion":1})"));
    // A data.json from an earlier version, readable by all, backs up privately all the same.
    ASSERT_EQ(::chmod(data_file("data.json").c_str(), 0644), 0);
    auto backup = make_backup("vor-import");
    ASSERT_TRUE(backup && *backup);
    ASSERT_TRUE(suspend_shortcuts(true));
    save_account_email("a@b.de");
    ASSERT_TRUE(remember_key(random_secret(32).span()));
    context.answer_dialogs_with(user.root() / "export.velquor");
    ASSERT_TRUE(export_save_blocking(context, "{}", "export.velquor"));

    struct Expected {
        std::filesystem::path path;
        unsigned mode;
    };
    const Expected expected[] = {
        {user.data_folder(), 0700},
        {data_file("backups"), 0700},
        {user.root() / "key", 0700},
        {data_file("engine.tsv"), 0600},
        {data_file("backups") / **backup, 0600},
        {data_file("suspend-request.txt"), 0600},
        {data_file("account.json"), 0600},
        {user.root() / "key/key.bin", 0600},
        {user.root() / "export.velquor", 0600},
    };
    for (const Expected& e : expected) EXPECT_EQ(mode_of(e.path), e.mode) << std::oct << e.path;

    // The next save replaces the readable data.json with a private one.
    ASSERT_TRUE(save_data(R"({"schemaVersion":1,"n":2})"));
    EXPECT_EQ(mode_of(data_file("data.json")), 0600u);
}

// key.bin from an earlier version may be readable by all, or a link put in
// its place: remembering the key again makes a private file of its own.
TEST_F(PrivateFiles, RememberingTheKeyAgainReplacesAReadableOrLinkedKeyFile) {
    const auto key_file = user.root() / "key/key.bin";
    ASSERT_TRUE(remember_key(random_secret(32).span()));
    ASSERT_EQ(::chmod(key_file.c_str(), 0644), 0);
    ASSERT_TRUE(remember_key(random_secret(32).span()));
    EXPECT_EQ(mode_of(key_file), 0600u);

    const auto elsewhere = user.root() / "elsewhere.txt";
    write_file(elsewhere, "not the program's");
    std::filesystem::remove(key_file);
    std::filesystem::create_symlink(elsewhere, key_file);
    ASSERT_TRUE(remember_key(random_secret(32).span()));
    EXPECT_EQ(read_file(elsewhere), "not the program's");
    EXPECT_FALSE(std::filesystem::is_symlink(key_file));
    EXPECT_EQ(mode_of(key_file), 0600u);
    EXPECT_TRUE(load_remembered_key().has_value());
}

TEST_F(PrivateFiles, ALinkLeftAtTheTemporaryNameIsNotWrittenThrough) {
    ASSERT_TRUE(load_data());
    const auto elsewhere = user.root() / "elsewhere.txt";
    write_file(elsewhere, "not the program's");
    std::filesystem::create_symlink(elsewhere, data_file("data.tmp"));
    std::filesystem::create_symlink(elsewhere, data_file("engine.tmp"));

    ASSERT_TRUE(save_data(R"({"schemaVersion":1})"));
    EXPECT_EQ(read_file(elsewhere), "not the program's");
    EXPECT_FALSE(std::filesystem::is_symlink(data_file("data.json")));
    EXPECT_EQ(read_file(data_file("data.json")), R"({"schemaVersion":1})");
    EXPECT_TRUE(read_file(data_file("engine.tsv")).starts_with("# Velquor engine.tsv"));
}

} // namespace
} // namespace velquor
