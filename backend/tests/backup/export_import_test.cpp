/*
 * Drives export and import through a recording context that answers the file dialogs, with files
 * in a temporary folder. A test first sets the answer, a path or a cancel, then calls the blocking
 * function, and afterwards checks the result, the disk and the dialogs that were asked for.
 * Results have three outcomes: an error text, an empty success when the user cancelled, or a
 * value. For an export the value is the path actually written, for an import the text of the file.
 */
#include <gtest/gtest.h>

#include "backup/export_import.h"
#include "store/file_text.h"
#include "support/os_error.h"
#include "support/recording_context.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

using testing::read_file;
using testing::write_file;

// Also used to explain failed assertions on "result && *result". Those fail for a cancelled dialog
// as well, where error() would be undefined; this prints "(no error)" instead.
template <typename T>
std::string error_of(const std::expected<T, std::string>& result) {
    return result ? std::string("(no error)") : result.error();
}

class ExportImport : public ::testing::Test {
protected:
    testing::TempDir dir;
    testing::RecordingContext context;

    // The order of the entries is unspecified, so tests use only the count or emptiness. It shows
    // stray files that a check of one path would miss.
    std::vector<std::filesystem::path> files() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) found.push_back(entry.path());
        return found;
    }
};

// Takes one list of patterns for each of the two file types, in the order of the dialog. The count
// is asserted first because the lines after it index into types.
void expect_types(const FileDialog& dialog, const std::vector<std::vector<std::string>>& patterns) {
    ASSERT_EQ(dialog.types.size(), 2u);
    EXPECT_EQ(dialog.types[0].name, "VELQUOR-Sicherung");
    EXPECT_EQ(dialog.types[1].name, "Alle Dateien");
    EXPECT_EQ(dialog.types[0].patterns, patterns[0]);
    EXPECT_EQ(dialog.types[1].patterns, patterns[1]);
}

TEST_F(ExportImport, ExportAsksWithTheSaveSettingsAndWritesTheExactBytes) {
    // No byte order mark is added, line ends and non-ASCII text stay as they are.
    const std::string content = "{\r\n  \"app\": \"VELQUOR\",\n  \"text\": \"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\"\n}";
    auto target = dir.path() / "velquor-export-2026-12-17.velquor";
    context.answer_dialogs_with(target);
    auto saved = export_save_blocking(context, content, "velquor-export-2026-12-17.velquor");
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(*saved, target.string());
    EXPECT_EQ(read_file(target), content);

    auto dialogs = context.dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, "VELQUOR-Sicherung speichern");
    EXPECT_EQ(dialogs[0].proposed_name, "velquor-export-2026-12-17.velquor");
    EXPECT_EQ(dialogs[0].default_extension, "velquor");
    expect_types(dialogs[0], {{"*.velquor"}, {"*"}});
}

TEST_F(ExportImport, ExportReplacesAnExistingFileWhole) {
    auto target = dir.path() / "old.velquor";
    // Far longer than the new content, so writing over the start without truncating would leave a
    // tail of "x". The dialog's answer also differs from the proposed name, and the answer must
    // win.
    write_file(target, std::string(4096, 'x'));
    context.answer_dialogs_with(target);
    auto saved = export_save_blocking(context, "{}", "new.velquor");
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(*saved, target.string());
    EXPECT_EQ(read_file(target), "{}");
}

TEST_F(ExportImport, CancelledExportWritesNothing) {
    context.answer_dialogs_with(std::nullopt);
    auto saved = export_save_blocking(context, "{}", "x.velquor");
    ASSERT_TRUE(saved) << saved.error();
    // Cancelling is a success without a value, so callers can tell it from a failed write.
    EXPECT_FALSE(saved->has_value());
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(context.dialogs().size(), 1u);
}

TEST_F(ExportImport, TypedNameWithoutExtensionGetsTheOfferedOne) {
    context.answer_dialogs_with(dir.path() / "meine-daten");
    auto saved = export_save_blocking(context, "{\"a\":1}", "x.velquor");
    ASSERT_TRUE(saved && *saved) << error_of(saved);
    // The caller is told the completed path, not the one typed. The single file checked below
    // shows that nothing was written under the bare name.
    EXPECT_EQ(**saved, (dir.path() / "meine-daten.velquor").string());
    EXPECT_EQ(read_file(dir.path() / "meine-daten.velquor"), "{\"a\":1}");
    EXPECT_EQ(files().size(), 1u);
}

