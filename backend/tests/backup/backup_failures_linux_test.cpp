#include <gtest/gtest.h>

#include <linux/capability.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>

#include "backup/backup_files.h"
#include "backup/backups.h"
#include "support/temp_env.h"

// Backups under conditions a user meets now and then: a disk that fills up
// during the copy, entries in the folder whose status cannot be read.
namespace velquor {
namespace {

using namespace std::chrono;
using testing::read_file;
using testing::write_file;

sys_seconds utc(int y, unsigned mo, unsigned d, int h = 0) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h};
}

class BackupFailures : public ::testing::Test {
protected:
    testing::IsolatedUser user;
    std::filesystem::path data_json() const { return user.data_folder() / "data.json"; }
    std::filesystem::path backups() const { return user.data_folder() / "backups"; }

    std::set<std::string> files_in_backups() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(backups()))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::set<std::string> listed() const {
        auto list = list_backups();
        EXPECT_TRUE(list) << (list ? "" : list.error());
        std::set<std::string> names;
        if (list)
            for (const Json& entry : *list) names.insert(entry["name"].get<std::string>());
        return names;
    }
};

// The backups folder as a disk of 8 KiB, for as long as it lives; nothing
// when this machine does not let the test mount one.
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder);
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8k,mode=0700") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

// No file of this process may grow past 8 KiB while it lives: a write that
// fails half-way, as on a full disk, wherever the folder lies.
class FileSizeLimit {
public:
    FileSizeLimit() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = 8192;
        set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_handler_);
    }
    bool set() const { return set_; }

private:
    rlimit saved_{};
    sighandler_t old_handler_ = SIG_DFL;
    bool set_ = false;
};

struct FullDiskCase {
    std::string what;
    std::string error;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.what; }

class FullDisk : public BackupFailures, public ::testing::WithParamInterface<FullDiskCase> {};

// A copy cut short must not lie under a backup's name: it would be listed,
// refused when imported, count among the five kept and stand for the day's
// automatic backup, so that no good one was made that day.
TEST_P(FullDisk, LeavesNoPieceThatPassesForABackup) {
    const std::string document = R"({"schemaVersion":1,"pad":")" + std::string(12 * 1024, 'x') + R"("})";
    write_file(data_json(), document);
    write_file(backups() / "auto-20251231-080000.json", R"({"schemaVersion":1})");
    std::optional<SmallDisk> disk;
    std::optional<FileSizeLimit> limit;
    if (GetParam().what == "full disk") {
        disk.emplace(backups());
        if (!disk->mounted()) GTEST_SKIP() << "this machine lets no test mount a file system";
        write_file(backups() / "auto-20251231-080000.json", R"({"schemaVersion":1})");
    } else {
        limit.emplace();
        ASSERT_TRUE(limit->set());
    }
    const auto before = files_in_backups();

    for (std::string_view kind : {"auto", "vor-import"}) {
        auto made = make_backup(kind, utc(2026, 1, 1, 9));
        ASSERT_FALSE(made) << kind;
        EXPECT_EQ(made.error(), "Sicherung fehlgeschlagen: " + GetParam().error) << kind;
    }
    daily_auto_backup(utc(2026, 1, 1, 10));
    EXPECT_EQ(files_in_backups(), before);
    limit.reset();
    EXPECT_EQ(listed(), before);

    // Room again: the day's automatic backup is made, whole.
    write_file(data_json(), R"({"schemaVersion":1,"small":true})");
    daily_auto_backup(utc(2026, 1, 1, 11));
    EXPECT_EQ(read_file(backups() / "auto-20260101-110000.json"), R"({"schemaVersion":1,"small":true})");
}

INSTANTIATE_TEST_SUITE_P(Backups, FullDisk,
                         ::testing::Values(FullDiskCase{"full disk", "No space left on device (os error 28)"},
                                           FullDiskCase{"file size limit", "File too large (os error 27)"}));

// Runs `body` in a child process that cannot pass folder permissions even as
// root, as an ordinary user could not; its exit status is the answer.
int without_folder_override(const std::function<void()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2]{};
        if (::syscall(SYS_capget, &header, caps) == 0) {
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) caps[cap / 32].effective &= ~(1u << (cap % 32));
            ::syscall(SYS_capset, &header, caps);
        }
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// Entries named as backups whose status cannot be read: one hides none of
// the others from the list and takes no good backup's place when pruning.
TEST_F(BackupFailures, EntriesWhoseStatusCannotBeReadAreNoBackups) {
    write_file(data_json(), R"({"schemaVersion":1})");
    std::set<std::string> good;
    for (unsigned day = 1; day <= 4; ++day) {
        std::string name = "auto-2025010" + std::to_string(day) + "-000000.json";
        write_file(backups() / name, "good");
        good.insert(name);
    }
    // Their names sort above every good one: counted, they would be kept
    // and the good ones pruned.
    std::filesystem::create_symlink("auto-20260101-000000.json", backups() / "auto-20260101-000000.json");
    std::filesystem::create_symlink(data_json() / "inside", backups() / "auto-20260102-000000.json");
    std::filesystem::create_directories(user.root() / "locked");
    write_file(user.root() / "locked" / "backup.json", "hidden");
    std::filesystem::permissions(user.root() / "locked", std::filesystem::perms::none);
    std::filesystem::create_symlink(user.root() / "locked" / "backup.json", backups() / "auto-20260103-000000.json");

    const auto report = user.root() / "report.txt";
    int status = without_folder_override([&] {
        std::ofstream out(report);
        auto made = make_backup("auto", utc(2026, 2, 1));
        out << (made && *made ? **made : "no backup") << "\n";
        auto list = list_backups();
        if (!list) out << "list failed: " << list.error() << "\n";
        else
            for (const Json& entry : *list) out << entry["name"].get<std::string>() << "\n";
    });
    std::filesystem::permissions(user.root() / "locked", std::filesystem::perms::owner_all);
    ASSERT_EQ(status, 0);
    std::set<std::string> expected = good;
    expected.insert("auto-20260201-000000.json");
    std::string text = read_file(report);
    EXPECT_TRUE(text.starts_with("auto-20260201-000000.json\n")) << text;
    std::set<std::string> listed_names;
    std::istringstream lines(text.substr(text.find('\n') + 1));
    for (std::string line; std::getline(lines, line);) listed_names.insert(line);
    EXPECT_EQ(listed_names, expected) << text;
    for (const std::string& name : good) EXPECT_EQ(read_file(backups() / name), "good") << name;
    // The entries themselves are left as they are.
    for (const char* name : {"auto-20260101-000000.json", "auto-20260102-000000.json", "auto-20260103-000000.json"})
        EXPECT_TRUE(std::filesystem::is_symlink(backups() / name)) << name;
}

} // namespace
} // namespace velquor
