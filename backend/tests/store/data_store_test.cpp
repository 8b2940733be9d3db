/*
 * Tests load_data and save_data on real files in an isolated user's data folder. Saving checks the
 * JSON and its schemaVersion, replaces data.json with the exact text given, then writes engine.tsv
 * derived from it. Loading answers the text of data.json unchanged and writes engine.tsv anew. The
 * two differ in strictness and in how they treat a failed engine.tsv: saving reports it, loading
 * carries on. Write failures are provoked by folders placed where the next temporary file would
 * go.
 */
#include <gtest/gtest.h>

#include "commands/data_files.h"
#include "store/temp_files.h"
#include "support/os_error.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

using testing::read_file;
using testing::write_file;

// A folder where the `ahead`-th next atomic write of `target` in this process
// puts its temporary file: that write then fails as when no file can be
// created there. The names count up, one per write.
void block_temp_file(const std::filesystem::path& target, int ahead = 1) {
    // Asking for a name uses up one count itself. If it ends in "data.json.500-7.tmp", the next
    // write takes 8, so ahead = 1 puts the folder at "data.json.500-8.tmp".
    std::string made = temp_path_for(target).string();
    // Searched from the end, since folders in the path may have hyphens too.
    size_t dash = made.rfind('-');
    std::uint64_t count = std::stoull(made.substr(dash + 1));
    std::filesystem::create_directory(made.substr(0, dash + 1) + std::to_string(count + ahead) + ".tmp");
}

class DataStore : public ::testing::Test {
protected:
    testing::IsolatedUser user;
    std::filesystem::path data_json() const { return user.data_folder() / "data.json"; }
    std::filesystem::path engine_tsv() const { return user.data_folder() / "engine.tsv"; }
};

TEST_F(DataStore, FirstStartCreatesTheFolderAndWritesNothing) {
    // A missing data.json is no error: the answer is an empty text, which the caller can tell from
    // any stored document, as an empty file counts as damaged.
    auto loaded = load_data();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, "");
    EXPECT_TRUE(std::filesystem::is_directory(user.data_folder()));
    EXPECT_FALSE(std::filesystem::exists(engine_tsv()));

    ASSERT_TRUE(save_data(R"({"schemaVersion":1})"));
    EXPECT_EQ(read_file(data_json()), R"({"schemaVersion":1})");
    EXPECT_TRUE(read_file(engine_tsv()).starts_with("# Velquor engine.tsv v1"));
}

TEST_F(DataStore, FormattedTextIsStoredAndLoadedByteForByte) {
    // Mixed line ends, odd spacing, blank lines at the end and the same letter both raw and
    // escaped: parsing the text and writing it out again would change at least one of them.
    const std::string text = "{\n  \"schemaVersion\" : 1,\r\n  \"snippets\": [ ],\n  \"x\": \"\xC3\xA4\\u00e4\"\n}\n\n";
    ASSERT_TRUE(save_data(text));
    EXPECT_EQ(read_file(data_json()), text);
    auto loaded = load_data();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, text);
}

struct SaveRefusal {
    std::string json;
    std::string message_start;
};

void PrintTo(const SaveRefusal& c, std::ostream* os) { *os << ::testing::PrintToString(c.json); }

// The parameter comes through WithParamInterface because DataStore already derives from Test;
// TestWithParam would bring in a second Test base.
class SaveRefused : public DataStore, public ::testing::WithParamInterface<SaveRefusal> {};

TEST_P(SaveRefused, NothingIsWritten) {
    // The old content is not JSON, so the refusal depends on the new text alone, and any write
    // would show.
    write_file(data_json(), "previous");
    auto saved = save_data(GetParam().json);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().starts_with(GetParam().message_start)) << saved.error();
    EXPECT_EQ(read_file(data_json()), "previous");
    EXPECT_FALSE(std::filesystem::exists(engine_tsv()));
    EXPECT_FALSE(std::filesystem::exists(user.data_folder() / "data.tmp"));
}

const std::string unknown_schema_text = "Unbekannte Schema-Version, es wurde nichts gespeichert.";