TEST_F(ExportImport, ExistingFileReachedOnlyByTheExtensionIsKeptWhenTheSecondDialogIsCancelled) {
    write_file(dir.path() / "meine.velquor", "older export");
    // The first answer becomes meine.velquor once the extension is added. That file exists, but
    // the user picked "meine" and has not agreed to replace it, so a second dialog asks, and here
    // it is cancelled.
    context.answer_dialogs_in_turn({dir.path() / "meine", std::nullopt});
    auto saved = export_save_blocking(context, "{}", "x.velquor");
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_FALSE(saved->has_value());
    EXPECT_EQ(read_file(dir.path() / "meine.velquor"), "older export");
    EXPECT_EQ(files().size(), 1u);
    auto dialogs = context.dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    // The second dialog starts from the completed name in the folder chosen before, not from the
    // name first proposed.
    EXPECT_EQ(dialogs[1].proposed_name, "meine.velquor");
    EXPECT_EQ(dialogs[1].folder, dir.path());
}

struct ExtensionCase {
    std::string chosen;
    std::string written;
};

void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.chosen; }

class DefaultExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(DefaultExtension, IsAddedOnlyToANameWithoutOne) {
    EXPECT_EQ(with_default_extension(GetParam().chosen, "velquor"), std::filesystem::path(GetParam().written));
}

// Only the last part of the path counts: the dot in the folder a.b is ignored, and a leading dot
// as in .daten does not begin an extension. Any other extension is left alone, even .2026, which
// was hardly meant as one.
INSTANTIATE_TEST_SUITE_P(ExportImport, DefaultExtension,
                         ::testing::Values(ExtensionCase{"/home/u/daten", "/home/u/daten.velquor"},
                                           ExtensionCase{"/home/u/daten.velquor", "/home/u/daten.velquor"},
                                           ExtensionCase{"/home/u/daten.json", "/home/u/daten.json"},
                                           ExtensionCase{"/home/u/a.b/daten", "/home/u/a.b/daten.velquor"},
                                           ExtensionCase{"/home/u/.daten", "/home/u/.daten.velquor"},
                                           ExtensionCase{"/home/u/sicherung.2026", "/home/u/sicherung.2026"}));

TEST_F(ExportImport, ExportThatCannotBeWrittenSaysWhy) {
    // The export does not create missing parent folders; it reports the failure.
    context.answer_dialogs_with(dir.path() / "missing-folder" / "x.velquor");
    EXPECT_EQ(error_of(export_save_blocking(context, "{}", "x.velquor")),
              "Datei konnte nicht geschrieben werden: " + testing::missing_folder_text());
    std::filesystem::create_directories(dir.path() / "folder.velquor");
    context.answer_dialogs_with(dir.path() / "folder.velquor");
    EXPECT_EQ(error_of(export_save_blocking(context, "{}", "x.velquor")),
              "Datei konnte nicht geschrieben werden: " + testing::is_a_directory_text());
}

TEST_F(ExportImport, ImportAsksWithTheOpenSettings) {
    // Cancelling ends the import at once, so the settings of the dialog can be checked without a
    // file.
    context.answer_dialogs_with(std::nullopt);
    auto picked = import_pick_blocking(context);
    ASSERT_TRUE(picked) << picked.error();
    EXPECT_FALSE(picked->has_value());
    auto dialogs = context.dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, "VELQUOR-Sicherung öffnen");
    EXPECT_EQ(dialogs[0].proposed_name, "");
    EXPECT_EQ(dialogs[0].default_extension, "velquor");
    // Unlike the export, the import offers *.json together with *.velquor under the first type.
    expect_types(dialogs[0], {{"*.velquor", "*.json"}, {"*"}});
}

struct ImportCase {
    std::string label;
    std::string content;
    std::string error;      // empty: the content comes back unchanged
    size_t filler = 0;      // when set, the content is this many "a"
    // Large contents are built when asked for, so the case list holds only their length. A filler
    // of 0 means content is used, which is how the "empty" case yields an empty file.
    std::string bytes() const { return filler ? std::string(filler, 'a') : content; }
};

void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.label; }

