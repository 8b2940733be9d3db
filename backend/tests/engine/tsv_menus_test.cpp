/*
 * Checks the second part of the engine file, the context menu lines, along with the reading of the
 * menu trigger and the index that looks up flows in written text. Menus builds the settings part
 * first and hands it to engine_tsv_menus, because an approved flow which that part lacks must be
 * written in front of the menus. The index test holds FlowKeyIndex against a plain string search
 * on growing text.
 */
#include <gtest/gtest.h>

#include "engine/engine_tsv.h"
#include "engine/flow_key_index.h"
#include "engine/tsv_menus.h"
#include "util/json_text.h"

namespace velquor {
namespace {

struct TriggerCase {
    const char* value; // JSON
    const char* written;
};

void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.value; }

class Trigger : public ::testing::TestWithParam<TriggerCase> {};

// The modifiers ^, + and ! may come in any order, which is kept, but each at most once. MButton
// may stand alone, while a plain RButton becomes ^RButton. The same fallback replaces whatever
// does not fit, such as ^^RButton, a trailing blank, lower case or a number.
TEST_P(Trigger, DistinctModifiersBeforeAMouseButton) {
    EXPECT_EQ(context_trigger(Json::parse(GetParam().value)), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Trigger,
    ::testing::Values(TriggerCase{R"("MButton")", "MButton"}, TriggerCase{R"("^MButton")", "^MButton"},
                      TriggerCase{R"("^+RButton")", "^+RButton"}, TriggerCase{R"("+!^RButton")", "+!^RButton"},
                      TriggerCase{R"("!+^MButton")", "!+^MButton"}, TriggerCase{R"("RButton")", "^RButton"},
                      TriggerCase{R"("^^RButton")", "^RButton"}, TriggerCase{R"("^rbutton")", "^RButton"},
                      TriggerCase{R"("#RButton")", "^RButton"}, TriggerCase{R"("^RButton ")", "^RButton"},
                      TriggerCase{R"("^LButton")", "^RButton"}, TriggerCase{R"("")", "^RButton"},
                      TriggerCase{"5", "^RButton"}, TriggerCase{"null", "^RButton"}));

struct MenuCase {
    std::string what;
    const char* document;
    // Text after the settings part; empty means that not even the @ctxkey line is written.
    std::string menu_part;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.what; }

class Menus : public ::testing::TestWithParam<MenuCase> {};

TEST_P(Menus, SecondPart) {
    Json document = Json::parse(GetParam().document);
    std::string settings_part = engine_tsv_settings(document);
    EXPECT_EQ(engine_tsv_menus(document, settings_part), GetParam().menu_part);
    // Also proves that the full file is the two parts joined with nothing between them, so the
    // direct call above matches the real output.
    EXPECT_EQ(build_engine_tsv(document), settings_part + GetParam().menu_part);
}

const std::string signature = R"(["^F1",[0,"","","any",""],1,500,[[[["click","l",0,null],null]]]])";
// Expected lines of flow m1 with one state and one click step. States and steps are numbered from
// 1, and the unnamed state gets the name Zustand 1.
const std::string flow_lines = "@auto\tm1\t^F1\t\t\t\tany\t\t1\t500\t0\t1\n@autostate\tm1\t1\tZustand 1\n"
                               "@autostep\tm1\t1\t1\tclick\tl\t0\t-\t0\t0\t0\t-1\n";

// In the case of ids matching across fields, the settings part holds @auto, tab, X, line break,
// ok, tab from two snippet lines and @auto, tab, Y, tab, any, tab from an exclusion. Neither is a
// flow, so no item may appear. In the last case the shortcut's exclusion stays out of its item,
// and the snippet @winxy, whose line starts like an @winx line, gets no item, while the one with
// the trigger @wtop does.
INSTANTIATE_TEST_SUITE_P(
    Cases, Menus,
    ::testing::Values(
        MenuCase{"no menus", R"({"snippets":[]})", ""},
        MenuCase{"menus not a list", R"({"settings":{"ctxMenus":{"id":"a"}}})", ""},
        MenuCase{"empty list", R"({"settings":{"ctxMenus":[]}})", ""},
        MenuCase{"only disabled menus", R"({"settings":{"ctxMenus":[{"id":"a","enabled":false,"items":[{"kind":"text","text":"x"}]}]}})", ""},
        MenuCase{"only separators", R"({"settings":{"ctxMenus":[{"id":"a","items":[{"kind":"sep"}]}]}})", ""},
        MenuCase{"enabled as text stays on", R"({"settings":{"ctxTrigger":"RButton","ctxMenus":[{"id":"a","enabled":"no","items":[{"kind":"text","label":"L","text":"x","needsText":true}]}]}})",
                 "@ctxkey\t^RButton\n@ctxmenu\ta\t\n@ctxitem\ta\tL\t@text\tx\n"},
        MenuCase{"menu id with a backslash is escaped only in rules",
                 R"({"settings":{"ctxMenus":[{"id":"a\\b","name":"N","rules":[{"cls":"C"}],"items":[{"kind":"text","text":"x"}]}]}})",
                 "@ctxkey\t^RButton\n@ctxmenu\ta\\b\tN\n@ctxrule\ta\\\\b\t\tC\tany\t\n@ctxitem\ta\\b\t\t@text\tx\n"},
        MenuCase{"flow not in the settings section because it ended early",
                 R"({"settings":{"autoOk":{"m1":"[\"^F1\",[0,\"\",\"\",\"any\",\"\"],1,500,[[[[\"click\",\"l\",0,null],null]]]]"},
                     "ctxMenus":[{"id":"a","items":[{"kind":"ref","src":"hotkey","ref":"m1","label":"F"}]}]},
                     "hotkeys":[{"id":"m1","keys":"^F1","action":"macro","states":[{"steps":[{"t":"click"}]}]}]})",
                 "@ctxkey\t^RButton\n" + flow_lines + "@ctxmenu\ta\t\n@ctxitem\ta\tF\t@autoref\tm1\n"},
        MenuCase{"unapproved flow of a menu without other entries leaves nothing",
                 R"({"settings":{"ctxMenus":[{"id":"a","items":[{"kind":"ref","src":"hotkey","ref":"m1","label":"F"}]}]},
                     "snippets":[],"hotkeys":[{"id":"m1","keys":"^F1","action":"macro","states":[{"steps":[{"t":"click"}]}]}]})",
                 ""},
        MenuCase{"entry of another pc found by id does not fall back to the seed",
                 R"({"settings":{"pcId":"a","ctxMenus":[{"id":"m","items":[{"kind":"ref","src":"date","ref":"d1","seedKey":"s","label":"D"}]}]},
                     "dateStrings":[{"id":"d1","seedKey":"s","trigger":"x","format":"y","pcId":"b"},{"id":"d2","seedKey":"s","trigger":"z","format":"y"}]})",
                 ""},
        MenuCase{"entry the settings section would refuse gives no menu entry",
                 R"({"settings":{"ctxMenus":[{"id":"m","items":[{"kind":"ref","src":"snippet","ref":"s","label":"S"},
                     {"kind":"ref","src":"hotkey","ref":"h","label":"H"},{"kind":"ref","src":"hotkey","ref":"c","label":"C"}]}]},
                     "snippets":[{"id":"s","trigger":"a b","text":"t"}],
                     "hotkeys":[{"id":"h","keys":"^w","action":"websearch","params":{"url":"ftp://x/{text}"}},{"id":"c","action":"clipboard"}]})",
                 ""},
        MenuCase{"flow ids that only match across fields or lines of other records",
                 R"({"settings":{"ctxMenus":[{"id":"m","items":[{"kind":"ref","src":"hotkey","ref":"X\nok","label":"F"},
                     {"kind":"ref","src":"hotkey","ref":"Y\tany","label":"G"}]}],"winExclude":[{"exe":"@auto","cls":"Y"}]},
                     "snippets":[{"trigger":"sg","mode":"@auto","text":"X"},{"trigger":"ok","text":"u"}],
                     "hotkeys":[{"id":"X\nok","keys":"^F1","action":"macro","states":[{"steps":[{"t":"click"}]}]},
                                {"id":"Y\tany","keys":"^F2","action":"macro","states":[{"steps":[{"t":"click"}]}]}]})",
                 ""},
        MenuCase{"only the main line of a window shortcut, and a snippet whose trigger looks like a tag",
                 R"({"settings":{"ctxMenus":[{"id":"m","items":[{"kind":"ref","src":"hotkey","ref":"t","label":"T"},
                     {"kind":"ref","src":"snippet","ref":"s","label":"S"},{"kind":"ref","src":"snippet","ref":"w","label":"W"}]}]},
                     "snippets":[{"id":"s","trigger":"@winxy","text":"t"},{"id":"w","trigger":"@wtop","text":"t"}],
                     "hotkeys":[{"id":"t","keys":"^t","action":"wtop","exclude":[{"exe":"a.exe"}]}]})",
                 "@ctxkey\t^RButton\n@ctxmenu\tm\t\n@ctxitem\tm\tT\t@wtop\t^t\t1\t1FF3CD\n@ctxitem\tm\tW\t@wtop\tconfirm\tt\n"}));

