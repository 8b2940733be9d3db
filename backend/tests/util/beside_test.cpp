#include "util/beside.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace velquor {
namespace {

// Both parts run, on two threads, and the call returns only once the slower
// one (here the one aside) has ended: the save relies on that before it
// looks at the write's outcome.
TEST(RunBeside, RunsBothAtOnceAndWaitsForTheSlowerOne) {
    std::atomic<bool> aside_started = false;
    bool aside_done = false;
    bool here_saw_aside_running = false;
    std::thread::id aside_thread;
    run_beside(
        [&] {
            aside_thread = std::this_thread::get_id();
            aside_started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            aside_done = true;
        },
        [&] {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!aside_started && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            here_saw_aside_running = aside_started.load();
        });
    EXPECT_TRUE(here_saw_aside_running);
    EXPECT_TRUE(aside_done);
    EXPECT_NE(aside_thread, std::this_thread::get_id());
}

} // namespace
} // namespace velquor
