#pragma once
#include <functional>
#include <string>

#include "app/app_context.h"
#include "commands/command.h"
#include "commands/task_pool.h"

namespace velquor {

// Receives the one answer of a call; task answers arrive from a pool thread,
// so a responder that needs its own loop marshals there itself.
using Responder = std::function<void(Answer)>;

struct Call {
    std::string name;
    Json args;
    AppContext& context;
    Responder respond;
};

// The threads that run task commands. Destroying it waits for running tasks.
struct CommandRuntime {
    TaskPool blocking{8};
    TaskPool workers{2};
};

// The text the shell answers for a name outside the table.
std::string command_not_found_text(const std::string& name);

// True when `call.name` is a command: it is then answered, at once or by a
// task. False for any other name; nothing runs and the caller answers.
bool command_handler(CommandRuntime& runtime, Call call);

// Answers `call` with `command`: at once, or from a task of `runtime`.
void run_command(CommandRuntime& runtime, const Command& command, Call call);

} // namespace velquor
