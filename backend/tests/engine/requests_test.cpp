/*
 * Drives the request writers through a recording context and checks the file they write, the
 * window calls they make and what their watchdogs do. Apart from debug_stop, a request writes its
 * file, minimizes the window and starts a delayed check; if the file is still there when that
 * wakes, it is deleted, a cancel action is left for take_pending_action and the window is brought
 * back. The tests play the engine by removing the file themselves. Checks on a watchdog's effects
 * come after waiting for delayed to become idle.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "engine/actions.h"
#include "engine/requests.h"
#include "support/recording_context.h"
#include "support/temp_env.h"
#include "engine_requests_fixture.h"

namespace velquor {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

// The full call order for a request nobody took: minimize comes from sending, the other four from
// the watchdog. The event carries null, as the cancel itself waits in the state until it is
// fetched.
const Calls withdrawn{"minimize", "event velquor-action null", "unminimize", "show", "focus"};

// Long enough for a test to look at the request (or take it) before its watchdog wakes.
const WatchDelays look_first{1s, 1s, 1s, 1s};
// All four delays are alike, so a test can pass the same set to any request without knowing which
// of them it uses.
const WatchDelays at_once{20ms, 20ms, 20ms, 20ms};

// A flow of two states, valid as the automation reader sees it.
const Json two_states = Json::parse(R"({"id":"test","keys":"^F1","states":[
    {"steps":[{"t":"click"}]},
    {"name":"Zwei","steps":[{"t":"wait","ms":100}]}]})");

struct PickCase {
    // Absent and empty are separate inputs, though both are written as 1; PrintTo quotes a given
    // mode so that a failure shows which one it was.
    std::optional<std::string> mode;
    std::string written;
};

void PrintTo(const PickCase& c, std::ostream* out) {
    *out << (c.mode ? "\"" + *c.mode + "\"" : std::string("no mode")) << " -> " << c.written;
}

class PickRequest : public EngineRequests, public ::testing::WithParamInterface<PickCase> {};

// The four corner words are compared exactly and passed on as they are. Other letter case, a
// trailing blank or swapped letters as in pos:lo give 1, the same as no mode.
TEST_P(PickRequest, WritesTheCornerOrOne) {
    ASSERT_TRUE(request_pick(context, GetParam().mode, look_first));
    EXPECT_EQ(testing::read_file(file("pick-request.txt")), GetParam().written);
    // Taken up as the engine would: no cancel follows.
    std::filesystem::remove(file("pick-request.txt"));
    // Without this wait the test could end before the watchdog has looked, and an unwanted cancel
    // would go unseen.
    context.state().delayed.wait_until_idle();
    EXPECT_EQ(context.calls(), Calls{"minimize"});
}

INSTANTIATE_TEST_SUITE_P(Modes, PickRequest,
                         ::testing::Values(PickCase{std::nullopt, "1"}, PickCase{"pos:ol", "pos:ol"},
                                           PickCase{"pos:or", "pos:or"}, PickCase{"pos:ul", "pos:ul"},
                                           PickCase{"pos:ur", "pos:ur"}, PickCase{"pos:lo", "1"},
                                           PickCase{"POS:OL", "1"}, PickCase{"pos:ol ", "1"},
                                           PickCase{"", "1"}, PickCase{"1", "1"}));

struct WatchedCase {
    const char* name;
    std::function<std::expected<void, std::string>(AppContext&, const WatchDelays&)> send;
    const char* file;
    const char* cancel;
};

void PrintTo(const WatchedCase& c, std::ostream* out) { *out << c.name; }

class WatchedRequest : public EngineRequests, public ::testing::WithParamInterface<WatchedCase> {};

TEST_P(WatchedRequest, NotTakenIsWithdrawnAndCancelledThroughTheActionHandler) {
    // Set beforehand so that the check below proves the withdrawal clears it; starting from false
    // would prove nothing.
    context.state().background = true;
    ASSERT_TRUE(GetParam().send(context, at_once));
    context.state().delayed.wait_until_idle();

    EXPECT_FALSE(std::filesystem::exists(file(GetParam().file)));
    EXPECT_EQ(context.calls(), withdrawn);
    EXPECT_FALSE(context.state().background);
    auto pending = take_pending_action(context.state());
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->action, GetParam().cancel);
    EXPECT_EQ(pending->text, "");
}

TEST_P(WatchedRequest, TakenInTimeGivesNoCancel) {
    ASSERT_TRUE(GetParam().send(context, look_first));
    EXPECT_EQ(context.calls(), Calls{"minimize"});
    std::filesystem::remove(file(GetParam().file));
    context.state().delayed.wait_until_idle();
    EXPECT_EQ(context.calls(), Calls{"minimize"});
    EXPECT_FALSE(take_pending_action(context.state()));
}

// Only the file's presence counts: the first watchdog withdraws the second
// request and the second watchdog finds nothing left to do.
TEST_P(WatchedRequest, ASecondRequestIsWithdrawnByTheFirstWatchdogWithOneCancel) {
    // Both requests go out before the first 300 ms are over, so the file found by the first
    // watchdog is the one the second call wrote. At 900 ms it is gone, which is why the list holds
    // two minimize calls but one event and one return of the window.
    ASSERT_TRUE(GetParam().send(context, WatchDelays{300ms, 300ms, 300ms, 300ms}));
    ASSERT_TRUE(GetParam().send(context, WatchDelays{900ms, 900ms, 900ms, 900ms}));
    context.state().delayed.wait_until_idle();
    EXPECT_EQ(context.calls(), (Calls{"minimize", "minimize", "event velquor-action null", "unminimize", "show",
                                      "focus"}));
    EXPECT_FALSE(std::filesystem::exists(file(GetParam().file)));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WatchedRequest,
    ::testing::Values(
        WatchedCase{"pick", [](AppContext& c, const WatchDelays& d) { return request_pick(c, std::nullopt, d); },
                    "pick-request.txt", "pickcancel"},
        WatchedCase{"point", [](AppContext& c, const WatchDelays& d) { return request_pick(c, "pos:ur", d); },
                    "pick-request.txt", "pickcancel"},
        WatchedCase{"record", [](AppContext& c, const WatchDelays& d) { return rec_start(c, d); },
                    "rec-request.txt", "reccancel"},
        WatchedCase{"test", [](AppContext& c, const WatchDelays& d) { return auto_test(c, two_states, 0, d); },
                    "auto-test.txt", "testcancel"},
        WatchedCase{"debug", [](AppContext& c, const WatchDelays& d) { return debug_start(c, two_states, 1, d); },
                    "debug-start.txt", "dbgcancel"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FlowRunCase {
    const char* name;
    const char* file;
    std::function<std::expected<void, std::string>(AppContext&, const Json&, std::uint64_t, const WatchDelays&)> send;
};

void PrintTo(const FlowRunCase& c, std::ostream* out) { *out << c.name; }

class FlowRun : public EngineRequests, public ::testing::WithParamInterface<FlowRunCase> {};

// The state argument counts from 0 and the file from 1: passing 1 gives @test 2, and the line for
// state 2 carries the name Zwei.
TEST_P(FlowRun, WritesTheTestBlockOfTheChosenState) {
    ASSERT_TRUE(GetParam().send(context, two_states, 1, look_first));
    std::string block = testing::read_file(file(GetParam().file));
    EXPECT_TRUE(block.starts_with("@test\t2\n@auto\ttest\t^F1\t")) << block;
    EXPECT_TRUE(block.ends_with("\n"));
    EXPECT_NE(block.find("\n@autostate\ttest\t2\tZwei\n"), std::string::npos) << block;
    std::filesystem::remove(file(GetParam().file));
}

TEST_P(FlowRun, AStateThatDoesNotExistIsRefusedBeforeAnythingHappens) {
    // two_states has the indexes 0 and 1, so 2 is the first one out of range.
    auto result = GetParam().send(context, two_states, 2, look_first);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Dieser Zustand existiert nicht.");
    EXPECT_FALSE(std::filesystem::exists(file(GetParam().file)));
    EXPECT_TRUE(context.calls().empty());
}

TEST_P(FlowRun, AnInvalidFlowIsRefusedBeforeAnythingHappens) {
    Json invalid = two_states;
    // The blank between two key combinations makes the flow invalid. The file is filled in
    // advance, so its unchanged content shows that the refusal comes before any write.
    invalid["keys"] = "^F1 ^F2";
    testing::write_file(file(GetParam().file), "vorher");
    auto result = GetParam().send(context, invalid, 0, look_first);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Der Ablauf ist ungültig und kann nicht getestet werden.");
    EXPECT_EQ(testing::read_file(file(GetParam().file)), "vorher");
    EXPECT_TRUE(context.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FlowRun,
    ::testing::Values(FlowRunCase{"test", "auto-test.txt",
                                  [](AppContext& c, const Json& e, std::uint64_t s, const WatchDelays& d) {
                                      return auto_test(c, e, s, d);
                                  }},
                      FlowRunCase{"debug", "debug-start.txt",
                                  [](AppContext& c, const Json& e, std::uint64_t s, const WatchDelays& d) {
                                      return debug_start(c, e, s, d);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Closing the window takes minimize, unminimize, show and focus out of the recorded calls, but the
// watchdog's work goes on: the event is sent, the file deleted and pickcancel stored.
TEST_F(EngineRequests, WithoutAWindowARequestIsStillWrittenAndWithdrawn) {
    context.close_window();
    ASSERT_TRUE(request_pick(context, "pos:ul", at_once));
    context.state().delayed.wait_until_idle();
    EXPECT_EQ(context.calls(), Calls{"event velquor-action null"});
    EXPECT_FALSE(std::filesystem::exists(file("pick-request.txt")));
    auto pending = take_pending_action(context.state());
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->action, "pickcancel");
}

TEST_F(EngineRequests, RecordRequestHoldsOne) {
    ASSERT_TRUE(rec_start(context, look_first));
    EXPECT_EQ(testing::read_file(file("rec-request.txt")), "1");
    // Stands for the engine taking the request, so the watchdog finds no file to withdraw.
    std::filesystem::remove(file("rec-request.txt"));
}

TEST_F(EngineRequests, DebugStopWritesOneAndLeavesTheWindowAlone) {
    ASSERT_TRUE(debug_stop());
    EXPECT_EQ(testing::read_file(file("debug-stop.txt")), "1");
    context.state().delayed.wait_until_idle(); // returns at once: no watchdog was started
    EXPECT_TRUE(context.calls().empty());
    EXPECT_TRUE(std::filesystem::exists(file("debug-stop.txt")));
}

} // namespace
} // namespace velquor
