#pragma once
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "app/delayed_work.h"

namespace velquor {

// An action handed from the engine, or from a request's watchdog, to the page.
struct PendingAction {
    std::string action;
    std::string text;
};

// At most one pending action, guarded by its own lock.
struct Pending {
    std::mutex lock;
    std::optional<PendingAction> action;
};

// The states the shell creates before it runs and hands to the commands.
struct ManagedState {
    Pending pending;
    // Set by a start with --action=sync: the program runs without showing itself.
    std::atomic<bool> background{false};
    // The watchdogs and the quit timer; they outlive the commands that start them.
    DelayedWork delayed;
};

} // namespace velquor
