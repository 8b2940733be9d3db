/*
 * Sets modification times and reads them back in milliseconds since 1970, for files and folders
 * and for times on both sides of the epoch. A separate test covers a path that does not exist.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "platform/file_time.h"
#include "support/os_error.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

struct TimeCase {
    const char* name;
    std::int64_t millis;
};

void PrintTo(const TimeCase& c, std::ostream* out) { *out << c.name << " (" << c.millis << ")"; }

class ModificationTime : public ::testing::TestWithParam<TimeCase> {
protected:
    testing::TempDir dir_;
};

TEST_P(ModificationTime, WhatIsSetIsReadBackToTheMillisecond) {
    // Folders get a turn of their own because Windows opens them only with an extra flag,
    // FILE_FLAG_BACKUP_SEMANTICS.
    for (const auto& path : {dir_.path() / "file.json", dir_.path() / "folder"}) {
        if (path.filename() == "folder") std::filesystem::create_directory(path);
        else testing::write_file(path, "{}");
        // Must come after the file is written, as writing sets the time to now.
        ASSERT_FALSE(platform::set_modified_millis(path, GetParam().millis)) << path;
        auto read = platform::modified_millis(path);
        ASSERT_TRUE(read) << read.error().message();
        EXPECT_EQ(*read, GetParam().millis) << path;
    }
}

// Negative times need rounding down, not towards zero: -1 is second -1 plus 999 ms, and
// -14182979999 is second -14182980 plus 1 ms.
INSTANTIATE_TEST_SUITE_P(Times, ModificationTime,
                         ::testing::Values(TimeCase{"epoch", 0}, TimeCase{"with_millis", 1614834367890},
                                           TimeCase{"last_milli_before_1970", -1},
                                           TimeCase{"before_1970_with_millis", -14182979999},
                                           TimeCase{"far_future", 4102444800123}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModificationTimeErrors, AMissingFileIsAnErrorBothWays) {
    testing::TempDir dir;
    auto missing = dir.path() / "missing.json";
    auto read = platform::modified_millis(missing);
    ASSERT_FALSE(read);
    EXPECT_EQ(io_error_text(read.error()), testing::file_not_found_text());
    // Setting a time must fail here and not create the file.
    EXPECT_TRUE(platform::set_modified_millis(missing, 0));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
} // namespace velquor
