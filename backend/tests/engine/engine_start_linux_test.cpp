#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "support/cmdhost_session.h"
#include "support/engine_standin.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

// An installed program in a temporary folder: the command host copied to
// root/a/b/c/velquor, started as the program starts, so that the engine lookup
// runs from there. What the stand-in records tells how the engine was started.
class InstalledProgram {
public:
    // The two Program Files variables are removed so that nothing set on the test machine takes
    // part in the lookup. A case sets the ones it needs.
    InstalledProgram() {
        testing::install_host(program());
        env().set("VELQUOR_STANDIN_LOG", record().string());
        env().unset("ProgramW6432");
        env().unset("ProgramFiles");
    }
    // Blanks and umlauts on the way, as in "C:\Program Files".
    std::filesystem::path root() const { return user_.root() / "Programme für alle"; }
    // Three levels below the root, so there are parent folders for the lookup to climb through.
    std::filesystem::path folder() const { return root() / "a" / "b" / "c"; }
    std::filesystem::path program() const { return folder() / "velquor"; }
    std::filesystem::path record() const { return user_.root() / "standin.txt"; }
    testing::ScopedEnv& env() { return user_.env(); }

    // `folder` is the one that holds the "engine" folder, not the "engine" folder itself.
    void put_script(const std::filesystem::path& folder) const {
        testing::write_file(folder / "engine" / "velquor-engine.ahk", "; the engine script\n");
    }
    // The interpreter under a Program Files folder named `name`.
    std::filesystem::path put_interpreter(const std::string& name) const {
        // Only places the file. The lookup finds it when the case also points ProgramW6432 or
        // ProgramFiles at the folder `name`.
        auto interpreter = root() / name / "AutoHotkey" / "v2" / "AutoHotkey64.exe";
        testing::install_standin(interpreter);
        return interpreter;
    }

    // Starts the program, waits for the engine when one should start, and
    // answers what the program wrote to standard error.
    std::string start(bool engine_expected) {
        testing::CmdhostSession session({"--start-engine"}, program());
        // The engine is a process of its own, and its record may appear later than the program's
        // own output, so it is awaited before the session ends. The check does not abort, because
        // the session still has to be finished and a text returned.
        if (engine_expected) EXPECT_TRUE(testing::wait_for_file(record()));
        auto run = session.finish();
        return run.stderr_text;
    }

private:
    testing::IsolatedUser user_;
};

std::string expected_record(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::string text = "program=" + program.string() + "\n";
    for (const auto& arg : args) text += "arg=" + arg + "\n";
    return text + "cwd=" + std::filesystem::current_path().string() + "\n";
}