// The index must answer exactly like a plain search, however the text grows.
TEST(FlowKeyIndex, AnswersLikeAPlainSearchWhileTheTextGrows) {
    // Collects awkward spots: a tag in mid-line, a doubled @auto where the second is both an id
    // and the start of the next match, m3 ended by a line break instead of a tab, and a tag at the
    // very end with no id after it.
    const std::string full = "x@auto\tm1\tk\n@autostate\tm1\n@auto\t@auto\tm2\tq\n@auto\tm3\n@auto\ta\tb\tc\t@auto\t";
    // Mixes hits and misses: a and a\tb both match at the same place, while m3 and b never match.
    const std::vector<std::string> ids = {"m1", "m2", "m3", "@auto", "a", "a\tb", "b", "", "m", "auto", "@autostate"};
    // Every first length is tried, so the text is also cut inside a tag, inside an id and just
    // before the tab that completes a match. An early miss must not hide a match finished later,
    // such as m2.
    for (size_t split = 0; split <= full.size(); ++split) {
        // Steps of 7 keep the number of pairs down, and starting at split covers asking again
        // about unchanged text.
        for (size_t second = split; second <= full.size(); second += 7) {
            FlowKeyIndex index;
            // The lengths never shrink, so each text is a prefix of the next, and the new index
            // for each pair remembers nothing but these lengths.
            for (size_t end : {split, second, full.size()}) {
                std::string_view text(full.data(), end);
                for (const std::string& id : ids)
                    ASSERT_EQ(index.contains(text, id), text.find("@auto\t" + id + "\t") != std::string_view::npos)
                        << "id " << id << " at length " << end << " after " << split;
            }
        }
    }
}

} // namespace
} // namespace velquor
