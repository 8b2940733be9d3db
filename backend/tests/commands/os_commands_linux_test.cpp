/*
 * Checks which addresses may be opened, how the autostart entry is quoted, written and removed,
 * and what a few system commands answer. Tables and the Autostart fixture call the functions
 * directly. The host tests send one JSON request per line and find each answer by its id.
 * IsolatedUser and changed environment variables keep the files in a temporary folder, so the
 * variables have to be set before the function or the host runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "commands/os_commands.h"
#include "support/cmdhost_runner.h"
#include "support/cmdhost_session.h"
#include "support/engine_standin.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

struct UrlCase {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    std::string name;
    std::string url;
    bool accepted;
};

// Prints the name alone, since several addresses hold control characters or broken UTF-8.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }

class UrlRule : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlRule, AcceptsOnlyWhatTheRuleAllows) {
    EXPECT_EQ(url_acceptable(GetParam().url), GetParam().accepted) << GetParam().url;
    if (!GetParam().accepted) {
        // open_url is called for refused addresses only. An accepted one would be handed to the
        // desktop of the machine that runs the tests.
        EXPECT_EQ(open_url(GetParam().url).error(), "Ungültige Adresse.");
    }
}

// The limit of 500 counts bytes, not characters: 8 for the scheme plus 490 letters plus a two-byte
// letter is exactly 500 and passes, with 491 letters it is 501 and fails although it has 500
// characters. The scheme must be lower case. Blanks and control characters are refused beyond
// ASCII too, such as U+00A0, U+3000 and U+0085. The NUL case passes its length of 21, because the
// string would otherwise end before the NUL and test an ordinary address.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlRule,
    ::testing::Values(UrlCase{"scheme_only", "https://", true},
                      UrlCase{"ordinary", "https://velquor.de/hilfe?a=1&b=%20", true},
                      UrlCase{"max_500_bytes", "https://" + std::string(492, 'a'), true},
                      UrlCase{"multibyte_within_500", "https://" + std::string(490, 'a') + "\xC3\xA4", true},
                      UrlCase{"too_long_501", "https://" + std::string(493, 'a'), false},
                      UrlCase{"multibyte_over_500", "https://" + std::string(491, 'a') + "\xC3\xA4", false},
                      UrlCase{"too_short", "https:/", false}, UrlCase{"empty", "", false},
                      UrlCase{"plain_http", "http://velquor.de", false},
                      UrlCase{"capital_scheme", "HTTPS://velquor.de", false},
                      UrlCase{"mixed_case_scheme", "Https://velquor.de", false},
                      UrlCase{"leading_blank", " https://velquor.de", false},
                      UrlCase{"blank", "https://velquor.de/a b", false},
                      UrlCase{"tab", "https://velquor.de/a\tb", false},
                      UrlCase{"newline", "https://velquor.de/\n", false},
                      UrlCase{"no_break_space", "https://velquor.de/\xC2\xA0", false},
                      UrlCase{"ideographic_space", "https://velquor.de/\xE3\x80\x80", false},
                      UrlCase{"line_separator", "https://velquor.de/\xE2\x80\xA8", false},
                      UrlCase{"nul", std::string("https://velquor.de/\0x", 21), false},
                      UrlCase{"delete", "https://velquor.de/\x7F", false},
                      UrlCase{"c1_control", "https://velquor.de/\xC2\x85", false},
                      UrlCase{"c1_control_9f", "https://velquor.de/\xC2\x9F", false},
                      UrlCase{"double_quote", "https://velquor.de/\"", false},
                      UrlCase{"less_than", "https://velquor.de/<", false},
                      UrlCase{"greater_than", "https://velquor.de/>", false},
                      UrlCase{"caret", "https://velquor.de/^", false},
                      UrlCase{"pipe", "https://velquor.de/|", false},
                      UrlCase{"ampersand_and_percent", "https://x/?a=%41&b", true},
                      UrlCase{"invalid_utf8", "https://velquor.de/\xFF", false}),
    [](const auto& info) { return info.param.name; });

// One engine location and the three texts made from it, each with quoting rules of its own.
struct EngineCase {
    std::string name;
    platform::EngineCommand engine;
    std::string command_text;
    // The whole command text as a single quoted argument: its inner quotes get a backslash, the
    // backslashes inside the paths stay single.
    std::string reg_data;
    // The value of the Exec key in a desktop entry, which is unescaped twice when read: once as a
    // string, once as a quoted argument.
    std::string exec_line;
};

void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }

class AutostartText : public ::testing::TestWithParam<EngineCase> {};

TEST_P(AutostartText, QuotesEveryPart) {
    const EngineCase& c = GetParam();
    EXPECT_EQ(engine_command_text(c.engine), c.command_text);
    // Built from the command text, so a mistake in that text shows up here as well. The Exec line
    // below starts from the engine's parts again.
    EXPECT_EQ(reg_data_argument(engine_command_text(c.engine)), c.reg_data);
    EXPECT_EQ(desktop_exec_line(c.engine), c.exec_line);
}

// In the Exec line one backslash becomes four: quoting the argument doubles it, and the string
// escape doubles both again. A dollar sign, backtick or quote gets one backslash from the quoting,
// which the string escape turns into two. A percent sign is doubled, because a single one starts a
// field code. A byte that is not UTF-8, here FF, becomes the replacement character EF BF BD in all
// three texts.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutostartText,
    ::testing::Values(
        EngineCase{"compiled_engine",
                   {"C:\\Velquor\\velquor-engine.exe", {}},
                   R"("C:\Velquor\velquor-engine.exe" --autostart)",
                   R"("\"C:\Velquor\velquor-engine.exe\" --autostart")",
                   R"("C:\\\\Velquor\\\\velquor-engine.exe" --autostart)"},
        EngineCase{"script_under_blanks",
                   {"C:\\Program Files\\AutoHotkey\\AutoHotkey64.exe", {"C:\\Users\\Jo Do\\velquor-engine.ahk"}},
                   R"("C:\Program Files\AutoHotkey\AutoHotkey64.exe" "C:\Users\Jo Do\velquor-engine.ahk" --autostart)",
                   R"("\"C:\Program Files\AutoHotkey\AutoHotkey64.exe\" \"C:\Users\Jo Do\velquor-engine.ahk\" --autostart")",
                   R"("C:\\\\Program Files\\\\AutoHotkey\\\\AutoHotkey64.exe" "C:\\\\Users\\\\Jo Do\\\\velquor-engine.ahk" --autostart)"},
        EngineCase{"linux_path_with_blank",
                   {"/opt/Velquor Engine/velquor-engine", {}},
                   R"("/opt/Velquor Engine/velquor-engine" --autostart)",
                   R"("\"/opt/Velquor Engine/velquor-engine\" --autostart")",
                   R"("/opt/Velquor Engine/velquor-engine" --autostart)"},
        EngineCase{"characters_the_desktop_entry_reserves",
                   {"/opt/$HOME`x`/100%/e\"q", {}},
                   "\"/opt/$HOME`x`/100%/e\"q\" --autostart",
                   R"("\"/opt/$HOME`x`/100%/e\"q\" --autostart")",
                   R"("/opt/\\$HOME\\`x\\`/100%%/e\\"q" --autostart)"},
        EngineCase{"invalid_utf8_becomes_replacement",
                   {"/opt/v\xFFq", {}},
                   "\"/opt/v\xEF\xBF\xBDq\" --autostart",
                   "\"\\\"/opt/v\xEF\xBF\xBDq\\\" --autostart\"",
                   "\"/opt/v\xEF\xBF\xBDq\" --autostart"}),
    [](const auto& info) { return info.param.name; });

class Autostart : public ::testing::Test {
protected:
    fs::path entry() const { return user_.root() / "config" / "autostart" / "velquor.desktop"; }
    // Without this, switching autostart on would write into the configuration of whoever runs the
    // tests.
    void SetUp() override { user_.env().set("XDG_CONFIG_HOME", (user_.root() / "config").string()); }
    testing::IsolatedUser user_;
};

TEST_F(Autostart, WritesTheEntryAndRemovesIt) {
    platform::EngineCommand engine{"/opt/Velquor Engine/velquor-engine", {}};
    ASSERT_TRUE(set_autostart(true, engine));
    std::string content = read_file(entry());
    EXPECT_NE(content.find("[Desktop Entry]\n"), std::string::npos);
    // The line breaks on both sides make the whole line match, so nothing may stand before or
    // after the command.
    EXPECT_NE(content.find("\nExec=\"/opt/Velquor Engine/velquor-engine\" --autostart\n"), std::string::npos);
    // No temporary file may stay beside the finished entry.
    EXPECT_FALSE(fs::exists(entry().string() + ".tmp"));

    // Switching on again rewrites the entry with the current engine location.
    ASSERT_TRUE(set_autostart(true, platform::EngineCommand{"/usr/bin/velquor-engine", {}}));
    EXPECT_NE(read_file(entry()).find("\nExec=\"/usr/bin/velquor-engine\" --autostart\n"), std::string::npos);

    // Switching off needs no engine location, so autostart can still be removed after the engine
    // is gone.
    ASSERT_TRUE(set_autostart(false, std::nullopt));
    EXPECT_FALSE(fs::exists(entry()));
}

TEST_F(Autostart, FallsBackToHomeConfig) {
    user_.env().unset("XDG_CONFIG_HOME");
    // HOME has to point into the temporary folder before the call, since the entry goes below its
    // .config folder once XDG_CONFIG_HOME is unset.
    user_.env().set("HOME", user_.root().string());
    ASSERT_TRUE(set_autostart(true, platform::EngineCommand{"/e", {}}));
    EXPECT_TRUE(fs::exists(user_.root() / ".config" / "autostart" / "velquor.desktop"));
}

// The wanted state already holds, so a missing entry counts as success.
TEST_F(Autostart, SwitchingOffWithoutEntryIsNoFailure) {
    EXPECT_TRUE(set_autostart(false, std::nullopt));
    EXPECT_FALSE(fs::exists(entry()));
}

TEST_F(Autostart, WithoutEngineFailsAndKeepsTheEntry) {
    // An older entry shows that the engine is checked before anything is written: a failed switch
    // must leave the old content byte for byte.
    write_file(entry(), "[Desktop Entry]\nExec=\"/old\" --autostart\n");
    auto result = set_autostart(true, std::nullopt);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Engine nicht gefunden.");
    EXPECT_EQ(read_file(entry()), "[Desktop Entry]\nExec=\"/old\" --autostart\n");
}

TEST_F(Autostart, UnwritableFolderGivesTheIoErrorText) {
    // A plain file in the folder's place makes the write fail for root too, whom permission bits
    // would not stop.
    write_file(user_.root() / "config" / "autostart", "a file where the folder belongs");
    auto result = set_autostart(true, platform::EngineCommand{"/e", {}});
    ASSERT_FALSE(result);
    // Only the form of the system's error text is checked, so the test does not depend on which
    // step fails or on the error's number.
    EXPECT_NE(result.error().find("(os error "), std::string::npos) << result.error();
}

// The command path through the host: what the page sees.
class OsCommandsHost : public ::testing::Test {
protected:
    testing::IsolatedUser user_;
};

TEST_F(OsCommandsHost, FixedFactsAndBackgroundFlag) {
    user_.env().set("COMPUTERNAME", "BUERO-PC");
    auto run = testing::run_cmdhost({}, R"({"id":1,"cmd":"app_version"}
{"id":2,"cmd":"computer_name"}
{"id":3,"cmd":"is_background"}
{"id":4,"cmd":"exit_background"}
)");
    EXPECT_EQ(testing::answer_for(run, 1), (Json{{"id", 1}, {"ok", VELQUOR_VERSION}}));
    EXPECT_EQ(testing::answer_for(run, 2), (Json{{"id", 2}, {"ok", "BUERO-PC"}}));
    EXPECT_EQ(testing::answer_for(run, 3), (Json{{"id", 3}, {"ok", false}}));
    // The host does not run in the background here, so exit_background answers null and changes
    // nothing. The loop below confirms that no exit was announced.
    EXPECT_EQ(testing::answer_for(run, 4), (Json{{"id", 4}, {"ok", nullptr}}));
    for (const Json& line : run.lines) EXPECT_FALSE(line.contains("exit")) << line.dump();
    EXPECT_EQ(run.exit_code, 0);
}

TEST_F(OsCommandsHost, ComputerNameWithoutVariableIsTheHostName) {
    user_.env().unset("COMPUTERNAME");
    auto run = testing::run_cmdhost({}, "{\"id\":1,\"cmd\":\"computer_name\"}\n");
    Json answer = testing::answer_for(run, 1);
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    // Zeroed and passed one byte short, because gethostname need not end a truncated name with a
    // NUL.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(answer["ok"], host);
}

TEST_F(OsCommandsHost, QuitAppEndsWithZero) {
    auto run = testing::run_cmdhost({}, "{\"id\":1,\"cmd\":\"quit_app\"}\n");
    EXPECT_EQ(testing::answer_for(run, 1), (Json{{"id", 1}, {"ok", nullptr}}));
    bool exited = false;
    // The exit notice is a line of its own without an id. It is looked for among all lines, so its
    // place relative to the answer stays open.
    for (const Json& line : run.lines) exited = exited || line == Json{{"exit", 0}};
    EXPECT_TRUE(exited);
}

// A recording xdg-open on the search path shows what would be handed on.
TEST_F(OsCommandsHost, OpenUrlHandsTheAddressAsOneArgument) {
    fs::path bin = user_.root() / "bin";
    fs::path record = user_.root() / "opened.txt";
    // The script records the number of its arguments and the first one. It writes to a side file
    // and renames it, so the wait below cannot find a half-written record.
    write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record.string() + ".part'\nmv '" +
                                     record.string() + ".part' '" + record.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // The script's folder comes first and hides a real xdg-open. The system folders stay on the
    // path because the script itself needs mv.
    user_.env().set("PATH", bin.string() + ":/usr/bin:/bin");
    // A shell would run both touch commands and create a file named x. ${IFS} stands in for the
    // blank, which the address rule would refuse before anything was opened.
    std::string url = "https://velquor.de/a?b=1&c=%22;$(touch${IFS}x)`touch${IFS}x`";
    auto run = testing::run_cmdhost(
        {}, "{\"id\":1,\"cmd\":\"open_url\",\"args\":{\"url\":" + Json(url).dump() + "}}\n" +
                "{\"id\":2,\"cmd\":\"open_url\",\"args\":{\"url\":\"http://velquor.de\"}}\n");
    EXPECT_EQ(testing::answer_for(run, 1), (Json{{"id", 1}, {"ok", nullptr}}));
    EXPECT_EQ(testing::answer_for(run, 2), (Json{{"id", 2}, {"err", "Ungültige Adresse."}}));
    // The answer does not show that the script has finished, so the record gets up to 100 times 50
    // milliseconds, five seconds in all.
    for (int i = 0; i < 100 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The leading 1 is the argument count: the address arrived whole, neither split nor expanded.
    EXPECT_EQ(read_file(record), "1|" + url);
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
}

// The command as the page calls it: the engine is looked up beside the
// program, installed here under a folder with a blank.
TEST_F(OsCommandsHost, SetAutostartUsesTheEngineBesideTheProgram) {
    auto config = user_.root() / "config";
    user_.env().set("XDG_CONFIG_HOME", config.string());
    auto entry = config / "autostart" / "velquor.desktop";
    auto program = user_.root() / "Velquor Programme" / "velquor";
    testing::install_host(program);
    testing::install_standin(program.parent_path() / "velquor-engine.exe");

    // A session instead of a single run, because the entry has to be looked at between switching
    // on and switching off.
    testing::CmdhostSession host({}, program);
    host.send(R"({"id":1,"cmd":"set_autostart","args":{"enabled":true}})");
    // Waiting for the answer comes first: the entry is certain to be written only once the command
    // has answered.
    EXPECT_EQ(host.wait_for_answer(1), (Json{{"id", 1}, {"ok", nullptr}}));
    EXPECT_NE(read_file(entry).find("\nExec=\"" + (program.parent_path() / "velquor-engine.exe").string() +
                                    "\" --autostart\n"),
              std::string::npos)
        << read_file(entry);
    host.send(R"({"id":2,"cmd":"set_autostart","args":{"enabled":false}})");
    EXPECT_EQ(host.wait_for_answer(2), (Json{{"id", 2}, {"ok", nullptr}}));
    EXPECT_FALSE(fs::exists(entry));
    host.send(R"({"id":3,"cmd":"set_autostart","args":{"enabled":"ja"}})");
    // The text "ja" is no boolean. Only the start of the message is compared, the part that names
    // the argument and the command.
    EXPECT_EQ(host.wait_for_answer(3)["err"].get<std::string>().rfind("invalid args `enabled` for command `set_autostart`", 0), 0u);
    host.finish();
}

TEST_F(OsCommandsHost, SetAutostartWithoutEngineKeepsTheEntry) {
    auto config = user_.root() / "config";
    user_.env().set("XDG_CONFIG_HOME", config.string());
    // The content is no valid entry on purpose: it must survive untouched, whatever it is.
    write_file(config / "autostart" / "velquor.desktop", "kept");
    // The raw string ends without a line break, so a second literal adds the one that closes the
    // request.
    auto run = testing::run_cmdhost({}, R"({"id":1,"cmd":"set_autostart","args":{"enabled":true}})"
                                        "\n");
    EXPECT_EQ(testing::answer_for(run, 1), (Json{{"id", 1}, {"err", "Engine nicht gefunden."}}));
    EXPECT_EQ(read_file(config / "autostart" / "velquor.desktop"), "kept");
}

} // namespace
} // namespace velquor
