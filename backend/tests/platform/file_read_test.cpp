// Reading and copying only regular files, on both systems alike.
#include <gtest/gtest.h>

#include "platform/file_read.h"
#include "support/os_error.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

// Folds text, limit and system error into one string so that a single table can hold every
// expectation. The "text " prefix keeps file content from passing for an error message. The limit
// is asked about first, since only the other failures are described by their error code.
std::string outcome(const std::expected<std::string, platform::ReadFailure>& read) {
    if (read) return "text " + *read;
    if (read.error().too_large()) return "too large";
    return io_error_text(read.error().error);
}

TEST(FileRead, AnswersTheRegularFileWithinItsLimitOrSaysWhyNot) {
    testing::TempDir dir;
    testing::write_file(dir.path() / "note.txt", "aus\n");
    std::filesystem::create_directories(dir.path() / "folder");
    // A gigabyte that costs no disk: it must be refused by its length, not read.
    testing::write_file(dir.path() / "huge.bin", "x");
    std::filesystem::resize_file(dir.path() / "huge.bin", std::uintmax_t{1} << 30);

    struct Case {
        const char* name;
        std::uintmax_t limit;
        std::string want;
    };
    // The limit is inclusive: "aus\n" has 4 bytes, so 4 lets it through and 3 refuses it. A folder
    // must give the same error text on both systems.
    const Case cases[] = {
        {"note.txt", platform::no_read_limit, "text aus\n"},
        {"note.txt", 4, "text aus\n"},
        {"note.txt", 3, "too large"},
        {"huge.bin", 64 * 1024, "too large"},
        {"folder", platform::no_read_limit, "Is a directory (os error 21)"},
        {"missing.txt", platform::no_read_limit, testing::file_not_found_text()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(platform::read_regular_file(dir.path() / c.name, c.limit)), c.want) << c.name << " " << c.limit;
}

TEST(FileRead, CopiesARegularFileIntoANewOneOnly) {
    testing::TempDir dir;
    // 200,002 bytes, with a two-byte UTF-8 character at the very end, so a copy that stops early
    // or converts text would differ.
    const std::string content = std::string(200'000, 'a') + "\xC3\xA4";
    testing::write_file(dir.path() / "data.json", content);
    // The copy answers an error code, so false means success.
    EXPECT_FALSE(platform::copy_regular_file(dir.path() / "data.json", dir.path() / "copy.json"));
    EXPECT_EQ(testing::read_file(dir.path() / "copy.json"), content);

    testing::write_file(dir.path() / "taken.json", "keep");
    // An existing target is an error, and its content must survive the attempt.
    EXPECT_TRUE(platform::copy_regular_file(dir.path() / "data.json", dir.path() / "taken.json"));
    EXPECT_EQ(testing::read_file(dir.path() / "taken.json"), "keep");

    std::filesystem::create_directories(dir.path() / "folder");
    auto from_folder = platform::copy_regular_file(dir.path() / "folder", dir.path() / "from-folder.json");
    EXPECT_TRUE(from_folder == std::errc::is_a_directory) << from_folder.message();
    // A refused source must not leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "from-folder.json"));
}

} // namespace
} // namespace velquor
