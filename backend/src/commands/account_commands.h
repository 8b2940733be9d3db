#pragma once
#include <vector>

#include "commands/command.h"

namespace velquor {

// account_info, account_request_link, account_poll, account_verify_code,
// account_set_password, account_login, account_logout, account_delete,
// sync_request: tasks on the blocking pool, against the build's service.
void add_account_commands(std::vector<Command>& table);

} // namespace velquor
