#pragma once
// The fixture of the request-file tests: a user of its own and a recording context.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/recording_context.h"
#include "support/temp_env.h"

namespace velquor {

class EngineRequests : public ::testing::Test {
protected:
    // A failed check must not leave a watchdog running against a context that is gone.
    ~EngineRequests() override { context.state().delayed.wait_until_idle(); }
    std::filesystem::path file(const char* name) const { return user.data_folder() / name; }

    testing::IsolatedUser user;
    testing::RecordingContext context;
};

} // namespace velquor
