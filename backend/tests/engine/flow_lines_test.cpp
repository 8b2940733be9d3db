/*
 * Follows an automation flow from its JSON entry to the lines of the engine file.
 * read_automation_flow turns the entry into a flow, from which sig_of makes the signature and
 * flow_lines the @auto, @autostate and @autostep lines. flows_to_tsv writes such lines only if the
 * approvals hold the signature under the flow's id, whereas validate_flow asks for no approval and
 * puts an @test line in front.
 */
#include <gtest/gtest.h>

#include "automation/flow.h"
#include "automation/flow_signature.h"
#include "engine/flow_lines.h"
#include "engine/flow_validate.h"
#include "util/json_text.h"

namespace velquor {
namespace {

// Gives only id, keys and one click, so what else appears in the expected texts is a default:
// title mode any, a pause of 500, the left button and the name "Zustand 1".
const Json simple = Json::parse(R"({"id":"f1","keys":"^F1","states":[{"steps":[{"t":"click"}]}]})");

TEST(FlowLines, SimplestFlow) {
    auto flow = read_automation_flow(simple);
    ASSERT_TRUE(flow);
    // A missing position and a missing wait after the step are null here, while the lines below
    // write them as "-" with three zeros and as -1. The id is not in the signature; the approvals
    // carry it as their key.
    EXPECT_EQ(sig_of(*flow), R"(["^F1",[0,"","","any",""],1,500,[[[["click","l",0,null],null]]]])");
    EXPECT_EQ(flow_lines(*flow),
              "@auto\tf1\t^F1\t\t\t\tany\t\t1\t500\t0\t1\n"
              "@autostate\tf1\t1\tZustand 1\n"
              "@autostep\tf1\t1\t1\tclick\tl\t0\t-\t0\t0\t0\t-1\n");
}

TEST(FlowLines, EveryStepBodyEscapedAndNumberedWithoutGaps) {
    auto flow = read_automation_flow(Json::parse(R"({"id":"f2","keys":"^\\","name":"Na\\me","pause":0,
        "mouseBack":false,"notify":true,
        "target":{"exe":"a\\b.exe","cls":"C","titleMode":"regex","title":"x\\d"},
        "states":[{"name":"Eins","steps":[
          {"t":"click","btn":"r","dbl":true,"pos":{"anchor":"ur","x":-5,"y":7,"dpi":120},"afterMs":0},
          {"t":"keys","keys":"a\\b","off":true},
          {"t":"keys","keys":"{Tab} x"},
          {"t":"wait","ms":250,"afterMs":10},
          {"t":"text","text":"Zeile 1\r\nZeile\t2 \\"}]},
          {"steps":[
          {"t":"wheel","dir":"down","n":3},
          {"t":"drag","btn":"m","from":{"anchor":"ol","x":0,"y":0},"to":{"anchor":"ul","x":10,"y":-10,"dpi":48}},
          {"t":"launch","path":"C:\\p\\a.exe","args":"-x \\1","exe":"a.exe","title":"T","titleMode":"starts"}]}]})"));
    ASSERT_TRUE(flow);
    // The step that is off takes no number, so "{Tab} x" is step 2. An afterMs of 0 stays 0, since
    // -1 means none was given. A position without dpi gets 96, as the start of the drag shows. In
    // the text, CR LF becomes one \n escape, and a tab and a backslash are escaped as well, so no
    // value can break a line or a field.
    EXPECT_EQ(flow_lines(*flow),
              "@auto\tf2\t^\\\\\tNa\\\\me\ta\\\\b.exe\tC\tregex\tx\\\\d\t0\t0\t1\t2\n"
              "@autostate\tf2\t1\tEins\n"
              "@autostep\tf2\t1\t1\tclick\tr\t1\tur\t-5\t7\t120\t0\n"
              "@autostep\tf2\t1\t2\tkeys\t{Tab} x\t-1\n"
              "@autostep\tf2\t1\t3\twait\t250\t10\n"
              "@autostep\tf2\t1\t4\ttext\tZeile 1\\nZeile\\t2 \\\\\t-1\n"
              "@autostate\tf2\t2\tZustand 2\n"
              "@autostep\tf2\t2\t1\twheel\tdown\t3\t-\t0\t0\t0\t-1\n"
              "@autostep\tf2\t2\t2\tdrag\tm\tol\t0\t0\t96\tul\t10\t-10\t48\t-1\n"
              "@autostep\tf2\t2\t3\tlaunch\tC:\\\\p\\\\a.exe\t-x \\\\1\ta.exe\tT\tstarts\t-1\n");
}

struct ApprovalCase {
    std::string what;
    Json approvals;
    bool written;
};

void PrintTo(const ApprovalCase& c, std::ostream* os) { *os << c.what; }

class Approval : public ::testing::TestWithParam<ApprovalCase> {};

// Has to stay the exact text sig_of gives for `simple`, as the first test spells it out; otherwise
// the "exact" case fails.
const std::string simple_sig = R"(["^F1",[0,"","","any",""],1,500,[[[["click","l",0,null],null]]]])";

TEST_P(Approval, OnlyTheExactSignatureApproves) {
    std::string lines = flows_to_tsv(simple, GetParam().approvals);
    EXPECT_EQ(!lines.empty(), GetParam().written);
    if (GetParam().written) {
        EXPECT_TRUE(lines.starts_with("@auto\tf1\t"));
    }
}

// The approval is compared as text, not as JSON: one added blank voids it, and so does the same
// signature stored as a parsed list. It must also sit under the flow's own id in an object; a list
// or null approves nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Approval,
    ::testing::Values(ApprovalCase{"exact", {{"f1", simple_sig}}, true},
                      ApprovalCase{"space after a comma", {{"f1", R"(["^F1", [0,"","","any",""],1,500,[[[["click","l",0,null],null]]]])"}}, false},
                      ApprovalCase{"other id", {{"f2", simple_sig}}, false},
                      ApprovalCase{"not a text", {{"f1", Json::parse(simple_sig)}}, false},
                      ApprovalCase{"map is a list", Json::array({simple_sig}), false},
                      ApprovalCase{"no map", nullptr, false}));

TEST(FlowsToTsv, InvalidFlowGivesNothingEvenWhenApproved) {
    Json entry = simple;
    entry["pause"] = 2001;
    EXPECT_EQ(flows_to_tsv(entry, {{"f1", simple_sig}}), "");
}

struct ValidateCase {
    std::string what;
    Json entry;
    // Counted from 0, whereas the @test line counts from 1: state 0 gives "@test\t1".
    std::uint64_t state;
    std::string result; // the block's first line, or the error text
    bool ok;
};

void PrintTo(const ValidateCase& c, std::ostream* os) { *os << c.what; }

class ValidateFlow : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(ValidateFlow, BlockOrMessage) {
    auto block = validate_flow(GetParam().entry, GetParam().state);
    // The text is printed in either case, so an unexpected success or failure shows what came
    // back.
    ASSERT_EQ(block.has_value(), GetParam().ok) << (block ? *block : block.error());
    if (block) {
        // The + 1 keeps the line feed in the first line; what follows must be the flow's ordinary
        // lines, with every state and not just the tested one.
        EXPECT_EQ(block->substr(0, block->find('\n') + 1), GetParam().result);
        auto flow = read_automation_flow(GetParam().entry);
        EXPECT_EQ(block->substr(block->find('\n') + 1), flow_lines(*flow));
    } else {
        EXPECT_EQ(block.error(), GetParam().result);
    }
}

const Json two_states = Json::parse(R"({"id":"test","keys":"^t","states":[{"steps":[{"t":"click"}]},{"steps":[{"t":"wait","ms":1}]}]})");

// With two states, index 2 is the first one refused. UINT64_MAX would wrap to 0 if 1 were added
// before the range check. The flow is checked before the index, so an empty object with index 9
// reports the invalid flow and not the missing state.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateFlow,
    ::testing::Values(
        ValidateCase{"first state", two_states, 0, "@test\t1\n", true},
        ValidateCase{"second state", two_states, 1, "@test\t2\n", true},
        ValidateCase{"third of two", two_states, 2, "Dieser Zustand existiert nicht.", false},
        ValidateCase{"huge index", two_states, UINT64_MAX, "Dieser Zustand existiert nicht.", false},
        ValidateCase{"unapproved flow passes", simple, 0, "@test\t1\n", true},
        ValidateCase{"invalid flow", Json::parse(R"({"id":"x.y","keys":"^t","states":[{"steps":[{"t":"click"}]}]})"), 0,
                     "Der Ablauf ist ungültig und kann nicht getestet werden.", false},
        ValidateCase{"not an object", Json("flow"), 0, "Der Ablauf ist ungültig und kann nicht getestet werden.", false},
        ValidateCase{"invalid flow and bad index", Json::object(), 9,
                     "Der Ablauf ist ungültig und kann nicht getestet werden.", false}));

} // namespace
} // namespace velquor
