#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/managed_state.h"

namespace velquor {

// How long the program lives on after the engine has told it to quit.
inline constexpr std::chrono::milliseconds quit_delay{5000};

// Handles a start's arguments (the program's own, a second start's, or a
// watchdog's cancel): the first "--action=" argument becomes the pending
// action with its result file's text, the page is told, and the window comes
// up. Reports nothing.
void handle_action(AppContext& context, const std::vector<std::string>& args);

// The same with the quit timer's delay given, so that tests need not wait.
void handle_action(AppContext& context, const std::vector<std::string>& args, std::chrono::milliseconds quit_after);

// Moves the pending action out, leaving none.
std::optional<PendingAction> take_pending_action(ManagedState& state);

} // namespace velquor
