#pragma once
#include <vector>

#include "commands/command.h"

namespace velquor {

// take_pending_action, request_pick, rec_start, auto_test, debug_start, debug_stop, suspend_shortcuts,
// shortcuts_suspended, browsers_info, install_theme.
void add_engine_commands(std::vector<Command>& table);

} // namespace velquor
