/*
 * Drives the command layer as a caller would: a name and JSON arguments go in, and one Answer, a
 * value or an error text, comes back through a callback. Named commands go through
 * command_handler. Hand-made ones go straight to run_command, so a test can decide when they block
 * or throw. Argument decoding is checked apart from both through ArgReader, and the pool's
 * shutdown through TaskPool and CommandRuntime. Callbacks may run on another thread, so the tests
 * wait on a promise before they look at a result.
 */
#include <gtest/gtest.h>

#include <future>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "support/recording_context.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

// Runs one call and waits for its single answer.
Answer call(const std::string& name, const Json& args) {
    // One runtime serves all calls through this helper, so its threads are not started and joined
    // again for each call.
    static CommandRuntime runtime;
    testing::RecordingContext context;
    std::promise<Answer> answer;
    int answers = 0;
    bool handled = command_handler(runtime, Call{name, args, context, [&](Answer result) {
                                                     ++answers;
                                                     answer.set_value(std::move(result));
                                                 }});
    // An unknown name never reaches the callback. Waiting on the future here would block forever,
    // so this return has to come before get().
    if (!handled) return std::unexpected(command_not_found_text(name));
    Answer result = answer.get_future().get();
    // The callback counts before it calls set_value, and get() returns only after that, so the
    // plain int can be read here without a lock.
    EXPECT_EQ(answers, 1);
    return result;
}

class NotFound : public ::testing::TestWithParam<std::string> {};

TEST_P(NotFound, OnlyExactNamesAreCommands) {
    testing::RecordingContext context;
    CommandRuntime runtime;
    bool answered = false;
    EXPECT_FALSE(command_handler(runtime, Call{GetParam(), Json::object(), context, [&](Answer) { answered = true; }}));
    // A false return leaves the answering to the caller. If the handler answered as well, the
    // caller would answer the same call twice.
    EXPECT_FALSE(answered);
    EXPECT_EQ(command_not_found_text(GetParam()), "Command " + GetParam() + " not found");
}

// Near misses of real names: other case, a blank before or after, a mere prefix, a trailing
// newline. A lookup that trims, folds case or matches prefixes fails here.
INSTANTIATE_TEST_SUITE_P(Names, NotFound, ::testing::Values("Load_data", "load_data ", " load_data", "load",
                                                            "save_data\n", "", "LOAD_DATA"));

TEST(Dispatcher, SaveDataArgumentErrors) {
    testing::IsolatedUser user;
    EXPECT_EQ(call("save_data", Json::object()).error(),
              "invalid args `json` for command `save_data`: command save_data missing required key json");
    // The nested braces build an object, but the command wants the document as JSON text, so an
    // already parsed object is refused by its type.
    EXPECT_EQ(call("save_data", {{"json", {{"schemaVersion", 1}}}}).error(),
              "invalid args `json` for command `save_data`: invalid type: map, expected a string");
    // For a required string, null is a wrong type and not a missing key. An optional text accepts
    // it, as the table of argument kinds shows.
    EXPECT_EQ(call("save_data", {{"json", nullptr}}).error(),
              "invalid args `json` for command `save_data`: invalid type: null, expected a string");
    // The arguments are decoded before the command touches the disk, so none of the three failures
    // may leave a file.
    EXPECT_FALSE(std::filesystem::exists(user.data_folder() / "data.json"));
}

TEST(Dispatcher, LoadAndSaveAnswerAsJson) {
    testing::IsolatedUser user;
    // An argument the command does not know is ignored.
    EXPECT_EQ(*call("load_data", {{"ignored", 1}}), Json(""));
    EXPECT_EQ(*call("save_data", {{"json", R"({"schemaVersion":1})"}}), Json(nullptr));
    // The saved text comes back as one JSON string, not as a parsed object.
    EXPECT_EQ(*call("load_data", Json::object()), Json(R"({"schemaVersion":1})"));
    // A lone brace is a valid string argument and fails later, when its content is checked.
    // Searching backwards from position 0 makes this a prefix test, which leaves the parser's own
    // wording open.
    EXPECT_EQ(call("save_data", {{"json", "{"}}).error().rfind("Ungültige Daten: ", 0), 0u);
}

// The argument kinds, decoded through a reader as the handlers use it.
struct KindCase {
    // Kept as JSON text because the spelling of a number matters: 1e2 and 100 parse to different
    // kinds.
    const char* args;
    const char* kind;
    const char* error; // "" when accepted
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kind << " " << c.args; }

class ArgumentKinds : public ::testing::TestWithParam<KindCase> {};

// The readers return different value types. Reducing each result to its error text lets one table
// cover them all.
std::string decode(const ArgReader& reader, std::string_view kind) {
    auto error_of = [](const auto& result) { return result ? std::string() : result.error(); };
    if (kind == "text") return error_of(reader.text("a"));
    if (kind == "bool") return error_of(reader.boolean("a"));
    if (kind == "integer") return error_of(reader.integer("a"));
    if (kind == "value") return error_of(reader.value("a"));
    // Any other kind ends here, so a misspelt kind in the table would be tested as an optional
    // text.
    return error_of(reader.optional_text("a"));
}

TEST_P(ArgumentKinds, AcceptOrExplain) {
    Json args = Json::parse(GetParam().args);
    EXPECT_EQ(decode(ArgReader(args, "cmd"), GetParam().kind), GetParam().error) << GetParam().args;
}