// Only the integer 1 is accepted: 1.0 and 1e0 are equal in value but are refused as floating-point
// numbers. Text that does not parse as a whole gets the other message, including a byte order
// mark, a number beyond double's range and anything after the document. The lengths keep the null
// bytes in the text: 19 characters of JSON, one null and "garbage" make 27; 33 and one null make
// 34.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRefused,
    ::testing::Values(SaveRefusal{R"({"schemaVersion":1.0})", unknown_schema_text},
                      SaveRefusal{R"({"schemaVersion":1e0})", unknown_schema_text},
                      SaveRefusal{R"({"schemaVersion":2})", unknown_schema_text},
                      SaveRefusal{R"({"schemaVersion":"1"})", unknown_schema_text},
                      SaveRefusal{R"({"schemaVersion":-1})", unknown_schema_text},
                      SaveRefusal{R"({"other":1})", unknown_schema_text},
                      SaveRefusal{R"([1])", unknown_schema_text},
                      SaveRefusal{R"({"schemaVersion":1} x)", "Ungültige Daten: "},
                      SaveRefusal{"\xEF\xBB\xBF{\"schemaVersion\":1}", "Ungültige Daten: "},
                      SaveRefusal{R"({"schemaVersion":)", "Ungültige Daten: "},
                      SaveRefusal{"", "Ungültige Daten: "},
                      SaveRefusal{R"({"schemaVersion":1,"x":-1e999})", "Ungültige Daten: "},
                      SaveRefusal{std::string("{\"schemaVersion\":1}\0garbage", 27), "Ungültige Daten: "},
                      SaveRefusal{std::string("{\"schemaVersion\":1,\"snippets\":[]}\0", 34), "Ungültige Daten: "}));

TEST_F(DataStore, ParseErrorsNameLineAndColumn) {
    auto saved = save_data("{\n  \"schemaVersion\": 1,\n  oops\n}");
    ASSERT_FALSE(saved);
    // The message counts lines from 1: "oops" stands on the third.
    EXPECT_NE(saved.error().find("line 3, column"), std::string::npos) << saved.error();
}

struct LoadCase {
    std::string content;
    std::string error_start; // empty: loads and answers the content
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.content); }

class Load : public DataStore, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(Load, AnswersAsSpecified) {
    write_file(data_json(), GetParam().content);
    auto loaded = load_data();
    // engine.tsv tells the two outcomes apart: a load that succeeds writes it, a refused one must
    // not, so nothing is derived from a document that was turned away.
    if (GetParam().error_start.empty()) {
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(*loaded, GetParam().content);
        EXPECT_TRUE(std::filesystem::exists(engine_tsv()));
    } else {
        ASSERT_FALSE(loaded);
        EXPECT_TRUE(loaded.error().starts_with(GetParam().error_start)) << loaded.error();
        EXPECT_FALSE(std::filesystem::exists(engine_tsv()));
    }
    // Whatever the outcome, loading leaves data.json as it was, so a damaged or newer file can
    // still be recovered.
    EXPECT_EQ(read_file(data_json()), GetParam().content);
}

const std::string newer_text = "data.json stammt von einer neueren Version. Bitte VELQUOR aktualisieren.";

// Loading is more lenient than saving: only an integer above 1 counts as newer, while 2.0, "2",
// -3, a missing version or a document that is no object still load. 99999999999 does not fit 32
// bits and must not wrap to a small number. Bytes that are not UTF-8 (\xC3 needs a continuation
// byte, \x28 is none) give "nicht lesbar", broken JSON gives "beschädigt". The last text is 19
// characters and four nulls, 23.
INSTANTIATE_TEST_SUITE_P(
    Cases, Load,
    ::testing::Values(LoadCase{R"({"schemaVersion":1})", ""},
                      LoadCase{R"({"schemaVersion":2})", newer_text},
                      LoadCase{R"({"schemaVersion":99999999999})", newer_text},
                      LoadCase{R"({"schemaVersion":2.0})", ""},
                      LoadCase{R"({"schemaVersion":"2"})", ""},
                      LoadCase{R"({"schemaVersion":-3})", ""},
                      LoadCase{R"({"schemaVersion":0})", ""},
                      LoadCase{R"({})", ""},
                      LoadCase{R"([])", ""},
                      LoadCase{R"("just a text")", ""},
                      LoadCase{" {\"schemaVersion\":1}\n", ""},
                      LoadCase{R"({"schemaVersion":1}{})", "data.json ist beschädigt: "},
                      LoadCase{"\xEF\xBB\xBF{\"schemaVersion\":1}", "data.json ist beschädigt: "},
                      LoadCase{"", "data.json ist beschädigt: "},
                      LoadCase{R"({"schemaVersion":1,"x":1e400})", "data.json ist beschädigt: "},
                      LoadCase{"{\"schemaVersion\":1,\"t\":\"\xC3\x28\"}", "data.json nicht lesbar: "},
                      LoadCase{std::string("{\"schemaVersion\":1}\0\0\0\0", 23), "data.json ist beschädigt: "}));

