/*
 * Pins down which command lines count as a background start: one argument must equal
 * "--action=sync" exactly, at any position. Each case hands a full argument list, program path
 * included, to is_background_start and compares the answer.
 */
#include <gtest/gtest.h>

#include "app/launch_args.h"

namespace velquor {
namespace {

struct ArgsCase {
    std::string name;
    std::vector<std::string> arguments;
    bool background;
};

void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

class BackgroundStart : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(BackgroundStart, OnlyTheExactArgumentAnywhere) {
    EXPECT_EQ(is_background_start(GetParam().arguments), GetParam().background);
}

// "program_path_itself" shows that the first element is searched like the rest, and "sync_last"
// that an earlier "--action=add" does not decide the matter. Case, blanks and extra characters
// break the match, and neighbouring arguments are not joined: "--action=" followed by "sync" stays
// false.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundStart,
    ::testing::Values(ArgsCase{"no_arguments", {"/usr/bin/velquor"}, false},
                      ArgsCase{"sync_first", {"/usr/bin/velquor", "--action=sync"}, true},
                      ArgsCase{"sync_last", {"/usr/bin/velquor", "--x", "--action=add", "--action=sync"}, true},
                      ArgsCase{"program_path_itself", {"--action=sync"}, true},
                      ArgsCase{"capital_letter", {"/v", "--action=Sync"}, false},
                      ArgsCase{"capital_option", {"/v", "--ACTION=sync"}, false},
                      ArgsCase{"trailing_character", {"/v", "--action=sync2"}, false},
                      ArgsCase{"trailing_blank", {"/v", "--action=sync "}, false},
                      ArgsCase{"leading_blank", {"/v", " --action=sync"}, false},
                      ArgsCase{"missing_last_character", {"/v", "--action=syn"}, false},
                      ArgsCase{"other_action", {"/v", "--action=add"}, false},
                      ArgsCase{"split_in_two", {"/v", "--action=", "sync"}, false}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace velquor
