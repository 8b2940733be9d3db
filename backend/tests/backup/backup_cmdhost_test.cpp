/*
 * Drives the backup, export and import commands through the command host: a test joins requests
 * into one input, runs the host and looks up the answers by id. Lines that report a dialog are
 * picked out separately, which shows what the user would have been asked. File dialogs are
 * answered from the environment variable VELQUOR_CMDHOST_DIALOG, so it must be set before the run.
 * Files in the user's data folder outlast a run, and later runs in the same test build on them.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/file_time.h"
#include "support/os_error.h"
#include "support/cmdhost_runner.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

using testing::answer_for;
using testing::read_file;
using testing::write_file;

// Keeps the order of the output, so the first element is the first dialog shown.
std::vector<Json> dialog_lines(const testing::CmdhostRun& run) {
    std::vector<Json> dialogs;
    for (const Json& line : run.lines)
        if (line.contains("dialog")) dialogs.push_back(line["dialog"]);
    return dialogs;
}

// The line break ends the request, which lets several be joined into one input.
std::string request(int id, const std::string& cmd, const Json& args) {
    return to_json_text({{"id", id}, {"cmd", cmd}, {"args", args}}) + "\n";
}

class BackupHost : public ::testing::Test {
protected:
    // Belongs to the fixture, so each test starts with its own user and no backups from another.
    testing::IsolatedUser user;
    std::filesystem::path backups() const { return user.data_folder() / "backups"; }
};

TEST_F(BackupHost, BackupsAreMadeListedAndReadBack) {
    const std::string document = "{\"schemaVersion\":1,\"snippets\":[],\"t\":\"\xC3\xBC\"}";
    // The order matters. Request 1 must come before save_data to meet a folder without data, and
    // the list in request 6 must follow the two refused kinds, so that its single entry proves
    // they left nothing behind. The last three names differ in kind: two try to leave the folder,
    // with a slash and with backslashes behind a valid prefix, and the third is well formed but
    // names no file.
    std::string input = request(1, "backup_now", {{"kind", "vor-import"}}) +  // no data.json yet
                        request(2, "save_data", {{"json", document}}) +
                        request(3, "backup_now", {{"kind", "vor-import"}}) +
                        request(4, "backup_now", {{"kind", "manual"}}) +
                        request(5, "backup_now", Json::object()) +
                        request(6, "list_backups", Json::object()) +
                        request(7, "read_backup", {{"name", "../data.json"}}) +
                        request(8, "read_backup", {{"name", "auto-..\\..\\data.json"}}) +
                        request(9, "read_backup", {{"name", "auto-20000101-000000.json"}});
    auto run = testing::run_cmdhost({}, input);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(answer_for(run, 1), Json::parse(R"({"id":1,"ok":null})"));
    EXPECT_EQ(answer_for(run, 2)["ok"], nullptr);

    // The name carries the time of the backup, which the test cannot know, so only its shape is
    // checked: eight digits, a hyphen and six digits.
    std::string name = answer_for(run, 3)["ok"];
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(vor-import-\d{8}-\d{6}\.json)"))) << name;
    EXPECT_EQ(answer_for(run, 4)["err"], "Unbekannte Art der Sicherung.");
    EXPECT_EQ(answer_for(run, 5)["err"],
              "invalid args `kind` for command `backup_now`: command backup_now missing required key kind");

    Json listed = answer_for(run, 6)["ok"];
    ASSERT_EQ(listed.size(), 1u) << listed;
    EXPECT_EQ(listed[0]["name"], name);
    EXPECT_EQ(listed[0]["kind"], "vor-import");
    // The size is in bytes, so the ü in the document counts as two.
    EXPECT_EQ(listed[0]["size"], document.size());
    // A backup carries the modification time of data.json, not the moment of copying. The list
    // thus tells how old the data is.
    auto data_time = platform::modified_millis(user.data_folder() / "data.json");
    ASSERT_TRUE(data_time);
    EXPECT_EQ(listed[0]["modified"], *data_time);

    EXPECT_EQ(answer_for(run, 7)["err"], "Ungültiger Name der Sicherung.");
    EXPECT_EQ(answer_for(run, 8)["err"], "Ungültiger Name der Sicherung.");
    EXPECT_EQ(answer_for(run, 9)["err"], "Sicherung nicht lesbar: " + testing::file_not_found_text());

    // A second run has nothing in memory from the first, so the content can only come from the
    // file on disk.
    auto again = testing::run_cmdhost({}, request(1, "read_backup", {{"name", name}}) +
                                              request(2, "backup_now", {{"kind", "auto"}}) +
                                              request(3, "list_backups", Json::object()));
    EXPECT_EQ(answer_for(again, 1)["ok"], document);
    EXPECT_TRUE(answer_for(again, 2)["ok"].get<std::string>().starts_with("auto-"));
    Json kinds = Json::array();
    Json listed_again = answer_for(again, 3)["ok"];
    for (const Json& entry : listed_again) kinds.push_back(entry["kind"]);
    // Same data.json, same time: auto comes first.
    EXPECT_EQ(kinds, Json::parse(R"(["auto","vor-import"])"));
}

TEST_F(BackupHost, ExportAndImportGoThroughTheScriptedDialog) {
    testing::TempDir files;
    // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
    // and the "e" would become part of it.
    const std::string content = "{\"format\":\"velquor\",\"text\":\"Gr\xC3\xBC\xC3\x9F" "e\\n\"}\n";
    // The scripted answer has no extension, and the export must add ".velquor" and report the path
    // it really wrote.
    user.env().set("VELQUOR_CMDHOST_DIALOG", (files.path() / "export").string());
    auto run = testing::run_cmdhost({}, request(1, "export_save", {{"content", content}, {"name", "v.velquor"}}));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    auto written = files.path() / "export.velquor";
    EXPECT_EQ(answer_for(run, 1)["ok"], written.string());
    EXPECT_EQ(read_file(written), content);
    auto dialogs = dialog_lines(run);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], Json::parse(R"({"save":true,"title":"VELQUOR-Sicherung speichern",
        "proposedName":"v.velquor","defaultExtension":"velquor","folder":"",
        "types":[{"name":"VELQUOR-Sicherung","patterns":["*.velquor"]},{"name":"Alle Dateien","patterns":["*"]}]})"));

    // The same variable now answers the open dialog, so the import reads back what the export
    // wrote. This dialog also offers *.json, which the save dialog does not.
    user.env().set("VELQUOR_CMDHOST_DIALOG", written.string());
    auto imported = testing::run_cmdhost({}, request(1, "import_pick", Json::object()));
    EXPECT_EQ(answer_for(imported, 1)["ok"], content);
    dialogs = dialog_lines(imported);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], Json::parse(R"({"save":false,"title":"VELQUOR-Sicherung öffnen",
        "proposedName":"","defaultExtension":"velquor","folder":"",
        "types":[{"name":"VELQUOR-Sicherung","patterns":["*.velquor","*.json"]},{"name":"Alle Dateien","patterns":["*"]}]})"));

    // One byte over 20 MiB, 20971521 bytes in all. The file must be refused with a message of its
    // own; its content, blanks only, is never judged.
    write_file(written, std::string(20 * 1024 * 1024 + 1, ' '));
    auto too_large = testing::run_cmdhost({}, request(1, "import_pick", Json::object()));
    EXPECT_EQ(answer_for(too_large, 1)["err"], "Die Datei ist zu groß für eine Sicherung.");
}

// Typed without its extension, the name led past the dialog's question about
// an existing file: the dialog comes again with the whole name, in that
// folder, and only its answer replaces the file.
TEST_F(BackupHost, ExportOverAnExistingFileTypedWithoutExtensionAsksFirst) {
    testing::TempDir files;
    const auto existing = files.path() / "meine.velquor";
    write_file(existing, "older export");
    // One answer per line: the first dialog gets "meine" and the second the full path
    // "meine.velquor".
    user.env().set("VELQUOR_CMDHOST_DIALOG", (files.path() / "meine").string() + "\n" + existing.string());
    auto run = testing::run_cmdhost({}, request(1, "export_save", {{"content", "{}"}, {"name", "v.velquor"}}));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    auto dialogs = dialog_lines(run);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0]["proposedName"], "v.velquor");
    EXPECT_EQ(dialogs[1]["proposedName"], "meine.velquor");
    EXPECT_EQ(dialogs[1]["folder"], files.path().string());
    EXPECT_EQ(dialogs[1]["title"], "VELQUOR-Sicherung speichern");
    EXPECT_EQ(answer_for(run, 1)["ok"], existing.string());
    EXPECT_EQ(read_file(existing), "{}");
    // The name as typed must not have been written on the way to the second dialog.
    EXPECT_FALSE(std::filesystem::exists(files.path() / "meine"));
}

TEST_F(BackupHost, CancelledDialogsAnswerNull) {
    testing::TempDir files;
    // With no answer scripted, a dialog counts as cancelled. Cancelling is no error: the answer is
    // ok with null, and both dialogs were still shown.
    user.env().unset("VELQUOR_CMDHOST_DIALOG");
    auto run = testing::run_cmdhost({}, request(1, "export_save", {{"content", "{}"}, {"name", "v.velquor"}}) +
                                            request(2, "import_pick", Json::object()));
    EXPECT_EQ(answer_for(run, 1), Json::parse(R"({"id":1,"ok":null})"));
    EXPECT_EQ(answer_for(run, 2), Json::parse(R"({"id":2,"ok":null})"));
    EXPECT_EQ(dialog_lines(run).size(), 2u);
}

TEST_F(BackupHost, ExportWithBadArgumentsShowsNoDialog) {
    testing::TempDir files;
    // An answer is ready here, so if a dialog did open, a file could be written. The empty dialog
    // list and the empty folder together show that the arguments are checked first.
    user.env().set("VELQUOR_CMDHOST_DIALOG", (files.path() / "x.velquor").string());
    auto run = testing::run_cmdhost({}, request(1, "export_save", {{"content", "{}"}}) +
                                            request(2, "export_save", {{"name", "v.velquor"}}) +
                                            request(3, "export_save", {{"content", 5}, {"name", "v.velquor"}}));
    EXPECT_EQ(answer_for(run, 1)["err"],
              "invalid args `name` for command `export_save`: command export_save missing required key name");
    EXPECT_EQ(answer_for(run, 2)["err"],
              "invalid args `content` for command `export_save`: command export_save missing required key content");
    EXPECT_EQ(answer_for(run, 3)["err"],
              "invalid args `content` for command `export_save`: invalid type: integer `5`, expected a string");
    EXPECT_TRUE(dialog_lines(run).empty());
    EXPECT_TRUE(std::filesystem::is_empty(files.path()));
}

} // namespace
} // namespace velquor
