#pragma once
#include <string_view>
#include <vector>

#include "commands/command.h"

namespace velquor {

// Every command of the program, each module contributing its own.
const std::vector<Command>& command_table();

// Exact, case-sensitive match; nothing for any other name.
const Command* find_command(std::string_view name);

} // namespace velquor
