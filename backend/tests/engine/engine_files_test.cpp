/*
 * Checks that `read_utf8_file` answers either the whole content of a file or a failure, so that an
 * empty file can be told from one that cannot be read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "store/file_text.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

struct ReadCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> arrange;
    std::optional<std::string> text; // nothing: the file counts as unreadable
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadUtf8File : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadUtf8File, AnswersTheWholeTextOrNothing) {
    testing::TempDir dir;
    auto path = dir.path() / "engine-file.txt";
    GetParam().arrange(path);
    auto text = read_utf8_file(path);
    // The result is reduced to an optional: the cases compare the text or the fact of failure, not
    // the reason for it.
    EXPECT_EQ(text ? std::optional<std::string>(*text) : std::nullopt, GetParam().text);
}

// No newline is converted and no text is shortened. "ok\xc3" ends in the first byte of a two-byte
// character, so the file is refused as a whole and the valid "ok" is not returned.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadUtf8File,
    ::testing::Values(
        ReadCase{"text_byte_for_byte", [](const auto& p) { testing::write_file(p, "a\r\nä\t\n\n"); }, "a\r\nä\t\n\n"},
        ReadCase{"empty_file", [](const auto& p) { testing::write_file(p, ""); }, ""},
        ReadCase{"larger_than_one_read", [](const auto& p) { testing::write_file(p, std::string(100000, 'x')); },
                 std::string(100000, 'x')},
        ReadCase{"missing", [](const auto&) {}, std::nullopt},
        ReadCase{"not_utf8", [](const auto& p) { testing::write_file(p, "ok\xc3"); }, std::nullopt},
        // Opening a folder succeeds on some systems; reading it fails, and that
        // is no empty text.
        ReadCase{"a_folder_of_that_name", [](const auto& p) { std::filesystem::create_directories(p); },
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velquor
