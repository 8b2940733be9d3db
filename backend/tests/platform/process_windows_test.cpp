/*
 * Starts a real child on Windows that writes the arguments it received to a JSON report, and
 * compares them with what was passed. The fixture hands the report path to the child through the
 * environment, so it must be set before any start. Further tests cover exit codes, detached
 * starts, a program path with blanks and programs that can't be started.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/process.h"
#include "support/temp_env.h"
#include "util/json_text.h"
#include "util/path_text.h"

namespace velquor {
namespace {

// Runs the echoing stand-in child with these arguments and answers what it wrote.
class EchoChild : public ::testing::Test {
protected:
    EchoChild() {
        env_.set("VELQUOR_ECHO_FILE", utf8_of(report_));
        // An exit code inherited from outside would otherwise change the child's result.
        env_.unset("VELQUOR_ECHO_EXIT");
    }
    // Waits for the child to end before reading, so the report is complete by then.
    Json run(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
        auto code = platform::run_and_wait(program, arguments);
        EXPECT_TRUE(code) << (code ? "" : code.error().message());
        return Json::parse(testing::read_file(report_));
    }
    testing::TempDir dir_;
    // Built from dir_, so dir_ has to stay declared above it; members are initialised in order of
    // declaration.
    std::filesystem::path report_ = dir_.path() / "report.json";
    testing::ScopedEnv env_;
};

struct QuotingCase {
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const QuotingCase& c, std::ostream* out) { *out << c.name; }

// Takes only the parameter interface, because EchoChild already brings the Test base and
// TestWithParam would add a second one.
class Quoting : public EchoChild, public ::testing::WithParamInterface<QuotingCase> {};

TEST_P(Quoting, EveryArgumentArrivesUnchangedInBothParsers) {
    Json report = run(VELQUOR_ARGV_ECHO, GetParam().arguments);
    // The C runtime and CommandLineToArgvW split the line separately, so quoting has to satisfy
    // both. If the latter failed, "shell" is null and the comparison fails.
    EXPECT_EQ(report["crt"], Json(GetParam().arguments));
    EXPECT_EQ(report["shell"], Json(GetParam().arguments));
}

// The risky inputs are empty arguments, which vanish unless quoted, and backslashes before a quote
// or at the end, where they could escape it. The shell characters must arrive literally, with
// %PATH% not expanded.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Quoting,
    ::testing::Values(
        QuotingCase{"plain", {"one", "two"}},
        QuotingCase{"blanks", {"a b", " leading", "trailing ", "tab\there"}},
        QuotingCase{"empty", {"", "x", ""}},
        QuotingCase{"quotes", {"say \"hi\"", "\"", "\"\"", "a\"b\"c"}},
        QuotingCase{"trailing_backslash", {"C:\\Program Files\\Velquor\\", "C:\\dir\\", "\\\\"}},
        QuotingCase{"backslashes_before_quote", {"a\\\"b", "a\\\\\"b", "\\\"", "end\\\\"}},
        QuotingCase{"backslashes_alone", {"\\\\server\\share", "a\\b c\\d"}},
        QuotingCase{"shell_characters", {"%PATH%", "a & b", "x|y", "^<>", "; rm -rf /"}},
        QuotingCase{"non_ascii", {"Grüße", "€ 5", "日本語 テキスト"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EchoChild, ProgramPathWithBlanksAndNoConsoleWindow) {
    auto folder = dir_.path() / "Program Files" / "Velquor Engine";
    std::filesystem::create_directories(folder);
    // With blanks in both folder and file name, an unquoted path would be split at the first
    // blank.
    auto program = folder / "echo child.exe";
    std::filesystem::copy_file(VELQUOR_ARGV_ECHO, program);
    Json report = run(program, {"--action=show"});
    EXPECT_EQ(report["crt"], Json({"--action=show"}));
    EXPECT_EQ(report["console"], false);
}

TEST_F(EchoChild, ExitCodeComesBack) {
    env_.set("VELQUOR_ECHO_EXIT", "7");
    auto code = platform::run_and_wait(VELQUOR_ARGV_ECHO, {});
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 7);
}

TEST_F(EchoChild, DetachedStartReturnsAndTheChildRuns) {
    ASSERT_FALSE(platform::start_detached(VELQUOR_ARGV_ECHO, {"detached arg"}));
    // Waits up to 5 seconds for the file to appear, 250 times 20 ms.
    for (int i = 0; i < 250 && !std::filesystem::exists(report_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The child may still be writing; wait until the report parses.
    Json report;
    // Tries for about one second more. If the report never parses it stays null, and the
    // comparison below fails.
    for (int i = 0; i < 50; ++i) {
        auto parsed = parse_json_text(testing::read_file(report_));
        if (parsed) {
            report = *parsed;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(report["crt"], Json({"detached arg"}));
}

TEST(Process, MissingProgramAndUnquotableNameAreErrors) {
    testing::TempDir dir;
    auto missing = platform::run_and_wait(dir.path() / "missing.exe", {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().value(), 2); // ERROR_FILE_NOT_FOUND
    // start_detached answers an error code, so true means the start failed.
    EXPECT_TRUE(platform::start_detached(dir.path() / "missing.exe", {}));
    // A Windows file name can't contain a quote, and in the command line it would end the quoted
    // program path early.
    auto quoted = platform::run_and_wait(dir.path() / "a\"b.exe", {});
    ASSERT_FALSE(quoted);
    EXPECT_EQ(quoted.error().value(), 123); // ERROR_INVALID_NAME
}

TEST(Process, CurrentExecutableIsThisTestProgram) {
    EXPECT_EQ(platform::current_executable().filename(), "platform_tests.exe");
}

} // namespace
} // namespace velquor
