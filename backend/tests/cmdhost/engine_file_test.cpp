#include <gtest/gtest.h>

#include "support/cmdhost_runner.h"
#include "support/temp_env.h"
#include "util/json_text.h"

namespace velquor {
namespace {

using testing::answer_for;

const std::filesystem::path fixtures_dir = std::filesystem::path(VELQUOR_FIXTURES) / "engine" / "fixtures";

std::string request(int id, const char* cmd, const Json& args) {
    return to_json_text(Json{{"id", id}, {"cmd", cmd}, {"args", args}}) + "\n";
}

// A document with every shortcut kind, flows and context menus, saved as the
// page saves it: engine.tsv must come out byte for byte, and a later load
// must rebuild the same file.
TEST(EngineFileThroughHost, SaveAndLoadWriteTheWholeFile) {
    testing::IsolatedUser user;
    std::string document = testing::read_file(fixtures_dir / "everything.json");
    std::string expected = testing::read_file(fixtures_dir / "everything.tsv");

    auto saved = testing::run_cmdhost({}, request(1, "save_data", {{"json", document}}));
    EXPECT_EQ(saved.exit_code, 0) << saved.stderr_text;
    EXPECT_EQ(answer_for(saved, 1), Json::parse(R"({"id":1,"ok":null})"));
    EXPECT_EQ(testing::read_file(user.data_folder() / "data.json"), document);
    EXPECT_EQ(testing::read_file(user.data_folder() / "engine.tsv"), expected);

    std::filesystem::remove(user.data_folder() / "engine.tsv");
    auto loaded = testing::run_cmdhost({}, request(2, "load_data", Json::object()));
    EXPECT_EQ(answer_for(loaded, 2)["ok"], document);
    EXPECT_EQ(testing::read_file(user.data_folder() / "engine.tsv"), expected);
}

// A save whose shortcuts, flows and menus are all malformed still succeeds
// and writes the global lines; data.json keeps the document as sent.
TEST(EngineFileThroughHost, MalformedMembersDoNotFailTheSave) {
    testing::IsolatedUser user;
    std::string document =
        R"({"schemaVersion":1,"settings":{"autoOk":7,"launchOk":[],"ctxMenus":{"a":1},"winExclude":"x","ctxTrigger":[]},)"
        R"("snippets":[],"hotkeys":[{"keys":"^a","action":"macro","states":[[[[[]]]]],"pause":1e308},{"keys":["^b"]},7,)"
        R"({"keys":"^c","action":"wswitch","target":"t","launch":{"on":true},"w":18446744073709551615}]})";
    auto run = testing::run_cmdhost({}, request(1, "save_data", {{"json", document}}));
    EXPECT_EQ(answer_for(run, 1), Json::parse(R"({"id":1,"ok":null})"));
    EXPECT_EQ(testing::read_file(user.data_folder() / "data.json"), document);
    std::string tsv = testing::read_file(user.data_folder() / "engine.tsv");
    EXPECT_TRUE(tsv.ends_with("@reckeys\t\t\t\n@win\t^c\t\t\tany\t\t0\t\t\tnext\twindow\t\tnext\n")) << tsv;
}

} // namespace
} // namespace velquor
