#include <gtest/gtest.h>

#include <future>
#include <set>

#include "support/cmdhost_runner.h"
#include "support/temp_env.h"
#include "util/json_text.h"
#include "util/path_text.h"

namespace velquor {
namespace {

using testing::answer_for;

// Without a session bus two instances of the program run side by side on
// one data folder. Each save of either must succeed: they once removed each
// other's temporary file and about one save in six failed though nothing
// was wrong. (Windows may refuse a replace while another process replaces
// the same file, a true failure; there the program runs as one instance.)
TEST(ConcurrentSaves, TwoInstancesSavingAtOnceNeverFail) {
    testing::IsolatedUser user;
    constexpr int saves = 150;
    auto input_of = [](const std::string& who) {
        std::string input;
        for (int i = 1; i <= saves; ++i) {
            Json document{{"schemaVersion", 1}, {"from", who}, {"pad", std::string(16 * 1024, 'x')}};
            Json request{{"id", i}, {"cmd", "save_data"}, {"args", {{"json", to_json_text(document)}}}};
            input += to_json_text(request) + "\n";
        }
        return input;
    };
    auto first = std::async(std::launch::async, [&] { return testing::run_cmdhost({}, input_of("first")); });
    auto second = std::async(std::launch::async, [&] { return testing::run_cmdhost({}, input_of("second")); });
    for (const testing::CmdhostRun& run : {first.get(), second.get()}) {
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        int failed = 0;
        for (int i = 1; i <= saves; ++i) {
            Json answer = answer_for(run, i);
            if (answer.contains("ok") && answer["ok"].is_null()) continue;
            ++failed;
            ADD_FAILURE() << "save " << i << ": " << answer.dump();
            if (failed > 3) break;
        }
    }
    auto stored = parse_json_text(testing::read_file(user.data_folder() / "data.json"));
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ((*stored)["schemaVersion"], 1);
    // Nothing is left beside the two files.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(user.data_folder()))
        names.insert(utf8_of(entry.path().filename()));
    EXPECT_EQ(names, (std::set<std::string>{"data.json", "engine.tsv"}));
}

} // namespace
} // namespace velquor
