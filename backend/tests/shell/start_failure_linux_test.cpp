#include <gtest/gtest.h>

#include <unistd.h>

#include "support/cmdhost_runner.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

// Where no window can be shown the program says, in its own words, that it
// could not start, followed by why, and ends with a failure code.
TEST(StartFailure, WithoutADisplayTheProgramSaysItCouldNotStart) {
    testing::IsolatedUser user;
    user.env().unset("DISPLAY");
    user.env().unset("WAYLAND_DISPLAY");
    // An identifier of its own: no running instance takes the start over.
    user.env().set("VELQUOR_APP_ID", "de.velquor.test.nodisplay" + std::to_string(::getpid()));
    auto run = testing::run_cmdhost({}, "", VELQUOR_PROGRAM);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.stderr_text.find("Fehler beim Starten von Velquor: cannot open display"), std::string::npos)
        << run.stderr_text;
}

} // namespace
} // namespace velquor
