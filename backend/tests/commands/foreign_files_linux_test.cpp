// What lies in the data folder is not always what the program wrote there:
// a named pipe, a link to a device or to nothing, a file far too large. The
// readers must neither wait on such a thing nor read it without end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <new>

#include "account/session.h"
#include "backup/backup_files.h"
#include "backup/backups.h"
#include "backup/export_import.h"
#include "commands/data_files.h"
#include "crypto/remembered_key.h"
#include "engine/actions.h"
#include "engine/state_files.h"
#include "platform/process.h"
#include "support/recording_context.h"
#include "support/temp_env.h"
#include "util/aes_gcm.h"

namespace velquor {
namespace {

using namespace std::chrono_literals;

const std::string invalid_argument_text = "Invalid argument (os error 22)";

template <typename T>
std::string error_of(const std::expected<T, std::string>& result) {
    return result ? std::string("(no error)") : result.error();
}

// Runs `read` and gives it a few seconds. A reader stuck on the pipe is let
// go by opening the pipe's other end, so that a failing test ends instead of
// hanging; the test then fails on the flag.
bool returns_without_waiting(const std::filesystem::path& pipe, const std::function<void()>& read) {
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(5s) == std::future_status::ready) return true;
    int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    done.wait();
    return false;
}

void make_pipe(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// Caps this process's address space a little above what it uses now, so
// that reading something without end fails with bad_alloc instead of
// taking the machine's memory.
class AddressSpaceCap {
public:
    AddressSpaceCap() {
        ::getrlimit(RLIMIT_AS, &saved_);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit capped = saved_;
        capped.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (512u << 20);
        ::setrlimit(RLIMIT_AS, &capped);
    }
    ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &saved_); }

private:
    rlimit saved_{};
};

class ForeignFiles : public ::testing::Test {
protected:
    testing::IsolatedUser user;
    std::filesystem::path data_file(const char* name) const { return user.data_folder() / name; }
    std::filesystem::path backups() const { return user.data_folder() / "backups"; }
    std::filesystem::path key_file() const { return user.root() / "key/key.bin"; }
};

TEST_F(ForeignFiles, ANamedPipeIsRefusedByEveryReaderWithoutWaiting) {
    struct Case {
        std::filesystem::path pipe;
        std::function<void()> read;
    };
    std::expected<std::string, std::string> loaded, backup_read;
    std::expected<std::optional<std::string>, std::string> backed_up, imported;
    bool suspended = true;
    std::string browsers = "x";
    std::optional<std::string> email = "x";
    std::optional<SecureBytes> key = random_secret(32);
    testing::RecordingContext context;

    const Case cases[] = {
        {data_file("data.json"), [&] { loaded = load_data(); }},
        {data_file("data.json"), [&] { backed_up = make_backup("vor-import"); }},
        {backups() / "auto-20260101-000000.json", [&] { backup_read = read_backup("auto-20260101-000000.json"); }},
        {data_file("shortcuts-state.txt"), [&] { suspended = shortcuts_suspended(); }},
        {data_file("browsers.txt"), [&] { browsers = browsers_info(); }},
        {data_file("account.json"), [&] { email = load_account_email(); }},
        {key_file(), [&] { key = load_remembered_key(); }},
        {user.root() / "import.velquor", [&] {
             context.answer_dialogs_with(user.root() / "import.velquor");
             imported = import_pick_blocking(context);
         }},
    };
    for (const Case& c : cases) {
        if (!std::filesystem::exists(c.pipe)) make_pipe(c.pipe);
        EXPECT_TRUE(returns_without_waiting(c.pipe, c.read)) << c.pipe;
    }
    EXPECT_EQ(error_of(loaded), "data.json nicht lesbar: " + invalid_argument_text);
    EXPECT_EQ(error_of(backed_up), "Sicherung fehlgeschlagen: " + invalid_argument_text);
    EXPECT_EQ(error_of(backup_read), "Sicherung nicht lesbar: " + invalid_argument_text);
    EXPECT_FALSE(suspended);
    EXPECT_EQ(browsers, "");
    EXPECT_EQ(email, std::nullopt);
    EXPECT_FALSE(key);
    EXPECT_EQ(error_of(imported), "Datei nicht lesbar: " + invalid_argument_text);
    // Nothing was put in the pipe's place, and the failed backup left no file.
    EXPECT_TRUE(std::filesystem::is_fifo(data_file("data.json")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(backups()), {}), 1);
}

