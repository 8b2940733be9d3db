/*
 * Checks how the host and the engine talk through small files in the data folder, and what the
 * page is told about it. A request file that is not taken in time is withdrawn; the page then gets
 * an event, the window comes back, and take_pending_action tells what was cancelled. Answers,
 * events and window calls share one output, so several tests compare the complete list of lines
 * and thereby their order. Tests that react to single lines while the host runs use a
 * CmdhostSession; the others pass their whole input to run_cmdhost.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "support/cmdhost_runner.h"
#include "support/cmdhost_session.h"
#include "support/engine_standin.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

using namespace std::chrono_literals;
using testing::answer_for;

// The payload is null: the event only says that something is waiting, and the page fetches it with
// take_pending_action.
const Json event_line = {{"event", "velquor-action"}, {"payload", nullptr}};
Json window(const char* operation) { return {{"window", operation}}; }
Json ok(int id, Json value) { return {{"id", id}, {"ok", std::move(value)}}; }
Json pending(const char* action, const char* text) { return {{"action", action}, {"text", text}}; }

// Compares whole lines, so a line with a further member does not count.
size_t count(const std::vector<Json>& lines, const Json& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

TEST(EngineLink, AnAddStartHandsTheEngineTextToThePage) {
    testing::IsolatedUser user;
    testing::write_file(user.data_folder() / "pending-text.txt", "Mit freundlichen Grüßen\r\n");
    auto run = testing::run_cmdhost({"--action=add"}, R"({"id":1,"cmd":"take_pending_action"}
{"id":2,"cmd":"take_pending_action"}
)");
    EXPECT_EQ(run.exit_code, 0);
    // The start action shows itself before the first request is answered. The text arrives
    // unchanged, with its line break, and taking the action uses it up, so the second request gets
    // null.
    std::vector<Json> expected{event_line,
                               window("unminimize"),
                               window("show"),
                               window("focus"),
                               ok(1, pending("add", "Mit freundlichen Grüßen\r\n")),
                               ok(2, nullptr)};
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(std::filesystem::exists(user.data_folder() / "pending-text.txt"));
}

TEST(EngineLink, ASyncStartChangesNothing) {
    testing::IsolatedUser user;
    testing::write_file(user.data_folder() / "pending-text.txt", "bleibt");
    auto run = testing::run_cmdhost({"--action=sync"}, "{\"id\":1,\"cmd\":\"take_pending_action\"}\n");
    // The answer is the only line: no event and no window call. The text file stays on disk, where
    // a start with --action=add removes it.
    EXPECT_EQ(run.lines, std::vector<Json>{ok(1, nullptr)});
    EXPECT_EQ(testing::read_file(user.data_folder() / "pending-text.txt"), "bleibt");
}

TEST(EngineLink, ARecordingTheEngineNeverTakesIsWithdrawnAfterFiveSeconds) {
    testing::IsolatedUser user;
    testing::CmdhostSession host({});
    // Taken before the request goes out: the host may start its watchdog
    // before this thread runs again.
    auto sent = std::chrono::steady_clock::now();
    host.send(R"({"id":1,"cmd":"rec_start"})");
    ASSERT_EQ(host.wait_for_answer(1), ok(1, nullptr));
    // Read without waiting, because the request file has to be written before rec_start is
    // answered.
    EXPECT_EQ(testing::read_file(user.data_folder() / "rec-request.txt"), "1");

    // Focus is the last of the four lines that a withdrawal writes, so the event, unminimize and
    // show are already out when it arrives. The 20 seconds only limit the wait; the real lower
    // bound is the five seconds checked next.
    ASSERT_EQ(host.wait_for_line(window("focus"), 20s), window("focus"));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 5s);
    EXPECT_FALSE(std::filesystem::exists(user.data_folder() / "rec-request.txt"));
    host.send(R"({"id":2,"cmd":"take_pending_action"})");
    host.wait_for_answer(2);
    auto run = host.finish();

    // The window is minimized before rec_start is answered. The cancellation reaches the page as
    // an action with an empty text.
    std::vector<Json> expected{window("minimize"), ok(1, nullptr),      event_line,
                               window("unminimize"), window("show"), window("focus"),
                               ok(2, pending("reccancel", ""))};
    EXPECT_EQ(run.lines, expected);
}

// The host keeps its watchdogs' reports even when its input ends first.
TEST(EngineLink, AtTheEndOfInputTheHostWaitsForItsWatchdogs) {
    testing::IsolatedUser user;
    auto run = testing::run_cmdhost({}, R"({"id":1,"cmd":"request_pick","args":{"mode":"pos:ol"}})"
                                        "\n");
    // The input closes right after its one request, yet the lines of the withdrawal are all here.
    // No pickcancel shows up, since no request asks for the pending action.
    std::vector<Json> expected{window("minimize"), ok(1, nullptr),  event_line,
                               window("unminimize"), window("show"), window("focus")};
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(std::filesystem::exists(user.data_folder() / "pick-request.txt"));
}

TEST(EngineLink, QuitFromTheEngineEndsTheProgramFiveSecondsLater) {
    testing::IsolatedUser user;
    // Taken before the host starts, so the measured time cannot be shorter than the host's own
    // timer.
    auto started = std::chrono::steady_clock::now();
    testing::CmdhostSession host({"--action=quit"});
    host.send(R"({"id":1,"cmd":"take_pending_action"})");
    EXPECT_EQ(host.wait_for_answer(1), ok(1, pending("quit", "")));
    // The input stays open: the timer alone ends the program.
    ASSERT_EQ(host.wait_for_line({{"exit", 0}}, 20s), Json({{"exit", 0}}));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 5s);
    auto run = host.finish();
    EXPECT_EQ(run.exit_code, 0);
    // Unlike an add, a quit sends the event without any window line, so a hidden window is not
    // brought up just to close.
    EXPECT_EQ(run.lines, (std::vector<Json>{event_line, ok(1, pending("quit", "")), {{"exit", 0}}}));
}

// One request that must fail. The arrange function prepares the user's folders before the host
// starts, and error is the complete text expected in the answer, not a part of it.
struct BadInputCase {
    const char* name;
    std::function<void(testing::IsolatedUser&)> arrange;
    const char* request;
    const char* error;
};

// GoogleTest finds this overload through the namespace of the type and prints the case's name
// instead of the bytes of the struct.
void PrintTo(const BadInputCase& c, std::ostream* out) { *out << c.name; }

class EngineLinkBadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(EngineLinkBadInput, IsRefusedWithItsTextAndWritesNothing) {
    testing::IsolatedUser user;
    testing::write_file(user.data_folder() / "data.json", R"({"schemaVersion":1})");
    GetParam().arrange(user);
    // Listed after arrange has run, so whatever the case itself created is on both sides of the
    // comparison.
    std::vector<std::filesystem::path> before;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user.root())) before.push_back(entry);

    auto run = testing::run_cmdhost({}, std::string(GetParam().request) + "\n");

    // The error must be the only line. A refused recording or pick therefore may not have
    // minimized the window or sent an event.
    EXPECT_EQ(run.lines, (std::vector<Json>{{{"id", 1}, {"err", GetParam().error}}}));
    std::vector<std::filesystem::path> after;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user.root())) after.push_back(entry);
    EXPECT_EQ(after, before);
    EXPECT_EQ(testing::read_file(user.data_folder() / "data.json"), R"({"schemaVersion":1})");
}

void nothing(testing::IsolatedUser&) {}

// Points APPDATA at a plain file, so no folder can be created below it; Linux reports that as
// ENOTDIR, the error 20 in the expected text.
void blocked_data_folder(testing::IsolatedUser& user) {
    testing::write_file(user.root() / "blocked", "");
    user.env().set("APPDATA", (user.root() / "blocked").string());
}

// A null entry counts as present, so the cases with a bad state get as far as the state. With
// entry missing and state wrong, entry is the one named. States count from 0: the flow in
// missing_state has one state, so index 1 is already past its end.
INSTANTIATE_TEST_SUITE_P(
    Requests, EngineLinkBadInput,
    ::testing::Values(
        BadInputCase{"mode_of_another_kind", nothing, R"({"id":1,"cmd":"request_pick","args":{"mode":5}})",
                     "invalid args `mode` for command `request_pick`: invalid type: integer `5`, expected a string"},
        BadInputCase{"suspend_of_another_kind", nothing,
                     R"({"id":1,"cmd":"suspend_shortcuts","args":{"suspend":"ja"}})",
                     "invalid args `suspend` for command `suspend_shortcuts`: invalid type: string \"ja\", expected "
                     "a boolean"},
        BadInputCase{"suspend_missing", nothing, R"({"id":1,"cmd":"suspend_shortcuts","args":{}})",
                     "invalid args `suspend` for command `suspend_shortcuts`: command suspend_shortcuts missing "
                     "required key suspend"},
        BadInputCase{"invalid_flow", nothing,
                     R"({"id":1,"cmd":"auto_test","args":{"entry":{"id":"x.y","keys":"^a","states":[]},"state":0}})",
                     "Der Ablauf ist ungültig und kann nicht getestet werden."},
        BadInputCase{"missing_state", nothing,
                     R"({"id":1,"cmd":"debug_start","args":{"entry":{"id":"d","keys":"^a","states":[{"steps":[{"t":"keys","keys":"x"}]}]},"state":1}})",
                     "Dieser Zustand existiert nicht."},
        BadInputCase{"negative_state", nothing, R"({"id":1,"cmd":"auto_test","args":{"entry":null,"state":-1}})",
                     "invalid args `state` for command `auto_test`: invalid value: integer `-1`, expected u64"},
        BadInputCase{"fractional_state", nothing, R"({"id":1,"cmd":"auto_test","args":{"entry":null,"state":1.5}})",
                     "invalid args `state` for command `auto_test`: invalid type: floating point `1.5`, expected u64"},
        BadInputCase{"state_as_text", nothing, R"({"id":1,"cmd":"debug_start","args":{"entry":null,"state":"1"}})",
                     "invalid args `state` for command `debug_start`: invalid type: string \"1\", expected u64"},
        BadInputCase{"entry_missing_first", nothing, R"({"id":1,"cmd":"auto_test","args":{"state":"x"}})",
                     "invalid args `entry` for command `auto_test`: command auto_test missing required key entry"},
        BadInputCase{"record_without_data_folder", blocked_data_folder, R"({"id":1,"cmd":"rec_start"})",
                     "Ordner konnte nicht angelegt werden: Not a directory (os error 20)"},
        BadInputCase{"pick_into_unwritable_file",
                     [](testing::IsolatedUser& user) {
                         // A folder stands where the request file belongs, so opening it for
                         // writing fails with EISDIR, error 21 on Linux.
                         std::filesystem::create_directories(user.data_folder() / "pick-request.txt");
                     },
                     R"({"id":1,"cmd":"request_pick"})", "Is a directory (os error 21)"},
        BadInputCase{"debug_stop_into_unwritable_file",
                     [](testing::IsolatedUser& user) {
                         // The same obstacle for the file of debug_stop.
                         std::filesystem::create_directories(user.data_folder() / "debug-stop.txt");
                     },
                     R"({"id":1,"cmd":"debug_stop"})", "Is a directory (os error 21)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The stand-in engine takes the recording request in time; it leaves the pick
// request alone, which is withdrawn.
TEST(EngineLink, OnlyTheRequestTheEngineDidNotTakeIsCancelled) {
    testing::IsolatedUser user;
    auto program = user.root() / "install" / "velquor";
    auto record = user.root() / "standin.txt";
    testing::install_host(program);
    testing::install_standin(program.parent_path() / "velquor-engine.exe");
    user.env().set("VELQUOR_STANDIN_LOG", record.string());
    user.env().set("VELQUOR_STANDIN_TAKE", "rec-request.txt auto-test.txt");

    {
        testing::CmdhostSession host({"--start-engine"}, program);
        ASSERT_TRUE(testing::wait_for_file(record));
        host.send(R"({"id":1,"cmd":"rec_start"})");
        EXPECT_EQ(host.wait_for_answer(1), ok(1, nullptr));
        host.send(R"({"id":2,"cmd":"request_pick"})");
        EXPECT_EQ(host.wait_for_answer(2), ok(2, nullptr));
        host.send(R"({"id":4,"cmd":"auto_test","args":{"entry":{"id":"test","keys":"^a","states":[{"steps":[{"t":"wait","ms":5}]}]},"state":0}})");
        EXPECT_EQ(host.wait_for_answer(4), ok(4, nullptr));
        EXPECT_TRUE(testing::wait_for_file(user.root() / "standin.txt.took"));

        // The recording was requested first, so if its watchdog ignored that the file was taken,
        // its event would come before the pick's and request 3 would get reccancel.
        EXPECT_EQ(host.wait_for_line(event_line, 20s), event_line);
        host.send(R"({"id":3,"cmd":"take_pending_action"})");
        EXPECT_EQ(host.wait_for_answer(3), ok(3, pending("pickcancel", "")));
        auto run = host.finish(); // waits out the test's longer watchdog too
        // Three requests minimized the window, the flow test among them, but only the pick was
        // cancelled. A second event would mean that a request already taken was reported as well.
        EXPECT_EQ(count(run.lines, event_line), 1u);
        EXPECT_EQ(count(run.lines, window("minimize")), 3u);
    }
    // Holds the names in the order they were taken, which is the order of the requests; a pick
    // request taken by mistake would show up here.
    EXPECT_EQ(testing::read_file(user.root() / "standin.txt.took"), "rec-request.txt\nauto-test.txt\n");
    EXPECT_FALSE(std::filesystem::exists(user.data_folder() / "pick-request.txt"));
    testing::write_file(user.root() / "standin.txt.stop", "");
    EXPECT_TRUE(testing::wait_for_file(user.root() / "standin.txt.ended"));
}

// The content of install-theme.txt beside the program and the answer it must lead to; an empty
// theme means that the content is missing or not accepted.
struct ThemeCase {
    const char* name;
    std::optional<std::string> beside_program; // nothing: no file there
    const char* theme;
};

void PrintTo(const ThemeCase& c, std::ostream* out) { *out << c.name; }

class InstallTheme : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(InstallTheme, IsReadFromBesideTheProgramOnly) {
    testing::IsolatedUser user;
    auto program = user.root() / "install" / "velquor";
    testing::install_host(program);
    if (GetParam().beside_program)
        testing::write_file(program.parent_path() / "install-theme.txt", *GetParam().beside_program);
    // Every case also has a valid theme in the data folder. If the host read that one, the cases
    // that expect an empty answer or another theme would get dark.
    testing::write_file(user.data_folder() / "install-theme.txt", "dark");

    testing::CmdhostSession host({}, program);
    host.send(R"({"id":1,"cmd":"install_theme"})");
    EXPECT_EQ(host.wait_for_answer(1), ok(1, GetParam().theme));
    host.finish();
}

// Blanks and line breaks at the ends and the case of letters do not matter, but the rest must be
// exactly one known word. The Kelvin sign U+212A has the ordinary k as its lower case, so lowering
// has to follow Unicode and not just ASCII. The byte 0xFF never occurs in UTF-8, so that file
// counts as having no theme.
INSTANTIATE_TEST_SUITE_P(Files, InstallTheme,
                         ::testing::Values(ThemeCase{"capital_and_line_break", "Dark\r\n", "dark"},
                                           ThemeCase{"light_in_blanks", " \tLIGHT\n", "light"},
                                           ThemeCase{"system", "system", "system"},
                                           ThemeCase{"kelvin_sign_lowers_to_k", "DAR\u212A", "dark"},
                                           ThemeCase{"other_word", "blue", ""},
                                           ThemeCase{"two_words", "dark mode", ""},
                                           ThemeCase{"not_utf8", "dark\xff", ""},
                                           ThemeCase{"only_in_the_data_folder", std::nullopt, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velquor
