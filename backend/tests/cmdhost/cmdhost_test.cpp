/*
 * Sends whole scripts of request lines to the command host and checks the answers by id together
 * with the files left in the data folder. The requests of one run share that folder, so a load
 * returns what an earlier save stored. Each test has its own isolated user and starts without a
 * data.json unless it writes one.
 */
#include <gtest/gtest.h>

#include "support/cmdhost_runner.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

using testing::answer_for;

TEST(Cmdhost, LoadsAndSavesOverItsLineProtocol) {
    testing::IsolatedUser user;
    auto run = testing::run_cmdhost({}, R"({"id":1,"cmd":"load_data","args":{}}
{"id":2,"cmd":"save_data","args":{"json":"{\"schemaVersion\":1,\"settings\":{\"theme\":\"dark\"}}"}}
{"id":3,"cmd":"load_data"}
{"id":4,"cmd":"save_data","args":{"json":"{\"schemaVersion\":2}"}}
{"id":5,"cmd":"save_data","args":{"json":"{\"schemaVersion\":1"}}
{"id":6,"cmd":"Load_data","args":{}}
{"id":7,"cmd":"save_data","args":{"json":5}}
)");
    EXPECT_EQ(run.exit_code, 0);
    // Nothing is stored yet, and that is no error: the load answers with an empty text.
    EXPECT_EQ(answer_for(run, 1), Json::parse(R"({"id":1,"ok":""})"));
    EXPECT_EQ(answer_for(run, 2), Json::parse(R"({"id":2,"ok":null})"));
    EXPECT_EQ(answer_for(run, 3)["ok"], R"({"schemaVersion":1,"settings":{"theme":"dark"}})");
    EXPECT_EQ(answer_for(run, 4)["err"], "Unbekannte Schema-Version, es wurde nichts gespeichert.");
    EXPECT_TRUE(answer_for(run, 5)["err"].get<std::string>().starts_with("Ungültige Daten: "));
    EXPECT_EQ(answer_for(run, 6)["err"], "Command Load_data not found");
    EXPECT_EQ(answer_for(run, 7)["err"],
              "invalid args `json` for command `save_data`: invalid type: integer `5`, expected a string");
    // Requests 4 and 5 failed after the good save, so the file must still hold the document of
    // request 2.
    EXPECT_EQ(testing::read_file(user.data_folder() / "data.json"), R"({"schemaVersion":1,"settings":{"theme":"dark"}})");
    EXPECT_NE(testing::read_file(user.data_folder() / "engine.tsv").find("\n@theme\tdark\n"), std::string::npos);
}

TEST(Cmdhost, BadRequestLinesAreAnsweredAndDoNotStopIt) {
    testing::IsolatedUser user;
    auto run = testing::run_cmdhost({}, "not json\n[1]\n{\"id\":9,\"cmd\":3}\n\n{\"id\":10,\"cmd\":\"load_data\"}\n");
    EXPECT_EQ(run.exit_code, 0);
    // Five lines go in and four answers come out, since the blank line gets none.
    ASSERT_EQ(run.lines.size(), 4u);
    EXPECT_TRUE(run.lines[0]["id"].is_null());
    EXPECT_TRUE(run.lines[0]["err"].get<std::string>().starts_with("invalid request: "));
    EXPECT_EQ(answer_for(run, 9)["err"], "invalid request: cmd must be a string");
    EXPECT_EQ(answer_for(run, 10)["ok"], "");
}

TEST(Cmdhost, DamagedDataJsonIsNeverOverwrittenByALoad) {
    testing::IsolatedUser user;
    testing::write_file(user.data_folder() / "data.json", "{\"schemaVersion\":1,");
    auto run = testing::run_cmdhost({}, "{\"id\":1,\"cmd\":\"load_data\"}\n");
    EXPECT_TRUE(answer_for(run, 1)["err"].get<std::string>().starts_with("data.json ist beschädigt: "));
    EXPECT_EQ(testing::read_file(user.data_folder() / "data.json"), "{\"schemaVersion\":1,");
    // Loading a sound document rebuilds engine.tsv; a damaged one must not produce it.
    EXPECT_FALSE(std::filesystem::exists(user.data_folder() / "engine.tsv"));
}

} // namespace
} // namespace velquor
