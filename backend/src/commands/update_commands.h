#pragma once
#include <vector>

#include "commands/command.h"

namespace velquor {

// update_check, update_install.
void add_update_commands(std::vector<Command>& table);

} // namespace velquor
