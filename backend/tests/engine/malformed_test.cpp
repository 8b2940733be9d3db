/*
 * Feeds damaged or extreme documents to build_engine_tsv and expects the default global lines
 * followed by whatever can still be written. Each case holds JSON text in which the word DEEP is
 * replaced by a huge nested list just before parsing. Three tables share one test: wrong kinds,
 * huge numbers and deep nesting. The last test sends a deep document through save_data and checks
 * both files it writes.
 */
#include <gtest/gtest.h>

#include "commands/data_files.h"
#include "engine/engine_tsv.h"
#include "support/temp_env.h"
#include "util/json_text.h"

// Documents whose members have the wrong kind, are missing, hold huge numbers
// or are nested deeper than any recursive copy could survive: the writer must
// fall back to its defaults and never fail or crash.
namespace velquor {
namespace {

// The header and the global lines of a document without usable settings; each case's own lines
// come after them. The literal is split before "che" because a hex escape takes in every hex digit
// that follows: "\xA4che" would read the c as part of the number. Before "ndern" no split is
// needed, as n is not a hex digit.
const std::string globals =
    "# Velquor engine.tsv v1 \xE2\x80\x93 wird von der Oberfl\xC3\xA4" "che erzeugt, nicht von Hand \xC3\xA4ndern\n"
    "@theme\tsystem\n@seclock\tremember\t0\n@browser\tauto\n@insert\tpaste\n@reckeys\t\t\t\n";

// Deep enough that copying it recursively would exhaust the stack.
constexpr size_t depth = 1'000'000;

// Replaces every DEEP, also one inside a key or text, so the word must not be used for anything
// else in a case.
std::string with_deep_values(std::string text) {
    // Built once and kept, as it is two million characters long.
    static const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    // Searching from the start each time still ends, because the inserted brackets never contain
    // the word again.
    for (size_t at; (at = text.find("DEEP")) != std::string::npos;) text.replace(at, 4, deep);
    return text;
}

struct MalformedCase {
    std::string what;
    // Kept as text because GoogleTest copies parameters: a parsed deep value would be copied level
    // by level, and a short placeholder costs nothing.
    std::string document; // JSON; DEEP stands for a deeply nested list
    std::string after_globals;
};

// Prints the description only.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.what; }

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, FallsBackAndWritesTheRest) {
    auto document = parse_json_text(with_deep_values(GetParam().document));
    // The error is read only if the check fails; a document that did parse has none.
    ASSERT_TRUE(document) << document.error();
    // The parsed document is handed over as it is. A copy made here could itself exhaust the stack
    // on the deep cases, whatever the writer does.
    EXPECT_EQ(build_engine_tsv(*document), globals + GetParam().after_globals);
}

// What a shortcut with just keys and action gives. The 1000, 800 and 10 are the defaults for w, h
// and mins, which the huge numbers below fall back to.
const std::string add_hotkey_line = "@hotkey\t^a\tadd\t\t0\t1000\t800\t0\t10\t1\n";
const std::string menu_with_text = R"({"id":"m","items":[{"kind":"text","label":"L","text":"x"}]})";
// The item carries the line to run after its label. The @ctxkey line comes only with a menu: the
// cases below whose menus all drop out expect none.
const std::string menu_lines = "@ctxkey\t^RButton\n@ctxmenu\tm\t\n@ctxitem\tm\tL\t@text\tx\n";
const std::string flow_json = R"({"id":"f","keys":"^f","action":"macro","states":[{"steps":[{"t":"click"}]}]})";

// A container of the wrong kind counts as empty and leaves its neighbours alone: settings as a
// list do not stop the shortcut. Entries differ, though. A shortcut or menu that is no object is
// dropped, while an exclusion rule that is none is read as a rule without conditions, so [3,null]
// gives two @winx lines. An exclude that is an object instead of a list gives no such line.
INSTANTIATE_TEST_SUITE_P(
    WrongKinds, Malformed,
    ::testing::Values(
        MalformedCase{"document is a list", "[1,2]", ""},
        MalformedCase{"document is a text", R"("data")", ""},
        MalformedCase{"settings is a list", R"({"settings":[1],"snippets":[],"hotkeys":[{"keys":"^a","action":"add"}]})", add_hotkey_line},
        MalformedCase{"hotkeys is an object", R"({"snippets":[],"hotkeys":{"keys":"^a","action":"add"}})", ""},
        MalformedCase{"shortcuts of every other kind", R"({"snippets":[],"hotkeys":[null,1,"x",[],true,{}]})", ""},
        MalformedCase{"keys and action of the wrong kind", R"({"snippets":[],"hotkeys":[{"keys":5,"action":"add"},{"keys":"^a","action":["add"]}]})", ""},
        MalformedCase{"target, launch and exclude of the wrong kind",
                      R"({"snippets":[],"settings":{"launchOk":"all"},"hotkeys":[{"id":7,"keys":"^a","action":"wswitch","target":[1],"launch":"on","exclude":{"exe":"x"}}]})",
                      "@win\t^a\t\t\tany\t\t0\t\t\tnext\twindow\t\tnext\n"},
        MalformedCase{"exclusion rules that are no objects", R"({"snippets":[],"settings":{"winExclude":[3,null]}})",
                      "@winx\t*\t\t\tany\t\n@winx\t*\t\t\tany\t\n"},
        MalformedCase{"flow parts of the wrong kind",
                      R"({"snippets":[],"settings":{"autoOk":["x"]},"hotkeys":[{"id":"f","keys":"^f","action":"macro","states":{"steps":[]}},
                         {"id":"g","keys":"^g","action":"macro","states":[{"steps":{"t":"click"}}]},
                         {"id":"h","keys":"^h","action":"macro","states":[{"steps":[{"t":"click","pos":[1,2]}]}]}]})",
                      ""},
        MalformedCase{"menus of the wrong kind",
                      R"({"settings":{"ctxMenus":[1,null,{"id":["m"]},{"id":"m","items":{"kind":"text"}},{"id":"n","items":[5,{"kind":7},{"kind":"ref","src":"hotkey"}],"rules":"x"}]},"hotkeys":"none"})",
                      ""},
        MalformedCase{"referenced lists of the wrong kind",
                      R"({"settings":{"ctxMenus":[{"id":"m","items":[{"kind":"ref","src":"date","ref":"d"},{"kind":"ref","src":"snippet","ref":"s"}]}]},"dateStrings":{"d":1},"snippets":"s"})",
                      ""},
        MalformedCase{"referenced records that are no objects",
                      R"({"settings":{"ctxMenus":[{"id":"m","items":[{"kind":"ref","src":"hotkey"},{"kind":"ref","src":"snippet","ref":""},{"kind":"ref","src":"date"}]}]},
                         "hotkeys":[5],"snippets":["s"],"dateStrings":[null]})",
                      ""}));