TEST_F(ForeignFiles, ALinkToAnEndlessDeviceIsRefusedNotReadUntilMemoryRunsOut) {
    std::filesystem::create_directories(user.data_folder());
    std::filesystem::create_directories(key_file().parent_path());
    for (const auto& link : {data_file("data.json"), data_file("shortcuts-state.txt"), data_file("account.json"),
                             key_file(), backups() / "auto-x.json"}) {
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::create_symlink("/dev/zero", link);
    }
    AddressSpaceCap cap;
    EXPECT_EQ(error_of(load_data()), "data.json nicht lesbar: " + invalid_argument_text);
    EXPECT_EQ(error_of(read_backup("auto-x.json")), "Sicherung nicht lesbar: " + invalid_argument_text);
    EXPECT_FALSE(shortcuts_suspended());
    EXPECT_EQ(load_account_email(), std::nullopt);
    EXPECT_FALSE(load_remembered_key());
}

// Takes the action's result file as the engine would hand it over.
std::optional<std::string> action_text(const char* action) {
    testing::RecordingContext context;
    handle_action(context, {std::string("--action=") + action});
    auto pending = take_pending_action(context.state());
    if (!pending) return std::nullopt;
    return pending->text;
}

// The installer's note lies beside the program, here the test program; it is
// removed again whatever the test finds.
class BesideTheProgram {
public:
    explicit BesideTheProgram(const char* name) : path_(platform::current_executable().replace_filename(name)) {}
    ~BesideTheProgram() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Each of these files is small when real: a key.bin is a few dozen bytes, a
// result of the engine at most some hundred kilobytes. One of a gigabyte
// (sparse, so the test costs no disk) is none of them and must not be read
// into memory to find that out; each reader answers as for a missing file.
TEST_F(ForeignFiles, FilesFarLargerThanTheirRealSizeReadAsAbsent) {
    struct Case {
        std::filesystem::path file;
        std::function<bool()> reads_as_absent;
    };
    BesideTheProgram theme("install-theme.txt");
    auto taken_empty = [this](const char* action, const char* name) {
        return action_text(action) == "" && !std::filesystem::exists(data_file(name));
    };
    const Case cases[] = {
        {key_file(), [] { return !load_remembered_key(); }},
        {data_file("shortcuts-state.txt"), [] { return !shortcuts_suspended(); }},
        {data_file("browsers.txt"), [] { return browsers_info().empty(); }},
        {data_file("account.json"), [] { return load_account_email() == std::nullopt; }},
        {data_file("pending-text.txt"), [&] { return taken_empty("add", "pending-text.txt"); }},
        {data_file("pick-result.txt"), [&] { return taken_empty("picked", "pick-result.txt"); }},
        {data_file("rec-result.txt"), [&] { return taken_empty("recdone", "rec-result.txt"); }},
        {data_file("debug-result.txt"), [&] { return taken_empty("dbgdone", "debug-result.txt"); }},
        {theme.path(), [] { return install_theme().empty(); }},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(c.file.parent_path());
        { std::ofstream(c.file) << "{\"email\":\"a@b.de\"} aus"; }
        std::filesystem::resize_file(c.file, std::uintmax_t{1} << 30);
    }
    AddressSpaceCap cap;
    for (const Case& c : cases) {
        // A reader without a bound runs into the cap; each one is named.
        try {
            EXPECT_TRUE(c.reads_as_absent()) << c.file;
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "read without a bound: " << c.file;
        }
    }
}

TEST_F(ForeignFiles, ADanglingLinkAmongTheBackupsHidesNoneOfThem) {
    testing::write_file(data_file("data.json"), "{}");
    auto made = make_backup("auto");
    ASSERT_TRUE(made && *made);
    std::filesystem::create_symlink(user.root() / "gone.json", backups() / "vor-import-20260101-000000.json");
    auto listed = list_backups();
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1u) << *listed;
    EXPECT_EQ((*listed)[0]["name"], **made);
}

// A dangling link of a backup's name is no backup: it neither takes the
// place of one of the five kept nor stands for today's automatic copy.
TEST_F(ForeignFiles, DanglingLinksCountAsNoBackup) {
    testing::write_file(data_file("data.json"), "{}");
    const auto now = std::chrono::system_clock::now();
    const std::string today = "auto-" + backup_time_stamp(now).substr(0, 8);
    std::filesystem::create_directories(backups());
    std::filesystem::create_symlink(user.root() / "gone.json", backups() / (today + "-235959.json"));
    for (int i = 0; i < 5; ++i)
        std::filesystem::create_symlink(user.root() / "gone.json",
                                        backups() / ("vor-import-2099010" + std::to_string(i) + "-000000.json"));

    daily_auto_backup(now);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(make_backup("vor-import", now + std::chrono::seconds(i)));

    auto listed = list_backups();
    ASSERT_TRUE(listed) << listed.error();
    size_t autos = 0, imports = 0;
    for (const auto& entry : *listed) (entry["kind"] == "auto" ? autos : imports) += 1;
    EXPECT_EQ(autos, 1u) << *listed;
    EXPECT_EQ(imports, 5u) << *listed;
}

} // namespace
} // namespace velquor
