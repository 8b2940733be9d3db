/*
 * Checks two effects of a program start: whether it counts as a background run, and which
 * temporary files it clears away. For the first, the same arguments go to start_up inside this
 * process and to the command host as a process of its own, and both are asked is_background. For
 * the second, files are laid out under an isolated user before start_up runs, and afterwards the
 * test looks at which of them still exist.
 */
#include <gtest/gtest.h>

#include "commands/dispatcher.h"
#include "platform/process.h"
#include "startup/start_up.h"
#include "support/cmdhost_runner.h"
#include "support/recording_context.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

// The name also becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
struct LaunchCase {
    std::string name;
    std::vector<std::string> arguments; // after the program's own name
    bool background;
};

void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

// What is_background answers after a first start with these arguments.
bool program_is_background(const std::vector<std::string>& arguments) {
    testing::RecordingContext context;
    std::vector<std::string> argv{"/usr/bin/velquor"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The program's start path; no engine and no backup thread, which would
    // outlive the test, and neither decides a background run.
    start_up(context, argv, {.start_engine = false, .auto_backup = false});
    // Declared outside the block because the callback writes to it by reference: it has to outlive
    // the runtime.
    std::optional<Answer> answer;
    {
        CommandRuntime runtime;
        command_handler(runtime, Call{"is_background", Json::object(), context,
                                      [&answer](Answer result) { answer = std::move(result); }});
    }
    // Two things can be missing: the callback may not have come, or it may have brought an error.
    EXPECT_TRUE(answer && *answer) << "is_background did not answer";
    // Without an answer this returns false, which alone would satisfy the cases that expect false;
    // the check above makes such a run fail.
    return answer && *answer && (*answer)->get<bool>();
}

bool cmdhost_is_background(const std::vector<std::string>& arguments) {
    // A request is one line of JSON; its id, 1, is what picks the matching answer from the output.
    auto run = testing::run_cmdhost(arguments, "{\"id\":1,\"cmd\":\"is_background\"}\n");
    Json answer = testing::answer_for(run, 1);
    EXPECT_TRUE(answer.contains("ok")) << answer.dump();
    return answer.value("ok", Json(nullptr)) == true;
}

class SameLaunch : public ::testing::TestWithParam<LaunchCase> {
protected:
    testing::IsolatedUser user;
};

TEST_P(SameLaunch, ProgramAndCommandHostAgreeOnABackgroundRun) {
    EXPECT_EQ(program_is_background(GetParam().arguments), GetParam().background);
    EXPECT_EQ(cmdhost_is_background(GetParam().arguments), GetParam().background);
}

// The argument counts at any position, as sync_after_others shows, but the value must match in
// letter case: "Sync" is no background run.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameLaunch,
    ::testing::Values(LaunchCase{"sync", {"--action=sync"}, true},
                      LaunchCase{"sync_after_others", {"--autostart", "--action=sync"}, true},
                      LaunchCase{"other_action", {"--action=add"}, false},
                      LaunchCase{"capital_letter", {"--action=Sync"}, false},
                      LaunchCase{"no_action", {"--autostart"}, false}),
    [](const auto& info) { return info.param.name; });

// A start clears what ended processes left half written beside data.json,
// among the backups and beside key.bin; what a running instance is writing
// at that moment stays.
TEST(StartUp, RemovesTheTemporaryFilesOfEndedProcesses) {
    testing::IsolatedUser user;
    user.env().set("VELQUOR_KEY_FILE", (user.root() / "keys" / "key.bin").string());
    const std::string ended = ".4294967295-1.tmp";
    const std::string running = "." + std::to_string(platform::current_process_id()) + "-1.tmp";
    // Both forms of temporary name must go: the one with process id and count, such as
    // data.json.4294967295-1.tmp, and the short one without an id, such as data.tmp.
    const std::vector<std::filesystem::path> stale{
        user.data_folder() / ("data.json" + ended), user.data_folder() / "data.tmp",
        user.data_folder() / "backups" / ("auto-20260101-000000.json" + ended), user.root() / "keys" / ("key.bin" + ended),
        user.root() / "keys" / "key.bin.tmp"};
    // Three of these carry the id of this test process, which is running. notes.json has the id of
    // an ended one and stays all the same: among the backups the name in front of the id decides
    // too.
    const std::vector<std::filesystem::path> kept{
        user.data_folder() / ("engine.tsv" + running), user.data_folder() / "backups" / ("vor-import-x.json" + running),
        user.data_folder() / "backups" / ("notes.json" + ended), user.root() / "keys" / ("key.bin" + running)};
    for (const auto& file : stale) testing::write_file(file, "x");
    for (const auto& file : kept) testing::write_file(file, "x");
    testing::RecordingContext context;
    start_up(context, {"/usr/bin/velquor", "--action=sync"}, {.start_engine = false, .auto_backup = false});
    for (const auto& file : stale) EXPECT_FALSE(std::filesystem::exists(file)) << file;
    for (const auto& file : kept) EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

} // namespace
} // namespace velquor
