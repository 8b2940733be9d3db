/*
 * Makes the writers of request files fail on a Linux file system and checks what they report and
 * leave behind. Each WriterCase names a file and the call that writes it, and RequestWriteFailure
 * takes it through three obstacles: a folder in the file's place, a data folder that cannot be
 * created, and no user folder at all. In each, the writer must return its error text and make no
 * call on the recording context.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>

#include "engine/requests.h"
#include "engine/state_files.h"
#include "support/recording_context.h"
#include "support/temp_env.h"
#include "engine_requests_fixture.h"

namespace velquor {
namespace {

const Json one_state = Json::parse(R"({"id":"debug","keys":"^a","states":[{"steps":[{"t":"keys","keys":"x"}]}]})");

// Every writer of a request file, for the failure cases.
struct WriterCase {
    const char* name;
    const char* file;
    // Takes just the context, so writers that have a watchdog run with their default delays.
    std::function<std::expected<void, std::string>(AppContext&)> send;
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.name; }

class RequestWriteFailure : public EngineRequests, public ::testing::WithParamInterface<WriterCase> {
protected:
    std::set<std::filesystem::path> entries(const std::filesystem::path& folder) {
        std::set<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) found.insert(entry.path());
        return found;
    }
};

TEST_P(RequestWriteFailure, AFileThatCannotBeWrittenGivesTheIoErrorTextAlone) {
    std::filesystem::create_directories(file(GetParam().file)); // a folder where the file belongs
    testing::write_file(file("data.json"), R"({"schemaVersion":1})");
    // Taken after the obstacle and data.json are in place, so the later comparison shows any file
    // the failed write leaves behind, such as a temporary one.
    auto before = entries(user.data_folder());

    auto result = GetParam().send(context);

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Is a directory (os error 21)");
    // A watchdog started by mistake would record its calls only later, so without this wait the
    // check for no calls could pass too early.
    context.state().delayed.wait_until_idle();
    EXPECT_TRUE(context.calls().empty()); // not minimized, no watchdog
    EXPECT_EQ(entries(user.data_folder()), before);
    EXPECT_EQ(testing::read_file(file("data.json")), R"({"schemaVersion":1})");
}

TEST_P(RequestWriteFailure, ADataFolderThatCannotBeMadeGivesItsText) {
    // A regular file stands where APPDATA should name a folder, so creating a folder below it
    // fails with error 20.
    testing::write_file(user.root() / "blocked", "");
    user.env().set("APPDATA", (user.root() / "blocked").string());
    auto result = GetParam().send(context);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Ordner konnte nicht angelegt werden: Not a directory (os error 20)");
    EXPECT_TRUE(context.calls().empty());
}

TEST_P(RequestWriteFailure, WithoutAnyUserFolderTheDataFolderIsUnknown) {
    for (const char* name : {"APPDATA", "XDG_CONFIG_HOME", "HOME"}) user.env().unset(name);
    auto result = GetParam().send(context);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "APPDATA ist nicht gesetzt");
    EXPECT_TRUE(context.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Writers, RequestWriteFailure,
    ::testing::Values(
        WriterCase{"pick", "pick-request.txt", [](AppContext& c) { return request_pick(c, "pos:ol"); }},
        WriterCase{"record", "rec-request.txt", [](AppContext& c) { return rec_start(c); }},
        WriterCase{"test", "auto-test.txt", [](AppContext& c) { return auto_test(c, one_state, 0); }},
        WriterCase{"debug", "debug-start.txt", [](AppContext& c) { return debug_start(c, one_state, 0); }},
        WriterCase{"debug_stop", "debug-stop.txt", [](AppContext&) { return debug_stop(); }},
        WriterCase{"suspend", "suspend-request.txt", [](AppContext&) { return suspend_shortcuts(true); }}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velquor