struct LookupCase {
    const char* name;
    // Lays the install out; answers the expected record, or nothing when no engine may start.
    std::function<std::optional<std::string>(InstalledProgram&)> arrange;
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class EngineLookup : public ::testing::TestWithParam<LookupCase> {};

// A case that expects an engine compares the whole record, so a wrong path or an extra argument
// fails. A case that expects none needs the exact message and no record at all.
TEST_P(EngineLookup, StartsTheEngineItFindsOrSaysThereIsNone) {
    InstalledProgram install;
    auto expected = GetParam().arrange(install);
    std::string errors = install.start(expected.has_value());
    if (expected) {
        ASSERT_TRUE(std::filesystem::exists(install.record()));
        EXPECT_EQ(testing::read_file(install.record()), *expected);
        // The engine writes to the standard error it inherited from the program.
        EXPECT_NE(errors.find("standin: started\n"), std::string::npos);
        // The program's own messages about a failed start begin with "Engine", so a successful
        // start must not contain that word.
        EXPECT_EQ(errors.find("Engine"), std::string::npos);
    } else {
        EXPECT_EQ(errors, "Engine nicht gefunden.\n");
        EXPECT_FALSE(std::filesystem::exists(install.record()));
    }
}

// The lookup takes the compiled engine beside the program first. Otherwise it climbs from the
// program's folder to the nearest script and then needs an interpreter. Cases that expect no
// engine leave out or misplace one piece and have the others where they are needed, so that piece
// decides.
INSTANTIATE_TEST_SUITE_P(
    Installs, EngineLookup,
    ::testing::Values(
        LookupCase{"compiled_engine_first",
                   [](InstalledProgram& p) -> std::optional<std::string> {
                       // Script and interpreter are ready as well, so the record shows which one
                       // was preferred: the compiled engine is started directly and without
                       // arguments.
                       auto compiled = p.folder() / "velquor-engine.exe";
                       testing::install_standin(compiled);
                       p.put_script(p.folder());
                       p.env().set("ProgramW6432", (p.root() / "pf64").string());
                       p.put_interpreter("pf64");
                       return expected_record(compiled, {});
                   }},
        LookupCase{"script_found_going_up",
                   [](InstalledProgram& p) -> std::optional<std::string> {
                       // The program lies in a/b/c, so the script is found two levels up. It is
                       // handed to the interpreter as the only argument.
                       p.put_script(p.root() / "a");
                       p.env().set("ProgramW6432", (p.root() / "pf64").string());
                       auto interpreter = p.put_interpreter("pf64");
                       return expected_record(interpreter, {(p.root() / "a/engine/velquor-engine.ahk").string()});
                   }},
        LookupCase{"nearest_script_wins",
                   [](InstalledProgram& p) -> std::optional<std::string> {
                       p.put_script(p.root() / "a");
                       // Both scripts lie on the way up; a/b is one level above the program and a
                       // is two, so the one in a/b must be started.
                       p.put_script(p.root() / "a/b");
                       p.env().set("ProgramW6432", (p.root() / "pf64").string());
                       auto interpreter = p.put_interpreter("pf64");
                       return expected_record(interpreter, {(p.root() / "a/b/engine/velquor-engine.ahk").string()});
                   }},
        LookupCase{"script_beside_the_program",
                   [](InstalledProgram& p) -> std::optional<std::string> {
                       p.put_script(p.folder());
                       p.env().set("ProgramW6432", (p.root() / "pf64").string());
                       auto interpreter = p.put_interpreter("pf64");
                       return expected_record(interpreter, {(p.folder() / "engine/velquor-engine.ahk").string()});
                   }},
        LookupCase{"interpreter_under_ProgramFiles_without_ProgramW6432",
                   [](InstalledProgram& p) -> std::optional<std::string> {
                       p.put_script(p.root() / "a");
                       // ProgramW6432 stays unset from the constructor, and only then is
                       // ProgramFiles consulted.
                       p.env().set("ProgramFiles", (p.root() / "pf").string());
                       auto interpreter = p.put_interpreter("pf");
                       return expected_record(interpreter, {(p.root() / "a/engine/velquor-engine.ahk").string()});
                   }},
        LookupCase{"ProgramW6432_is_not_left_for_ProgramFiles",
                   [](InstalledProgram& p) -> std::optional<std::string> {
                       p.put_script(p.root() / "a");
                       // ProgramW6432 is set but its folder holds no interpreter. Being set is
                       // enough to rule out ProgramFiles, although an interpreter lies there.
                       p.env().set("ProgramW6432", (p.root() / "pf64").string());
                       p.env().set("ProgramFiles", (p.root() / "pf").string());
                       p.put_interpreter("pf");
                       return std::nullopt;
                   }},
        LookupCase{"no_interpreter_stops_the_search",
                   [](InstalledProgram& p) -> std::optional<std::string> {
                       // The script further up would not help: the nearest one decides.
                       p.put_script(p.root() / "a/b");
                       p.put_script(p.root() / "a");
                       // The variable names a folder that was never created, so the script has no
                       // interpreter to run it.
                       p.env().set("ProgramW6432", (p.root() / "pf64").string());
                       return std::nullopt;
                   }},
        LookupCase{"script_without_any_Program_Files",
                   [](InstalledProgram& p) -> std::optional<std::string> {
                       p.put_script(p.root() / "a");
                       // The interpreter exists, but with both variables unset nothing leads the
                       // lookup to it.
                       p.put_interpreter("pf64");
                       return std::nullopt;
                   }},
        LookupCase{"nothing_installed", [](InstalledProgram&) -> std::optional<std::string> { return std::nullopt; }},
        LookupCase{"engine_folder_below_the_program_is_not_searched",
                   [](InstalledProgram& p) -> std::optional<std::string> {
                       // The search goes upwards only. The script is one level below the program,
                       // so it is missed although the interpreter can be found.
                       p.put_script(p.folder() / "d");
                       p.env().set("ProgramW6432", (p.root() / "pf64").string());
                       p.put_interpreter("pf64");
                       return std::nullopt;
                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EngineStart, AnEngineThatCannotRunIsReportedAndTheProgramGoesOn) {
    InstalledProgram install;
    // The file exists under the name that is looked up first, so the lookup succeeds and the start
    // itself fails for want of the execute permission, which is error 13 on Linux.
    testing::write_file(install.folder() / "velquor-engine.exe", "#!/bin/sh\n"); // not executable
    testing::CmdhostSession session({"--start-engine"}, install.program());
    // Any answer to this request proves that the program still serves commands after the failed
    // start; here it is a refusal.
    session.send(R"({"id":1,"cmd":"shortcuts_suspended"})");
    EXPECT_EQ(session.wait_for_answer(1)["ok"], false);
    auto run = session.finish();
    // Compares the whole output, so the failure must be reported exactly once and not also as an
    // engine that was not found.
    EXPECT_EQ(run.stderr_text, "Engine konnte nicht gestartet werden: Permission denied (os error 13)\n");
}

} // namespace
} // namespace velquor
