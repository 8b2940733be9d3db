/*
 * Gives each piece of work a detached thread and a count in running_. The count rises before the
 * thread starts, so a waiter cannot miss it, and falls in finished(), also when no thread could be
 * started.
 */
#include "app/delayed_work.h"

#include <system_error>
#include <thread>

namespace velquor {

bool DelayedWork::run_after(std::chrono::milliseconds delay, std::function<void()> work) {
    {
        std::lock_guard guard(lock_);
        ++running_;
    }
    try {
        std::thread([this, delay, work = std::move(work)] {
            std::this_thread::sleep_for(delay);
            // Nothing may escape a detached thread: it would end the program.
            try {
                work();
            } catch (...) {
            }
            finished();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        finished();
        return false;
    }
}

void DelayedWork::wait_until_idle() {
    std::unique_lock guard(lock_);
    idle_.wait(guard, [this] { return running_ == 0; });
}

void DelayedWork::finished() {
    std::lock_guard guard(lock_);
    // Notified under the lock, so a waiter cannot return before notify_all is done with this
    // object.
    if (--running_ == 0) idle_.notify_all();
}

} // namespace velquor