class ImportFile : public ExportImport, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportFile, IsReadOrRefusedAndLeftAlone) {
    auto file = dir.path() / "import.velquor";
    const std::string content = GetParam().bytes();
    write_file(file, content);
    context.answer_dialogs_with(file);
    auto picked = import_pick_blocking(context);
    if (GetParam().error.empty()) {
        ASSERT_TRUE(picked && *picked) << error_of(picked);
        // Compared inside EXPECT_TRUE so that a failure prints the length and not 20 MiB of text.
        EXPECT_TRUE(**picked == content) << "length " << (*picked)->size();
    } else {
        EXPECT_EQ(error_of(picked), GetParam().error);
    }
    EXPECT_EQ(std::filesystem::file_size(file), content.size());
}

const std::string too_large_text = "Die Datei ist zu groß für eine Sicherung.";
const std::string not_utf8_text = "Datei nicht lesbar: stream did not contain valid UTF-8";

// The limit is inclusive: 20 * 1024 * 1024 = 20,971,520 bytes pass and one more is refused. The
// UTF-16 case needs its explicit length of 6 to keep the zero bytes. E2 82 lacks the last byte of
// a three-byte sequence, and ED A0 80 would encode the surrogate U+D800, which UTF-8 forbids. The
// labels become test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ExportImport, ImportFile,
    ::testing::Values(ImportCase{"empty", "", ""},
                      ImportCase{"byte_order_mark_kept", "\xEF\xBB\xBF{\"x\":\"\xC3\xA4\"}", ""},
                      ImportCase{"exactly_20_MiB", "", "", 20'971'520},
                      ImportCase{"one_byte_more", "", too_large_text, 20'971'521},
                      ImportCase{"utf16", std::string("\xFF\xFE{\0}\0", 6), not_utf8_text},
                      ImportCase{"latin1", "{\"x\":\"\xE4\"}", not_utf8_text},
                      ImportCase{"cut_sequence_at_the_end", "{}\xE2\x82", not_utf8_text},
                      ImportCase{"surrogate", "\xED\xA0\x80", not_utf8_text}),
    [](const auto& info) { return info.param.label; });

// The length is checked before reading; reading itself stops one byte past
// the limit, so a file that grows in between is refused all the same.
TEST_F(ExportImport, ReadingStopsOneBytePastTheLimit) {
    auto file = dir.path() / "grows.velquor";
    write_file(file, std::string(70'000, 'b'));
    // The file has 70,000 bytes, so even the last of these limits is one byte short.
    // read_utf8_file is called directly, because an import would already stop at its own check of
    // the length.
    for (std::uintmax_t limit : {std::uintmax_t{0}, std::uintmax_t{65'536}, std::uintmax_t{69'999}}) {
        auto read = read_utf8_file(file, limit);
        ASSERT_FALSE(read) << limit;
        EXPECT_TRUE(read.error().too_large) << limit;
    }
    // A limit equal to the size is enough: finding no byte beyond it proves that the file fits.
    for (std::uintmax_t limit : {std::uintmax_t{70'000}, std::uintmax_t{70'001}}) {
        auto read = read_utf8_file(file, limit);
        ASSERT_TRUE(read) << limit << ": " << read.error().text;
        EXPECT_EQ(read->size(), 70'000u);
    }
}

TEST_F(ExportImport, ImportOfWhatCannotBeReadSaysWhy) {
    context.answer_dialogs_with(dir.path() / "gone.velquor");
    // A missing file is reported with the bare system text, while the folder below gets "Datei
    // nicht lesbar: " in front.
    EXPECT_EQ(error_of(import_pick_blocking(context)), "No such file or directory (os error 2)");
    std::filesystem::create_directories(dir.path() / "folder.velquor");
    context.answer_dialogs_with(dir.path() / "folder.velquor");
    EXPECT_EQ(error_of(import_pick_blocking(context)), "Datei nicht lesbar: Is a directory (os error 21)");
}

TEST_F(ExportImport, ExportedFileImportsUnchanged) {
    const std::string content = "{\"format\":\"velquor-export\",\"t\":\"\xC3\x9F\"}\n";
    context.answer_dialogs_with(dir.path() / "rund");
    auto saved = export_save_blocking(context, content, "rund.velquor");
    ASSERT_TRUE(saved && *saved) << error_of(saved);
    // The import is answered with the path the export returned. The name chosen was "rund", but
    // the file is rund.velquor, so reusing the first answer would not find it.
    context.answer_dialogs_with(std::filesystem::path(**saved));
    auto picked = import_pick_blocking(context);
    ASSERT_TRUE(picked && *picked) << error_of(picked);
    EXPECT_EQ(**picked, content);
}

} // namespace
} // namespace velquor
