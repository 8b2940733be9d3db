#pragma once
#include <functional>
#include <system_error>
#include <thread>

namespace velquor {

// Runs `aside` on a thread of its own while `here` runs on the caller's, and
// returns when both have ended. Where no thread can be had, both run here.
template <class Aside, class Here>
void run_beside(Aside&& aside, Here&& here) {
    std::thread thread;
    try {
        thread = std::thread(std::ref(aside));
    } catch (const std::system_error&) {
        aside();
    }
    here();
    if (thread.joinable()) thread.join();
}

} // namespace velquor
