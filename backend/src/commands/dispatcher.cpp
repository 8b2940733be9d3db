#include "commands/dispatcher.h"

#include <exception>

#include "commands/command_table.h"

namespace velquor {
namespace {

// No exception may leave a command: it would end the program, and with it
// any write in progress.
Answer run_guarded(const Command& command, const Json& args, AppContext& context) {
    try {
        return command.run(ArgReader(args, command.name), context);
    } catch (const std::exception& e) {
        return std::unexpected("Befehl " + std::string(command.name) + " ist abgebrochen: " + e.what());
    } catch (...) {
        return std::unexpected("Befehl " + std::string(command.name) + " ist abgebrochen.");
    }
}

} // namespace

std::string command_not_found_text(const std::string& name) { return "Command " + name + " not found"; }

bool command_handler(CommandRuntime& runtime, Call call) {
    const Command* command = find_command(call.name);
    if (command == nullptr) return false;
    run_command(runtime, *command, std::move(call));
    return true;
}

void run_command(CommandRuntime& runtime, const Command& command, Call call) {
    if (command.runs == Runs::at_once) {
        call.respond(run_guarded(command, call.args, call.context));
        return;
    }
    TaskPool& pool = command.runs == Runs::task_pool ? runtime.blocking : runtime.workers;
    // The command lives in the table (or the caller's scope) for the whole run.
    pool.post([&command, args = std::move(call.args), &context = call.context,
               respond = std::move(call.respond)] { respond(run_guarded(command, args, context)); });
}

} // namespace velquor