// The first case shows two outcomes. 1e308, -1e308 and the largest unsigned integer give the same
// 1000, 800 and 10 as missing members, but the smallest signed 64-bit integer gives 300 for h and
// 0 for mins. In the last case, an afterMs of 1e300 counts as not given: the signature has null in
// its place, so the approval matches, and the step line ends in -1.
INSTANTIATE_TEST_SUITE_P(
    HugeNumbers, Malformed,
    ::testing::Values(
        MalformedCase{"sizes and minutes beyond every range",
                      R"({"snippets":[],"hotkeys":[{"keys":"^a","action":"gsearch","w":1e308,"h":-1e308,"mins":18446744073709551615},
                         {"keys":"^b","action":"gsearch","w":123456789012345678901234567890,"h":-9223372036854775808,"mins":-9223372036854775808}]})",
                      "@hotkey\t^a\tgsearch\t\t0\t1000\t800\t0\t10\t1\n@hotkey\t^b\tgsearch\t\t0\t1000\t300\t0\t0\t1\n"},
        MalformedCase{"flow numbers beyond every range",
                      R"({"snippets":[],"settings":{"autoOk":{"f":"x","g":"x","h":"x"}},"hotkeys":[
                         {"id":"f","keys":"^f","action":"macro","pause":1e308,"states":[{"steps":[{"t":"click"}]}]},
                         {"id":"g","keys":"^g","action":"macro","states":[{"steps":[{"t":"wait","ms":18446744073709551615}]}]},
                         {"id":"h","keys":"^h","action":"macro","states":[{"steps":[{"t":"click","pos":{"anchor":"ol","x":-9223372036854775808,"y":0}}]}]}]})",
                      ""},
        MalformedCase{"huge after-step wait is only dropped",
                      R"({"snippets":[],"settings":{"autoOk":{"f":"[\"^f\",[0,\"\",\"\",\"any\",\"\"],1,500,[[[[\"click\",\"l\",0,null],null]]]]"}},
                         "hotkeys":[{"id":"f","keys":"^f","action":"macro","states":[{"steps":[{"t":"click","afterMs":1e300}]}]}]})",
                      "@auto\tf\t^f\t\t\t\tany\t\t1\t500\t0\t1\n@autostate\tf\t1\tZustand 1\n@autostep\tf\t1\t1\tclick\tl\t0\t-\t0\t0\t0\t-1\n"}));