TEST_F(DataStore, AFolderInPlaceOfDataJsonIsUnreadableNotDamaged) {
    std::filesystem::create_directories(data_json());
    auto loaded = load_data();
    ASSERT_FALSE(loaded);
    // 21 is the Linux number for a folder read as a file. The text must not say "beschädigt",
    // since no content was read that could be judged.
    EXPECT_EQ(loaded.error(), "data.json nicht lesbar: Is a directory (os error 21)");
    EXPECT_TRUE(std::filesystem::is_directory(data_json()));
    EXPECT_FALSE(std::filesystem::exists(engine_tsv()));
}

TEST_F(DataStore, ANonObjectDocumentGivesHeaderAndGlobalLinesOnly) {
    write_file(data_json(), "[]");
    ASSERT_TRUE(load_data());
    std::string tsv = read_file(engine_tsv());
    // Each line ends in a newline, so counting them counts the lines; a document without snippets
    // adds none of its own.
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 6) << tsv;
}

TEST_F(DataStore, LoadIgnoresAnEngineFileThatCannotBeWritten) {
    // This also creates the data folder, which must exist before the blocking folder can be made
    // in it.
    write_file(data_json(), R"({"schemaVersion":1})");
    block_temp_file(engine_tsv());
    auto loaded = load_data();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, R"({"schemaVersion":1})");
    // engine.tsv is derived from data.json, so failing to write it must not keep the user from the
    // data.
    EXPECT_FALSE(std::filesystem::exists(engine_tsv()));
}

TEST_F(DataStore, SaveReportsTheEngineFileWriteAfterDataJsonIsReplaced) {
    // Nothing has been saved yet, so the folder has to be made here for the blocking folder to
    // have a parent.
    std::filesystem::create_directories(user.data_folder());
    // One count serves all targets: if the name asked for here gets 7, data.json is written with 8
    // and engine.tsv with 9, the blocked one.
    block_temp_file(engine_tsv(), 2); // data.json's write comes first
    auto saved = save_data(R"({"schemaVersion":1,"n":2})");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), testing::is_a_directory_text());
    // An error from save_data therefore does not mean that nothing was stored: data.json is not
    // put back.
    EXPECT_EQ(read_file(data_json()), R"({"schemaVersion":1,"n":2})");
}

TEST_F(DataStore, UnwritableDataJsonKeepsTheOldFileAndEngineFile) {
    ASSERT_TRUE(save_data(R"({"schemaVersion":1})"));
    std::string old_tsv = read_file(engine_tsv());
    // One ahead blocks data.json, the first write of a save. The save ends there, so engine.tsv
    // still matches the data.json that stayed.
    block_temp_file(data_json());
    auto saved = save_data(R"({"schemaVersion":1,"settings":{"theme":"dark"}})");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), testing::is_a_directory_text());
    EXPECT_EQ(read_file(data_json()), R"({"schemaVersion":1})");
    EXPECT_EQ(read_file(engine_tsv()), old_tsv);
}

TEST_F(DataStore, UnsetAppdataReachesBothCommands) {
    for (auto name : {"APPDATA", "XDG_CONFIG_HOME", "HOME"}) user.env().unset(name);
    // Both commands pass on the folder's error unchanged, without a prefix about data.json.
    EXPECT_EQ(load_data().error(), "APPDATA ist nicht gesetzt");
    EXPECT_EQ(save_data(R"({"schemaVersion":1})").error(), "APPDATA ist nicht gesetzt");
}

} // namespace
} // namespace velquor
