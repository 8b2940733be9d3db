/*
 * Gathers the commands of each module into one table and finds them by exact name for the
 * dispatcher.
 */
#include "commands/command_table.h"

#include "commands/account_commands.h"
#include "commands/backup_commands.h"
#include "commands/crypto_commands.h"
#include "commands/engine_commands.h"
#include "commands/os_commands.h"
#include "commands/store_commands.h"
#include "commands/update_commands.h"

namespace velquor {
namespace {

std::vector<Command> make_table() {
    std::vector<Command> table;
    add_store_commands(table);
    add_engine_commands(table);
    add_backup_commands(table);
    add_crypto_commands(table);
    add_account_commands(table);
    add_update_commands(table);
    add_os_commands(table);
    return table;
}

} // namespace

const std::vector<Command>& command_table() {
    // Built on the first call and unchanged afterwards, so a pointer from find_command stays valid
    // for a task that runs later.
    static const std::vector<Command> table = make_table();
    return table;
}

const Command* find_command(std::string_view name) {
    // With a duplicate name the entry added first wins.
    for (const Command& command : command_table())
        if (command.name == name) return &command;
    return nullptr;
}

} // namespace velquor
