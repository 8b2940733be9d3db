/*
 * Checks how files are replaced and flushed on Windows, above all while another handle has the
 * target open. Readers are opened with CreateFileW so that each test picks the sharing mode
 * itself, and the same handle is read again after the write to see which content it still shows.
 * Error cases compare the system's error number at the end of the message.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/durable_file.h"
#include "platform/windows/unique_handle.h"
#include "store/atomic_write.h"
#include "support/temp_env.h"
#include "util/path_text.h"

namespace velquor {
namespace {

using testing::read_file;
using testing::write_file;

// The sharing flags say what others may do to the file while this handle is open; without
// FILE_SHARE_DELETE they can't rename or delete it. A failure comes back as INVALID_HANDLE_VALUE,
// which the callers check before they go on.
HANDLE open_for_reading(const std::filesystem::path& path, DWORD sharing) {
    return CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string read_through(HANDLE handle) {
    // Enough for the short texts of these tests; anything past 64 bytes would be cut off.
    char buffer[64];
    DWORD got = 0;
    // Rewinds first, so the answer starts at the beginning of the file wherever the handle stood.
    SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) return "<read failed>";
    return std::string(buffer, got);
}

TEST(WindowsAtomicWrite, ReplacesAnExistingFileAndLeavesNoTempBehind) {
    testing::TempDir dir;
    auto target = dir.path() / "data.json";
    // At 27 bytes this is longer than "new", so a tail left over from it would show.
    write_file(target, "an older and longer content");
    ASSERT_TRUE(write_atomic(target, "new"));
    EXPECT_EQ(read_file(target), "new");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data.tmp"));
    ASSERT_TRUE(write_atomic(target, "newer"));
    EXPECT_EQ(read_file(target), "newer");
}

struct ReaderCase {
    const char* name;
    DWORD sharing; // how the other process opened the target
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

// The order of a directory listing is unspecified, so compare the result as it is only where a
// single name is expected.
std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

class WhileAReaderHoldsTheTarget : public ::testing::TestWithParam<ReaderCase> {};

// The system may refuse to replace a file that is open. Either way nothing
// is lost: the target is old or new in full, the reader's view stays whole,
// a refused write leaves no temporary file behind, and the next save after
// the reader let go goes through.
TEST_P(WhileAReaderHoldsTheTarget, TheWriteIsWholeOrRefusedWithoutDamage) {
    testing::TempDir dir;
    auto target = dir.path() / "engine.tsv";
    write_file(target, "old");
    {
        // The handle lives until the end of this block, so the second write below meets a file
        // that nobody holds.
        platform::KernelHandle reader(open_for_reading(target, GetParam().sharing));
        ASSERT_NE(reader.get(), INVALID_HANDLE_VALUE);
        auto written = write_atomic(target, "new");
        if (written) {
            EXPECT_EQ(read_file(target), "new");
        } else {
            // 5 is ERROR_ACCESS_DENIED, the one refusal accepted here; any other error fails the
            // test.
            EXPECT_TRUE(written.error().ends_with("(os error 5)")) << written.error();
            EXPECT_EQ(read_file(target), "old");
        }
        EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"engine.tsv"});
        // An open handle stays with the file it was opened on, not with the name, so it shows the
        // old text even after a successful replace.
        EXPECT_EQ(read_through(reader.get()), "old");
    }
    auto again = write_atomic(target, "newer");
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(read_file(target), "newer");
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"engine.tsv"});
}

INSTANTIATE_TEST_SUITE_P(
    Sharing, WhileAReaderHoldsTheTarget,
    ::testing::Values(ReaderCase{"read_write_delete", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
                      ReaderCase{"read_write", FILE_SHARE_READ | FILE_SHARE_WRITE},
                      ReaderCase{"read", FILE_SHARE_READ}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsDurableFile, TheTempFileCanBeRewrittenWhileSomeoneReadsIt) {
    testing::TempDir dir;
    auto file = dir.path() / "data.tmp";
    write_file(file, "first");
    platform::KernelHandle reader(open_for_reading(file, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    ASSERT_NE(reader.get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform::write_flushed(file, "second"));
    // Unlike the atomic replace, this writes into the existing file, so a handle opened before
    // sees the new text.
    EXPECT_EQ(read_through(reader.get()), "second");
}

TEST(WindowsDurableFile, NonAsciiFolderNamesStayUnicode) {
    testing::TempDir dir;
    auto folder = dir.path() / path_from_utf8("Grüße €");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(write_atomic(folder / "data.json", "{}"));
    // Asks Windows directly with a wide path written in escapes, so the check does not depend on
    // the UTF-8 conversion that made the folder.
    DWORD attributes = GetFileAttributesW((dir.path().wstring() + L"\\Gr\u00fc\u00dfe \u20ac\\data.json").c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
}

TEST(WindowsDurableFile, MissingFolderIsTheSystemsError) {
    testing::TempDir dir;
    auto written = write_atomic(dir.path() / "absent" / "data.json", "{}");
    ASSERT_FALSE(written);
    // 3 is ERROR_PATH_NOT_FOUND: the folder is missing, not just the file, and the write does not
    // create it.
    EXPECT_TRUE(written.error().ends_with("(os error 3)")) << written.error();
}

} // namespace
} // namespace velquor