// Both macros must stay string literals: BAD joins its reason by literal concatenation, and
// KindCase keeps bare pointers.
#define MISSING "invalid args `a` for command `cmd`: command cmd missing required key a"
#define BAD(reason) "invalid args `a` for command `cmd`: " reason

// An integer may reach 18446744073709551615, the largest u64. -1 has the right type but a wrong
// value, while 1e2 parses as floating point 100.0 and is refused although it is whole. A plain
// value accepts null but not a missing key, an optional text accepts both. Arguments that are an
// array count as lacking the key.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentKinds,
    ::testing::Values(
        KindCase{R"({"a":""})", "text", ""}, KindCase{R"({})", "text", MISSING},
        KindCase{R"({"a":null})", "text", BAD("invalid type: null, expected a string")},
        KindCase{R"({"a":1})", "text", BAD("invalid type: integer `1`, expected a string")},
        KindCase{R"({"a":true})", "bool", ""}, KindCase{R"({})", "bool", MISSING},
        KindCase{R"({"a":"true"})", "bool", BAD("invalid type: string \"true\", expected a boolean")},
        KindCase{R"({"a":0})", "integer", ""}, KindCase{R"({"a":18446744073709551615})", "integer", ""},
        KindCase{R"({})", "integer", MISSING},
        KindCase{R"({"a":-1})", "integer", BAD("invalid value: integer `-1`, expected u64")},
        KindCase{R"({"a":1.5})", "integer", BAD("invalid type: floating point `1.5`, expected u64")},
        KindCase{R"({"a":1e2})", "integer", BAD("invalid type: floating point `100.0`, expected u64")},
        KindCase{R"({"a":"1"})", "integer", BAD("invalid type: string \"1\", expected u64")},
        KindCase{R"({"a":null})", "value", ""}, KindCase{R"({"a":[1]})", "value", ""},
        KindCase{R"({})", "value", MISSING}, KindCase{R"({})", "optional", ""},
        KindCase{R"({"a":null})", "optional", ""}, KindCase{R"({"a":"x"})", "optional", ""},
        KindCase{R"({"a":5})", "optional", BAD("invalid type: integer `5`, expected a string")},
        KindCase{R"([1,2])", "text", MISSING}));

TEST(Dispatcher, EveryNameInTheTableIsUnique) {
    std::set<std::string_view> names;
    for (const Command& command : command_table()) EXPECT_TRUE(names.insert(command.name).second) << command.name;
}

// A task decodes inside the task and answers after the call returned; an
// argument error is still that call's answer.
TEST(Dispatcher, TaskCommandAnswersAfterTheCallReturned) {
    std::promise<void> release;
    // Shared, because both jobs wait on the same gate and a plain future can be waited out by one
    // owner only.
    std::shared_future<void> released = release.get_future().share();
    Command slow{"slow", Runs::task_pool, [released](const ArgReader& args, AppContext&) -> Answer {
                     released.wait();
                     auto n = args.integer("n");
                     if (!n) return std::unexpected(n.error());
                     return Json(*n + 1);
                 }};
    CommandRuntime runtime;
    testing::RecordingContext context;
    std::promise<Answer> good, bad;
    // If the command ran inside the call, it would block here for good, since the gate opens only
    // further down.
    run_command(runtime, slow, Call{"slow", {{"n", 41}}, context, [&](Answer a) { good.set_value(a); }});
    run_command(runtime, slow, Call{"slow", {{"n", -1}}, context, [&](Answer a) { bad.set_value(a); }});
    auto good_answer = good.get_future();
    // The timeout shows that no answer is sent while the job still waits at the gate.
    EXPECT_EQ(good_answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(*good_answer.get(), Json(42));
    EXPECT_EQ(bad.get_future().get().error(), "invalid args `n` for command `slow`: invalid value: integer `-1`, expected u64");
}

TEST(Dispatcher, AnExceptionInACommandBecomesItsErrorText) {
    // An exception that left a worker thread would end the whole process, so the runner has to
    // catch it and turn it into the answer.
    Command broken{"broken", Runs::task_worker, [](const ArgReader&, AppContext&) -> Answer {
                       throw std::runtime_error("boom");
                   }};
    CommandRuntime runtime;
    testing::RecordingContext context;
    std::promise<Answer> answer;
    run_command(runtime, broken, Call{"broken", Json::object(), context, [&](Answer a) { answer.set_value(a); }});
    EXPECT_EQ(answer.get_future().get().error(), "Befehl broken ist abgebrochen: boom");
}

TEST(TaskPool, RunsEveryPostedJobBeforeItIsDestroyed) {
    std::atomic<int> done{0};
    {
        TaskPool pool(3);
        // Fifty jobs of 200 microseconds on three threads take over three milliseconds, so many
        // are still queued when the scope ends and the destructor has to work them off.
        for (int i = 0; i < 50; ++i) pool.post([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            ++done;
        });
    }
    EXPECT_EQ(done.load(), 50);
}

// Idle threads must see the stop however the wake-up and their wait
// interleave; a missed one hangs here (it did with MinGW's stop tokens).
TEST(TaskPool, ManyQuickStartsAndStopsAllEnd) {
    std::atomic<int> done{0};
    for (int round = 0; round < 300; ++round) {
        CommandRuntime runtime;
        // Even rounds stop with a job just posted, odd ones while the threads may still be on
        // their way into the wait. 300 rounds therefore give 150 jobs.
        if (round % 2 == 0) runtime.workers.post([&] { ++done; });
    }
    EXPECT_EQ(done.load(), 150);
}

} // namespace
} // namespace velquor
