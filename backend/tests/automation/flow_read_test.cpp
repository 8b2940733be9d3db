/*
 * Checks which JSON entries are accepted as automation flows and what the reader fills in for
 * members left out or of the wrong type. The table cases start from one valid entry, change it by
 * a merge patch and ask only whether a flow comes back, so a refusal is meaningful only if the
 * patch breaks a single rule. Two plain tests at the end look at the values read: the defaults,
 * the cleared target and the optional delay after a step.
 */
#include <gtest/gtest.h>

#include "automation/flow.h"
#include "util/json_text.h"

namespace velquor {
namespace {

// A valid flow; each case patches it (JSON merge patch: null removes a member).
Json base_entry() {
    // This entry must stay valid, since a fault here would make the refusing cases pass for the
    // wrong reason. It has no pause, so the default of 500 ms applies wherever a case sets none.
    return Json::parse(R"({"id":"flow-1","keys":"^a","name":"Ablauf",
        "target":{"exe":"app.exe","cls":"","titleMode":"any","title":""},
        "states":[{"name":"Eins","steps":[{"t":"click"}]}]})");
}

// The count is in units, not bytes: 60 times the two-byte umlaut gives 120 bytes but 60
// characters.
std::string repeat(const std::string& unit, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += unit;
    return out;
}

// Builds a list holding one state with n equal steps, for the limits on the number of steps.
Json steps_of(const Json& step, size_t n) { return Json::array({{{"steps", Json(std::vector<Json>(n, step))}}}); }

struct ReadCase {
    // Free text with spaces is fine here: it is only printed, and the suites below pass no name
    // generator that would turn it into a test name.
    std::string what;
    Json patch;
    bool valid;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class FlowReading : public ::testing::TestWithParam<ReadCase> {};

// A merge patch goes into objects member by member but replaces arrays whole. A patch of "target"
// therefore keeps the members it does not name, while a patch of "states" discards the base's
// state and its click. On a mismatch the patched entry is printed, since the patch alone does not
// show what was read.
TEST_P(FlowReading, AcceptsOnlyFlowsWithinEveryRule) {
    Json entry = base_entry();
    entry.merge_patch(GetParam().patch);
    EXPECT_EQ(read_automation_flow(entry).has_value(), GetParam().valid) << entry.dump();
}

Json states(const char* json) { return Json{{"states", Json::parse(json)}}; }
// Wraps a single step into a single state without a name, so the verdict on the flow is the
// verdict on that step.
Json step(const char* json) { return Json{{"states", Json::array({{{"steps", Json::array({Json::parse(json)})}}})}}; }

const std::string letter = "x";
const std::string umlaut = "\xC3\xA4"; // one character, two bytes

// Lengths count characters: 60 umlauts are 120 bytes and pass, while 61 plain letters are only 61
// bytes and fail. U+0085 and U+009F are control characters beyond ASCII, which a check of single
// bytes below 0x20 would miss. A name of the wrong type does not spoil the flow, unlike an id of
// the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Identity, FlowReading,
    ::testing::Values(
        ReadCase{"base", Json::object(), true},
        ReadCase{"id of 64 letters", {{"id", repeat("a", 64)}}, true},
        ReadCase{"id of 65 letters", {{"id", repeat("a", 65)}}, false},
        ReadCase{"id with a dot", {{"id", "a.b"}}, false},
        ReadCase{"empty id", {{"id", ""}}, false},
        ReadCase{"id a number", {{"id", 7}}, false},
        ReadCase{"id missing", {{"id", nullptr}}, false},
        ReadCase{"keys missing", {{"keys", nullptr}}, false},
        ReadCase{"keys with a space", {{"keys", "^ a"}}, false},
        ReadCase{"keys with a no-break space", {{"keys", "^\xC2\xA0"}}, false},
        ReadCase{"keys of 60 characters", {{"keys", repeat(umlaut, 60)}}, true},
        ReadCase{"keys of 61 characters", {{"keys", repeat(letter, 61)}}, false},
        ReadCase{"keys with U+0085", {{"keys", "a\xC2\x85"}}, false},
        ReadCase{"name of 60 characters", {{"name", repeat(umlaut, 60)}}, true},
        ReadCase{"name of 61 characters", {{"name", repeat(letter, 61)}}, false},
        ReadCase{"name with a line break", {{"name", "a\nb"}}, false},
        ReadCase{"name with U+009F", {{"name", "a\xC2\x9F"}}, false},
        ReadCase{"name a number", {{"name", 3}}, true}));

// Cases that test another member on its own first empty "exe", because the base's "app.exe" would
// otherwise name a target already. A title counts only with a mode that compares it: "T" under the
// base's mode "any" names nothing, under "equals" it does. The length limits hold even with "any"
// set to true, where the names are not needed, so an exe of 101 characters is still refused.
// Dropping the target altogether is valid, unlike a target that names nothing.
INSTANTIATE_TEST_SUITE_P(
    Target, FlowReading,
    ::testing::Values(
        ReadCase{"no target acts everywhere", {{"target", nullptr}}, true},
        ReadCase{"target names nothing", {{"target", {{"exe", ""}}}}, false},
        ReadCase{"target not an object", {{"target", "app.exe"}}, false},
        ReadCase{"title with equals", {{"target", {{"exe", ""}, {"titleMode", "equals"}, {"title", "T"}}}}, true},
        ReadCase{"title with any", {{"target", {{"exe", ""}, {"title", "T"}}}}, false},
        ReadCase{"title mode in other case", {{"target", {{"exe", ""}, {"titleMode", "Equals"}, {"title", "T"}}}}, false},
        ReadCase{"class only", {{"target", {{"exe", ""}, {"cls", "Notepad"}}}}, true},
        ReadCase{"exe of 100", {{"target", {{"exe", repeat(letter, 100)}}}}, true},
        ReadCase{"exe of 101", {{"target", {{"exe", repeat(letter, 101)}}}}, false},
        ReadCase{"exe of 101 while any", {{"target", {{"any", true}, {"exe", repeat(letter, 101)}}}}, false},
        ReadCase{"cls of 201", {{"target", {{"cls", repeat(letter, 201)}}}}, false},
        ReadCase{"title of 300", {{"target", {{"titleMode", "starts"}, {"title", repeat(umlaut, 300)}}}}, true},
        ReadCase{"title of 301", {{"target", {{"titleMode", "starts"}, {"title", repeat(letter, 301)}}}}, false},
        ReadCase{"any true names nothing", {{"target", {{"any", true}, {"exe", ""}}}}, true},
        ReadCase{"any as text", {{"target", {{"any", "true"}, {"exe", ""}}}}, false}));

// The running time is the sum of waits and delays. The two-wait case has 2 × (10000 + 10000) + 2 ×
// 10000 = 60000 ms, and the default pause after steps without afterMs pushes it over the limit;
// with pause 0 the same steps come to exactly 60000 and pass. An afterMs of 20000 is dropped and
// replaced by the pause, so it does not count towards the sum. A switched-off step may be of
// unknown kind, but "off" must be a real true, and one step has to remain switched on.
INSTANTIATE_TEST_SUITE_P(
    PauseAndStates, FlowReading,
    ::testing::Values(
        ReadCase{"pause 0", {{"pause", 0}}, true},
        ReadCase{"pause 2000", {{"pause", 2000}}, true},
        ReadCase{"pause 2001", {{"pause", 2001}}, false},
        ReadCase{"pause 500.0", {{"pause", 500.0}}, false},
        ReadCase{"pause -1", {{"pause", -1}}, false},
        ReadCase{"pause huge", {{"pause", Json(18446744073709551615ull)}}, false},
        ReadCase{"pause a text", {{"pause", "500"}}, false},
        ReadCase{"no states", states("[]"), false},
        ReadCase{"states not a list", {{"states", {{"steps", Json::array({{{"t", "click"}}})}}}}, false},
        ReadCase{"eight states", {{"states", Json(std::vector<Json>(8, {{"steps", Json::array({{{"t", "click"}}})}}))}}, true},
        ReadCase{"nine states", {{"states", Json(std::vector<Json>(9, {{"steps", Json::array({{{"t", "click"}}})}}))}}, false},
        ReadCase{"state not an object", states("[5]"), false},
        ReadCase{"state without steps", states(R"([{"steps":[]}])"), false},
        ReadCase{"60 steps", {{"states", steps_of({{"t", "click"}, {"afterMs", 0}}, 60)}}, true},
        ReadCase{"61 steps, some off", {{"states", [] {
                     // One step is switched off, leaving 60 that run, yet the flow is refused: the
                     // limit of 60 counts the listed steps.
                     Json list = steps_of({{"t", "click"}, {"afterMs", 0}}, 61);
                     list[0]["steps"][0]["off"] = true;
                     return list;
                 }()}}, false},
        ReadCase{"all steps off", states(R"([{"steps":[{"t":"click","off":true}]}])"), false},
        ReadCase{"off step of unknown kind", states(R"([{"steps":[{"t":"fly","off":true},{"t":"click"}]}])"), true},
        ReadCase{"unknown kind not off", states(R"([{"steps":[{"t":"fly"},{"t":"click"}]}])"), false},
        ReadCase{"off as text is not off", states(R"([{"steps":[{"t":"fly","off":"true"},{"t":"click"}]}])"), false},
        ReadCase{"state name of 40", {{"states", Json::array({{{"name", repeat(umlaut, 40)}, {"steps", Json::array({{{"t", "click"}}})}}})}}, true},
        ReadCase{"state name of 41", {{"states", Json::array({{{"name", repeat(letter, 41)}, {"steps", Json::array({{{"t", "click"}}})}}})}}, false},
        ReadCase{"two waits of 30 s with pause 500", states(R"([{"steps":[{"t":"wait","ms":10000,"afterMs":10000},{"t":"wait","ms":10000,"afterMs":10000},{"t":"wait","ms":10000},{"t":"wait","ms":10000}]}])"), false},
        ReadCase{"60000 ms exactly", {{"pause", 0}, {"states", Json::parse(R"([{"steps":[{"t":"wait","ms":10000,"afterMs":10000},{"t":"wait","ms":10000,"afterMs":10000},{"t":"wait","ms":10000},{"t":"wait","ms":10000}]}])")}}, true},
        ReadCase{"afterMs 20000 falls back to the pause", states(R"([{"steps":[{"t":"click","afterMs":20000},{"t":"click"}]}])"), true}));

// Bounds are tested on both sides: -5000 and 20000 pass as coordinates, -5001 and 20001 fail, and
// dpi runs from 48 to 960 inclusive. A btn that is not a text is tolerated, but a text must name a
// known button. Unlike the flow's own "keys", a keys step may contain spaces, though no tab. A
// text step takes tabs, line breaks and even U+0001, but not U+0000. A launch step needs a path or
// an exe, as arguments alone start nothing.
INSTANTIATE_TEST_SUITE_P(
    Steps, FlowReading,
    ::testing::Values(
        ReadCase{"step not an object", step("7"), false},
        ReadCase{"kind not a text", step(R"({"t":1})"), false},
        ReadCase{"btn number", step(R"({"t":"click","btn":5})"), true},
        ReadCase{"btn r", step(R"({"t":"click","btn":"r"})"), true},
        ReadCase{"btn x", step(R"({"t":"click","btn":"x"})"), false},
        ReadCase{"btn of two letters", step(R"({"t":"click","btn":"lr"})"), false},
        ReadCase{"null pos", step(R"({"t":"click","pos":null})"), true},
        ReadCase{"pos without dpi", step(R"({"t":"click","pos":{"anchor":"ol","x":0,"y":0}})"), true},
        ReadCase{"pos x 0.5", step(R"({"t":"click","pos":{"anchor":"ol","x":0.5,"y":0}})"), false},
        ReadCase{"pos anchor OL", step(R"({"t":"click","pos":{"anchor":"OL","x":0,"y":0}})"), false},
        ReadCase{"pos without y", step(R"({"t":"click","pos":{"anchor":"ur","x":0}})"), false},
        ReadCase{"pos x -5000 y 20000", step(R"({"t":"click","pos":{"anchor":"ul","x":-5000,"y":20000}})"), true},
        ReadCase{"pos x -5001", step(R"({"t":"click","pos":{"anchor":"ul","x":-5001,"y":0}})"), false},
        ReadCase{"pos y 20001", step(R"({"t":"click","pos":{"anchor":"ul","x":0,"y":20001}})"), false},
        ReadCase{"dpi 48 and 960", step(R"({"t":"drag","from":{"anchor":"ol","x":0,"y":0,"dpi":48},"to":{"anchor":"or","x":1,"y":1,"dpi":960}})"), true},
        ReadCase{"dpi 47", step(R"({"t":"click","pos":{"anchor":"ol","x":0,"y":0,"dpi":47}})"), false},
        ReadCase{"dpi 961", step(R"({"t":"click","pos":{"anchor":"ol","x":0,"y":0,"dpi":961}})"), false},
        ReadCase{"pos not an object", step(R"({"t":"click","pos":"ol"})"), false},
        ReadCase{"drag without to", step(R"({"t":"drag","from":{"anchor":"ol","x":0,"y":0}})"), false},
        ReadCase{"keys step empty", step(R"({"t":"keys","keys":""})"), false},
        ReadCase{"keys step with spaces", step(R"({"t":"keys","keys":"Hallo Welt"})"), true},
        ReadCase{"keys step with a tab", step(R"({"t":"keys","keys":"a\tb"})"), false},
        ReadCase{"wait without ms", step(R"({"t":"wait"})"), false},
        ReadCase{"wait 10000", step(R"({"t":"wait","ms":10000})"), true},
        ReadCase{"wait 10001", step(R"({"t":"wait","ms":10001})"), false},
        ReadCase{"text with tab and line break", step(R"({"t":"text","text":"a\tb\r\nc\u0001"})"), true},
        ReadCase{"text with U+0000", step(R"({"t":"text","text":"a\u0000b"})"), false},
        ReadCase{"text empty", step(R"({"t":"text","text":""})"), false},
        ReadCase{"text a number", step(R"({"t":"text","text":5})"), false},
        ReadCase{"wheel up 50", step(R"({"t":"wheel","dir":"up","n":50})"), true},
        ReadCase{"wheel n 51", step(R"({"t":"wheel","dir":"up","n":51})"), false},
        ReadCase{"wheel n 0", step(R"({"t":"wheel","dir":"down","n":0})"), false},
        ReadCase{"wheel without n", step(R"({"t":"wheel","dir":"down"})"), false},
        ReadCase{"wheel left", step(R"({"t":"wheel","dir":"left","n":1})"), false},
        ReadCase{"launch exe only", step(R"({"t":"launch","exe":"calc.exe"})"), true},
        ReadCase{"launch without path and exe", step(R"({"t":"launch","args":"-x"})"), false},
        ReadCase{"launch path with a tab", step(R"({"t":"launch","path":"a\tb"})"), false}));

// Wrong types fall back like missing members: mouseBack "no" becomes true and notify 1 becomes
// false. With "any" true, the exe and title given are cleared and the title mode returns to "any",
// so no unused target lingers in the flow.
TEST(FlowReading, TakesDefaultsAndClearsAnyTarget) {
    auto flow = read_automation_flow(Json::parse(R"({"id":"a","keys":"^a","mouseBack":"no","notify":1,
        "target":{"any":true,"exe":"x.exe","titleMode":"equals","title":"T"},
        "states":[{"steps":[{"t":"click"}]},{"name":"","steps":[{"t":"click","pos":{"anchor":"ol","x":0,"y":0}}]}]})"));
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->pause, 500);
    EXPECT_TRUE(flow->mouse_back);
    EXPECT_FALSE(flow->notify);
    EXPECT_TRUE(flow->any);
    EXPECT_EQ(flow->exe, "");
    EXPECT_EQ(flow->title, "");
    EXPECT_EQ(flow->title_mode, "any");
    // Default names count from 1, and an empty name is treated like a missing one.
    EXPECT_EQ(flow->states[0].name, "Zustand 1");
    EXPECT_EQ(flow->states[1].name, "Zustand 2");
    // std::get throws if the step was read as another kind, which fails the test here.
    const auto& click = std::get<ClickStep>(flow->states[1].steps[0].action);
    EXPECT_EQ(click.btn, "l");
    ASSERT_TRUE(click.pos);
    EXPECT_EQ(click.pos->dpi, 96);
}

// The delay is optional, so a bad value costs only the delay and not the step, whereas a bad
// "pause" refuses the whole flow. The values are spliced in as raw JSON: "500.0" arrives as a
// floating-point number and "\"500\"" as a text. 10000 is still kept.
TEST(FlowReading, OutOfRangeAfterMsLeavesTheStepWithoutOne) {
    for (const char* after : {"20000", "-1", "500.0", "\"500\"", "null"}) {
        auto read = read_automation_step(Json::parse(std::string(R"({"t":"click","afterMs":)") + after + "}"));
        ASSERT_TRUE(read) << after;
        EXPECT_FALSE(read->after_ms) << after;
    }
    auto kept = read_automation_step(Json::parse(R"({"t":"click","afterMs":10000})"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->after_ms, 10000);
}

} // namespace
} // namespace velquor
