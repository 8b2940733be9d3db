#pragma once
#include <vector>

#include "commands/command.h"

namespace velquor {

// backup_now, list_backups, read_backup, export_save, import_pick.
void add_backup_commands(std::vector<Command>& table);

} // namespace velquor
