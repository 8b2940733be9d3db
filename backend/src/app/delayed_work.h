#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace velquor {

// Work that runs once after a delay on a detached thread of its own (the
// request watchdogs, the quit timer). Nobody joins these threads; they count
// themselves here so that whoever owns the application context (a host
// without a window, a test) can wait for the last of them before letting the
// context go.
class DelayedWork {
public:
    // False when no thread could be started; `work` then never runs.
    bool run_after(std::chrono::milliseconds delay, std::function<void()> work);

    // Returns once no delayed work is waiting or running, including work
    // started while waiting.
    void wait_until_idle();

private:
    void finished();

    std::mutex lock_;
    std::condition_variable idle_;
    std::size_t running_ = 0;
};

} // namespace velquor
