/*
 * Fills a table of requests with nested JSON values, sends them all to one host process and
 * compares each answer with the error the table expects. A case's index serves as its request id.
 * Two ordinary requests follow the deep ones in the same input, so their answers show that the
 * process is still working.
 */
#include <gtest/gtest.h>

#include "support/cmdhost_runner.h"
#include "support/temp_env.h"
#include "util/json_depth.h"

// Requests nested far deeper than any page makes: every one is answered, the
// argument refused with the error that names the depth, and the host lives on.
namespace velquor {
namespace {

using testing::answer_for;

// `levels` arrays or objects around a number, alternating so both kinds count.
std::string nested(size_t levels) {
    std::string text;
    // An object level takes six characters, its opening, key and brace, and an array level two, so
    // this leaves room for a deep value without regrowth.
    text.reserve(levels * 6);
    // Even levels open an object and odd ones an array: nested(3) gives {"a":[{"a":1}]}.
    for (size_t i = 0; i < levels; ++i) text += i % 2 ? "[" : R"({"a":)";
    text += "1";
    // Closes from the innermost level outwards; the index is compared before it is decremented, so
    // the body sees levels - 1 down to 0.
    for (size_t i = levels; i-- > 0;) text += i % 2 ? "]" : "}";
    return text;
}

// Takes the bound from json_read_depth, so the expected texts follow a change of it.
std::string too_deep(const std::string& key, const std::string& command) {
    return "invalid args `" + key + "` for command `" + command + "`: nested deeper than " +
           std::to_string(json_read_depth) + " levels";
}

struct DeepCase {
    std::string what;
    std::string args; // DEEP stands for the deep value
    size_t levels;
    std::string command;
    std::string error; // empty: the arguments pass and the command answers as for a shallow value
};

TEST(DeepRequests, AreRefusedWithTheirDepthAndNeverCrashTheHost) {
    testing::IsolatedUser user;
    const size_t far = 60000;
    const std::vector<DeepCase> cases{
        {"a flow to test", R"({"entry":DEEP,"state":0})", far, "auto_test", too_deep("entry", "auto_test")},
        {"a flow to debug", R"({"entry":DEEP,"state":0})", far, "debug_start", too_deep("entry", "debug_start")},
        {"a sync body", R"({"body":DEEP})", far, "sync_request", too_deep("body", "sync_request")},
        {"one level beyond", R"({"body":DEEP})", json_read_depth + 1, "sync_request", too_deep("body", "sync_request")},
        {"a text argument", R"({"mode":DEEP})", far, "request_pick", too_deep("mode", "request_pick")},
        {"a record argument", R"({"enc":DEEP})", far, "crypto_decrypt", too_deep("enc", "crypto_decrypt")},
        {"the first failing argument is named", R"({"entry":DEEP,"state":-1})", far, "auto_test",
         too_deep("entry", "auto_test")},
        {"a missing argument still comes first", R"({"state":DEEP})", far, "auto_test",
         "invalid args `entry` for command `auto_test`: command auto_test missing required key entry"},
        {"a member the command does not name is ignored", R"({"x":DEEP,"entry":{},"state":0})", far, "auto_test", ""},
        {"a value at the bound passes", R"({"entry":DEEP,"state":0})", json_read_depth, "auto_test", ""},
    };
    std::string input;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string args = cases[i].args;
        // Each args text must contain DEEP, as replace throws when find returns npos.
        args.replace(args.find("DEEP"), 4, nested(cases[i].levels));
        input += R"({"id":)" + std::to_string(i) + R"(,"cmd":")" + cases[i].command + R"(","args":)" + args + "}\n";
    }
    // Deep elsewhere than in an argument: the request itself is refused.
    input += R"({"id":100,"cmd":"load_data","extra":)" + nested(far) + "}\n";
    input += R"({"id":101,"cmd":"load_data"})" "\n";
    // The shallow counterpart of the two auto_test cases with an empty error.
    input += R"({"id":102,"cmd":"auto_test","args":{"entry":{},"state":0}})" "\n";
    auto run = testing::run_cmdhost({}, input);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    for (size_t i = 0; i < cases.size(); ++i) {
        Json answer = answer_for(run, static_cast<int>(i));
        if (cases[i].error.empty()) EXPECT_EQ(answer["err"], answer_for(run, 102)["err"]) << cases[i].what;
        else EXPECT_EQ(answer["err"], cases[i].error) << cases[i].what;
    }
    ASSERT_FALSE(run.lines.empty());
    // This refusal carries a null id, so it is searched for among all lines. Its bound is two
    // higher than an argument's because the request object and its args object surround the
    // argument.
    bool refused = false;
    for (const Json& line : run.lines)
        refused |= line["id"].is_null() && line["err"] == "invalid request: nested deeper than " +
                                                              std::to_string(json_read_depth + 2) + " levels";
    EXPECT_TRUE(refused);
    EXPECT_EQ(answer_for(run, 101)["ok"], "");
    ASSERT_TRUE(answer_for(run, 102)["err"].is_string());
    // Request 102 must fail in the command itself; an argument error here would make the
    // comparison with the passing cases worthless.
    EXPECT_FALSE(answer_for(run, 102)["err"].get<std::string>().starts_with("invalid args"));
}

} // namespace
} // namespace velquor