// A deep list is a list with one element, itself a list. As an exclude it thus gives exactly one
// @winx line, its single rule being no object; as states, steps or a position it makes the flow
// invalid. Deep members that nothing reads, such as junk, must not disturb the record: the
// referenced snippet, shortcut and date string are each written twice, once on their own and once
// inside a @ctxitem line. The @winx line belongs to the shortcut alone and is not repeated in the
// menu.
INSTANTIATE_TEST_SUITE_P(
    DeepNesting, Malformed,
    ::testing::Values(
        MalformedCase{"shortcut parameters", R"({"snippets":[],"hotkeys":[{"keys":"^a","action":"add","params":DEEP}]})",
                      "@hotkey\t^a\tadd\t>\t0\t1000\t800\t0\t10\t1\n"},
        MalformedCase{"window target and exclusions",
                      R"({"snippets":[],"hotkeys":[{"keys":"^a","action":"wswitch","target":DEEP,"launch":DEEP,"exclude":DEEP}]})",
                      "@win\t^a\t\t\tany\t\t0\t\t\tnext\twindow\t\tnext\n@winx\t^a\t\t\tany\t\n"},
        MalformedCase{"flow states, steps and positions",
                      R"({"snippets":[],"settings":{"autoOk":DEEP},"hotkeys":[{"id":"f","keys":"^f","action":"macro","states":DEEP},
                         {"id":"g","keys":"^g","action":"macro","states":[{"steps":DEEP}]},
                         {"id":"h","keys":"^h","action":"macro","states":[{"steps":[{"t":"click","pos":DEEP}]}]}]})",
                      ""},
        MalformedCase{"menus, items and rules",
                      R"({"settings":{"ctxMenus":[DEEP,{"id":"m","rules":[DEEP],"items":[DEEP,{"kind":"text","label":"L","text":"x"}]}]}})",
                      menu_lines},
        MalformedCase{"approvals copied for rendering",
                      R"({"settings":{"pcId":DEEP,"autoOk":{"x":DEEP},"launchOk":{"w":DEEP},"ctxMenus":[{"id":"m","items":[{"kind":"ref","src":"hotkey","ref":"w","label":"W"}]}]},
                         "hotkeys":[{"id":"w","keys":"^w","action":"wswitch","launch":{"on":true}}]})",
                      "@ctxkey\t^RButton\n@ctxmenu\tm\t\n@ctxitem\tm\tW\t@win\t^w\t\t\tany\t\t0\t\t\tnext\twindow\t\tnext\n"},
        MalformedCase{"referenced records with deep members",
                      R"({"settings":{"ctxMenus":[{"id":"m","items":[{"kind":"ref","src":"snippet","ref":"s","label":"S"},
                         {"kind":"ref","src":"hotkey","ref":"h","label":"H"},{"kind":"ref","src":"date","ref":"d","label":"D"}]}]},
                         "snippets":[{"id":"s","trigger":"t","text":"x","junk":DEEP,"windows":DEEP,"winMode":"own"}],
                         "dateStrings":[{"id":"d","trigger":"dd","format":"f","junk":{"a":DEEP}}],
                         "hotkeys":[{"id":"h","keys":"^h","action":"wtop","exclude":[DEEP],"params":DEEP}]})",
                      "t\tconfirm\tx\n@datestr\tdd\tconfirm\tf\t0\n@wtop\t^h\t1\t1FF3CD\n@winx\t^h\t\t\tany\t\n"
                      "@ctxkey\t^RButton\n@ctxmenu\tm\t\n@ctxitem\tm\tS\tt\tconfirm\tx\n@ctxitem\tm\tH\t@wtop\t^h\t1\t1FF3CD\n"
                      "@ctxitem\tm\tD\t@datestr\tdd\tconfirm\tf\t0\n"}));

// The same through the store: the document is saved and engine.tsv written.
TEST(MalformedSave, DeepDocumentIsSavedWhole) {
    // Comes first, so that the save goes to this user's data folder, where both files are read
    // back.
    testing::IsolatedUser user;
    // `params` is read for the shortcut's line and `junk` is not, so the save has to cope with
    // depth in used and unused members alike.
    std::string text = with_deep_values(
        R"({"schemaVersion":1,"snippets":[],"settings":{"ctxMenus":[{"id":"m","items":[{"kind":"ref","src":"hotkey","ref":"h","label":"H"}]}]},
            "hotkeys":[{"id":"h","keys":"^a","action":"add","params":DEEP,"junk":DEEP}]})");
    ASSERT_TRUE(save_data(text));
    // The stored document equals the input to the byte: the save neither reformats it nor drops
    // unknown members.
    EXPECT_EQ(testing::read_file(user.data_folder() / "data.json"), text);
    // The shortcut appears twice, as its own line and after the label H in the menu, where it is
    // rendered from the same deep record.
    EXPECT_EQ(testing::read_file(user.data_folder() / "engine.tsv"),
              globals + "@hotkey\t^a\tadd\t>\t0\t1000\t800\t0\t10\t1\n@ctxkey\t^RButton\n@ctxmenu\tm\t\n"
                         "@ctxitem\tm\tH\t@hotkey\t^a\tadd\t>\t0\t1000\t800\t0\t10\t1\n");
}

} // namespace
} // namespace velquor
