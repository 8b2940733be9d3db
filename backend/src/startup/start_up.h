#pragma once
#include <string>
#include <vector>

#include "app/app_context.h"

namespace velquor {

// What a start does beyond its arguments. The program does everything; the
// command host starts the engine only when asked and runs no backup thread,
// so that tests see only what they started.
struct StartUpSteps {
    bool start_engine = true;
    bool auto_backup = true;
};

// The first start of the program, in the shell and in the command host alike:
// a start with --action=sync is a background run (no engine, window hidden);
// any other starts the engine. Then the day's backup, then the action.
void start_up(AppContext& context, const std::vector<std::string>& arguments, StartUpSteps steps = {});

} // namespace velquor
