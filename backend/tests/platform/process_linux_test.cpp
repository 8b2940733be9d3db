/*
 * Starts real programs on Linux and checks arguments, exit codes, start errors and that a detached
 * start does not wait. Small sh scripts act as the children and report through files or their exit
 * code.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/process.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

TEST(Process, ArgumentsArriveUnchangedWithoutAShell) {
    testing::TempDir dir;
    auto out = dir.path() / "args";
    // With sh -c, the first argument after the script becomes $0, here the output file, and the
    // rest "$@". printf repeats its format, so each argument ends in its own bar.
    auto code = platform::run_and_wait("/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out.string(),
                                                   "a b", "$HOME", "\"q\"", "; rm -rf /"});
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(testing::read_file(out), "a b|$HOME|\"q\"|; rm -rf /|");
}

TEST(Process, ExitCodeAndMissingProgram) {
    EXPECT_EQ(platform::run_and_wait("sh", {"-c", "exit 7"}).value(), 7);
    auto missing = platform::run_and_wait("/nonexistent/program", {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().value(), ENOENT);
}

TEST(Process, DetachedStartReturnsBeforeTheChildEnds) {
    testing::TempDir dir;
    auto flag = dir.path() / "done";
    auto started = std::chrono::steady_clock::now();
    ASSERT_FALSE(platform::start_detached("/bin/sh", {"-c", "sleep 0.3; : > \"$0\"", flag.string()}));
    // The child sleeps 300 ms, so a start that waited for it would exceed this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    // Waits up to 2 seconds, 100 times 20 ms.
    for (int i = 0; i < 100 && !std::filesystem::exists(flag); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(std::filesystem::exists(flag));
}

TEST(Process, CurrentExecutableIsThisTestProgram) {
    EXPECT_EQ(platform::current_executable().filename(), "platform_tests");
}

} // namespace
} // namespace velquor
