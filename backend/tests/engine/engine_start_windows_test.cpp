#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

#include "support/cmdhost_runner.h"
#include "support/temp_env.h"
#include "util/json_text.h"
#include "util/path_text.h"

namespace velquor {
namespace {

// The command host copied into a temporary install folder with blanks and an
// umlaut in its path, started as the program starts ("--start-engine"). The
// engine is the argument-echoing stand-in under the engine's or the
// interpreter's file name; what it writes tells how it was started.
class InstalledProgram {
public:
    InstalledProgram() {
        copy(VELQUOR_CMDHOST, program());
        user_.env().set("VELQUOR_ECHO_FILE", utf8_of(report()));
        user_.env().unset("VELQUOR_ECHO_EXIT");
        user_.env().unset("ProgramW6432");
        user_.env().unset("ProgramFiles");
    }
    std::filesystem::path folder() const { return user_.root() / "Program Files" / path_from_utf8("Velquor Büro"); }
    std::filesystem::path program() const { return folder() / "velquor.exe"; }
    std::filesystem::path report() const { return user_.root() / "engine-report.json"; }
    testing::ScopedEnv& env() { return user_.env(); }

    static void copy(const std::filesystem::path& from, const std::filesystem::path& to) {
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(from, to);
    }

    // The program's error output once it has ended.
    std::string start() {
        auto run = testing::run_cmdhost({"--start-engine"}, "", program());
        EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
        return run.stderr_text;
    }

    // What the engine wrote about its start, or null when it did not write
    // within `wait`. The report may still be half written at first sight.
    Json engine_report(std::chrono::milliseconds wait) const {
        auto deadline = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(report())) {
                auto parsed = parse_json_text(testing::read_file(report()));
                if (parsed) return *parsed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return nullptr;
    }

private:
    testing::IsolatedUser user_;
};

struct StartCase {
    const char* name;
    // Lays the install out; answers the arguments the engine must get, or
    // nothing when no engine may start.
    std::function<std::optional<Json>(InstalledProgram&)> arrange;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class EngineStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(EngineStart, StartsTheEngineItFindsWithoutAConsoleWindow) {
    InstalledProgram install;
    auto expected = GetParam().arrange(install);
    std::string errors = install.start();
    if (!expected) {
        // Standard error stays in the runtime's text mode: lines end in CR LF.
        EXPECT_EQ(errors, "Engine nicht gefunden.\r\n");
        EXPECT_EQ(install.engine_report(std::chrono::milliseconds(500)), Json(nullptr));
        return;
    }
    Json report = install.engine_report(std::chrono::seconds(15));
    ASSERT_FALSE(report.is_null()) << "the engine did not start; errors: " << errors;
    EXPECT_EQ(report["crt"], *expected);
    EXPECT_EQ(report["shell"], *expected);
    EXPECT_EQ(report["console"], false);
    EXPECT_EQ(errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Installs, EngineStart,
    ::testing::Values(
        StartCase{"compiled_engine_beside_the_program",
                  [](InstalledProgram& install) -> std::optional<Json> {
                      InstalledProgram::copy(VELQUOR_ARGV_ECHO, install.folder() / "velquor-engine.exe");
                      // The compiled engine wins over a script.
                      testing::write_file(install.folder() / "engine" / "velquor-engine.ahk", "; script\n");
                      return Json::array();
                  }},
        StartCase{"script_run_by_the_interpreter",
                  [](InstalledProgram& install) -> std::optional<Json> {
                      auto script = install.folder() / "engine" / "velquor-engine.ahk";
                      testing::write_file(script, "; script\n");
                      auto programs = install.folder().parent_path();
                      install.env().set("ProgramW6432", utf8_of(programs));
                      InstalledProgram::copy(VELQUOR_ARGV_ECHO, programs / "AutoHotkey" / "v2" / "AutoHotkey64.exe");
                      return Json::array({utf8_of(script)});
                  }},
        StartCase{"script_without_an_interpreter",
                  [](InstalledProgram& install) -> std::optional<Json> {
                      testing::write_file(install.folder() / "engine" / "velquor-engine.ahk", "; script\n");
                      install.env().set("ProgramW6432", utf8_of(install.folder().parent_path()));
                      return std::nullopt;
                  }},
        StartCase{"nothing_installed", [](InstalledProgram&) -> std::optional<Json> { return std::nullopt; }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velquor
