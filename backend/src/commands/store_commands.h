#pragma once
#include <vector>

#include "commands/command.h"

namespace velquor {

// load_data, save_data.
void add_store_commands(std::vector<Command>& table);

} // namespace velquor
