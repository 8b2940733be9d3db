#include <gtest/gtest.h>

#include "support/temp_env.h"
#include "util/path_text.h"

namespace velquor {
namespace {

// Names reach the disk under the characters they were given, on every system.
TEST(PathText, Utf8NamesRoundTripThroughTheFileSystem) {
    testing::TempDir dir;
    for (std::string name : {"plain", "Grüße", "€ and blanks", "日本語"}) {
        auto path = dir.path() / path_from_utf8(name);
        testing::write_file(path, name);
        EXPECT_EQ(utf8_of(path.filename()), name);
        bool listed = false;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            listed = listed || utf8_of(entry.path().filename()) == name;
        EXPECT_TRUE(listed) << name;
        EXPECT_EQ(testing::read_file(path), name);
    }
}

} // namespace
} // namespace velquor
