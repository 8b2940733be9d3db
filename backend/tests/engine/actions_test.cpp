/*
 * Checks what the program does with its command line arguments: `handle_action` picks the action,
 * takes the text from a result file where the action has one, stores both as the pending action
 * and tells the page through an event. A recording context stands in for the window and the exit,
 * so each test compares the list of calls in order. The pending action is shared state behind a
 * lock, and quitting runs on a delayed timer. Tests therefore wait until the timers are idle
 * before they look at final results, and again before the context is destroyed.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/actions.h"
#include "support/recording_context.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

const Calls window_up{"unminimize", "show", "focus"};
// The order matters: the event goes out before the window is brought up.
const Calls told_and_up{"event velquor-action null", "unminimize", "show", "focus"};

const std::vector<std::string> result_files{"pending-text.txt", "pick-result.txt", "rec-result.txt",
                                            "debug-result.txt"};

// Returns a copy made under the lock, so a test can look at the action without taking it away,
// unlike `take_pending_action`.
std::optional<PendingAction> pending(testing::RecordingContext& context) {
    std::lock_guard guard(context.state().pending.lock);
    return context.state().pending.action;
}

// Handles the arguments and lets every timer they started run out.
void handle(testing::RecordingContext& context, const std::vector<std::string>& args) {
    // The short delay keeps tests that wait for the timers fast. A test that needs to look at the
    // state before the timer fires calls `handle_action` itself with a longer one.
    handle_action(context, args, 10ms);
    context.state().delayed.wait_until_idle();
}

struct ResultFileCase {
    std::string action;
    std::string file;
};

void PrintTo(const ResultFileCase& c, std::ostream* out) { *out << c.action; }

class ActionWithResultFile : public ::testing::TestWithParam<ResultFileCase> {
protected:
    // The destructor body runs before the members are destroyed, so `context` still exists while
    // the last timers finish.
    ~ActionWithResultFile() override { context.state().delayed.wait_until_idle(); }
    testing::IsolatedUser user;
    testing::RecordingContext context;
};

// Leading blanks, CR LF, a tab, umlauts and the final empty line would each show trimming, newline
// conversion or a wrong encoding. Background mode is switched on first so that its end can be
// seen.
TEST_P(ActionWithResultFile, TakesTheFileTextUnchangedAndDeletesTheFile) {
    const std::string text = "  Zeile 1\r\nZeile 2\tmit Tab äöü\n\n";
    testing::write_file(user.data_folder() / GetParam().file, text);
    context.state().background = true;

    handle(context, {"--action=" + GetParam().action});

    // Must stop the test when nothing is pending, since the next lines dereference the optional.
    ASSERT_TRUE(pending(context));
    EXPECT_EQ(pending(context)->action, GetParam().action);
    EXPECT_EQ(pending(context)->text, text);
    EXPECT_FALSE(std::filesystem::exists(user.data_folder() / GetParam().file));
    EXPECT_FALSE(context.state().background);
    EXPECT_EQ(context.calls(), told_and_up);
}

TEST_P(ActionWithResultFile, WithoutTheFileTheTextIsEmpty) {
    handle(context, {"--action=" + GetParam().action});
    ASSERT_TRUE(pending(context));
    EXPECT_EQ(pending(context)->action, GetParam().action);
    EXPECT_EQ(pending(context)->text, "");
    EXPECT_EQ(context.calls(), told_and_up);
}

// The valid start "ab" is not kept: one invalid byte makes the whole text empty. The file is
// deleted all the same, so it cannot be picked up by a later action.
TEST_P(ActionWithResultFile, TextThatIsNotUtf8IsEmptyAndTheFileStillGoes) {
    testing::write_file(user.data_folder() / GetParam().file, "ab\xff\xfe");
    handle(context, {"--action=" + GetParam().action});
    ASSERT_TRUE(pending(context));
    EXPECT_EQ(pending(context)->text, "");
    EXPECT_FALSE(std::filesystem::exists(user.data_folder() / GetParam().file));
}

// The longest real result is a recording of 60 steps, each a text step of
// 2000 four-byte characters at most: about half a megabyte.
TEST_P(ActionWithResultFile, TheLongestRealResultIsTakenWhole) {
    std::string field;
    for (int i = 0; i < 2000; ++i) field += "\xf0\x9f\x98\x80";
    std::string text = "@rec\tlimit\n";
    for (int i = 0; i < 60; ++i) text += "@recstep\ttext\t" + field + "\t500\n";
    testing::write_file(user.data_folder() / GetParam().file, text);
    handle(context, {"--action=" + GetParam().action});
    ASSERT_TRUE(pending(context));
    EXPECT_EQ(pending(context)->text, text);
}

INSTANTIATE_TEST_SUITE_P(Actions, ActionWithResultFile,
                         ::testing::Values(ResultFileCase{"add", "pending-text.txt"},
                                           ResultFileCase{"picked", "pick-result.txt"},
                                           ResultFileCase{"recdone", "rec-result.txt"},
                                           ResultFileCase{"dbgdone", "debug-result.txt"}));

class ActionWithoutFile : public ::testing::TestWithParam<std::string> {
protected:
    ~ActionWithoutFile() override { context.state().delayed.wait_until_idle(); }
    testing::IsolatedUser user;
    testing::RecordingContext context;
};

// "--action=" alone is an action with the empty name.
TEST_P(ActionWithoutFile, StoresTheNameWithEmptyTextAndTouchesNoFile) {
    // All four result files are laid out, so an action that wrongly reads or deletes one of them
    // is noticed.
    for (const auto& file : result_files) testing::write_file(user.data_folder() / file, "liegt bereit: " + file);
    context.state().background = true;

    handle(context, {"--action=" + GetParam()});

    ASSERT_TRUE(pending(context));
    EXPECT_EQ(pending(context)->action, GetParam());
    EXPECT_EQ(pending(context)->text, "");
    EXPECT_FALSE(context.state().background);
    EXPECT_EQ(context.calls(), told_and_up);
    for (const auto& file : result_files)
        EXPECT_EQ(testing::read_file(user.data_folder() / file), "liegt bereit: " + file);
}

// Names are matched exactly: "Add", "add " and "sync2" are not `add` or `sync`. They are passed on
// like any other name, with empty text.
INSTANTIATE_TEST_SUITE_P(Actions, ActionWithoutFile,
                         ::testing::Values("center", "search", "pickcancel", "reccancel", "testcancel", "dbgcancel",
                                           "", "Add", "add ", "sync2"));

class ActionHandler : public ::testing::Test {
protected:
    // A failed check must not leave a timer running against a context that is gone.
    ~ActionHandler() override { context.state().delayed.wait_until_idle(); }
    testing::IsolatedUser user;
    testing::RecordingContext context;
};

// Arguments that are not actions are skipped, and the search ends at the first one that is. The
// later quit would add an exit to the calls, and the later sync must not suppress the first
// action.
TEST_F(ActionHandler, OnlyTheFirstActionArgumentCounts) {
    testing::write_file(user.data_folder() / "pending-text.txt", "Text");
    handle(context, {"/opt/velquor/velquor", "--autostart", "--action=add", "--action=quit", "--action=sync"});
    ASSERT_TRUE(pending(context));
    EXPECT_EQ(pending(context)->action, "add");
    EXPECT_EQ(pending(context)->text, "Text");
    EXPECT_EQ(context.calls(), told_and_up); // no quit timer, no exit
}

// `sync` is still the action that counts here, so the `add` behind it is ignored too. The action
// already pending must survive, and no event or window call may happen.
TEST_F(ActionHandler, SyncChangesNothingAtAll) {
    for (const auto& file : result_files) testing::write_file(user.data_folder() / file, "x");
    context.state().pending.action = PendingAction{"picked", "Fenster"};
    context.state().background = true;

    handle(context, {"--action=sync", "--action=add"});

    EXPECT_TRUE(context.calls().empty());
    EXPECT_TRUE(context.state().background);
    ASSERT_TRUE(pending(context));
    EXPECT_EQ(pending(context)->action, "picked");
    EXPECT_EQ(pending(context)->text, "Fenster");
    for (const auto& file : result_files) EXPECT_EQ(testing::read_file(user.data_folder() / file), "x");
}

TEST_F(ActionHandler, AStartWithoutActionLeavesBackgroundModeAndBringsTheWindowUp) {
    context.state().background = true;
    handle(context, {"/opt/velquor/velquor", "--autostart"});
    EXPECT_FALSE(context.state().background);
    EXPECT_FALSE(pending(context));
    EXPECT_EQ(context.calls(), window_up);
    context.state().background = true;
    // An empty argument list must work like one without an action. Background mode was switched on
    // again above, so this call has to clear it by itself.
    handle(context, {});
    EXPECT_FALSE(context.state().background);
}

TEST_F(ActionHandler, QuitIsPendingAndEndsTheProgramOnlyAfterItsDelay) {
    context.state().background = true;
    // Calls `handle_action` directly, because `handle` would wait for the exit. The two seconds
    // leave time to check the state before the timer fires.
    handle_action(context, {"--action=quit"}, 2s);
    // Told at once; the window is left alone and the program still runs.
    EXPECT_EQ(context.calls(), Calls{"event velquor-action null"});
    ASSERT_TRUE(pending(context));
    EXPECT_EQ(pending(context)->action, "quit");
    EXPECT_EQ(pending(context)->text, "");
    EXPECT_TRUE(context.state().background);

    context.state().delayed.wait_until_idle();
    EXPECT_EQ(context.calls(), (Calls{"event velquor-action null", "exit 0"}));
}

// Taking the action empties the pending slot but does not stop the timer, so the exit does not
// depend on what the page does with it.
TEST_F(ActionHandler, QuitEndsTheProgramEvenWhenThePageTookTheAction) {
    handle_action(context, {"--action=quit"}, 10ms);
    EXPECT_TRUE(take_pending_action(context.state()));
    context.state().delayed.wait_until_idle();
    EXPECT_EQ(context.calls().back(), "exit 0");
}

// There is one slot and no queue: "picked" overwrites "add", whose text is lost. Taking empties
// the slot, so the second take finds nothing.
TEST_F(ActionHandler, ALaterActionReplacesOneNotYetTaken) {
    testing::write_file(user.data_folder() / "pending-text.txt", "erster");
    handle(context, {"--action=add"});
    testing::write_file(user.data_folder() / "pick-result.txt", "ahk_exe notepad.exe");
    handle(context, {"--action=picked"});

    auto taken = take_pending_action(context.state());
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->action, "picked");
    EXPECT_EQ(taken->text, "ahk_exe notepad.exe");
    EXPECT_FALSE(take_pending_action(context.state()));
}

// Only the three window calls drop out. The event, the stored text and the end of background mode
// do not depend on a window.
TEST_F(ActionHandler, WithoutAWindowTheActionIsStillStoredAndTold) {
    context.close_window();
    context.state().background = true;
    testing::write_file(user.data_folder() / "pick-result.txt", "ahk_class Notepad");
    handle(context, {"--action=picked"});
    ASSERT_TRUE(pending(context));
    EXPECT_EQ(pending(context)->text, "ahk_class Notepad");
    EXPECT_FALSE(context.state().background);
    EXPECT_EQ(context.calls(), Calls{"event velquor-action null"});
}

TEST_F(ActionHandler, WithoutADataFolderTheTextIsEmptyAndTheActionStillArrives) {
    testing::write_file(user.root() / "not-a-folder", "");
    // APPDATA names a regular file, so no data folder can exist or be created below it.
    user.env().set("APPDATA", (user.root() / "not-a-folder").string());
    handle(context, {"--action=add"});
    ASSERT_TRUE(pending(context));
    EXPECT_EQ(pending(context)->action, "add");
    EXPECT_EQ(pending(context)->text, "");
    EXPECT_EQ(context.calls(), told_and_up);
}

} // namespace
} // namespace velquor
