/*
 * Connects the engine's functions to the command names the page calls. An entry decodes its
 * arguments, if it has any, answers with the first decoding error, and otherwise calls one engine
 * function and turns the result into an Answer. Functions that need the program's state reach it
 * through the context passed in. All entries run at once, so an engine function holds the calling
 * thread until it returns.
 */
#include "commands/engine_commands.h"

#include "app/managed_state.h"
#include "engine/actions.h"
#include "engine/requests.h"
#include "engine/state_files.h"

namespace velquor {
namespace {

// No pending action becomes null; otherwise the page gets an object with "action" before "text",
// an order OrderedJson keeps.
OrderedJson pending_json(const std::optional<PendingAction>& pending) {
    if (!pending) return nullptr;
    return {{"action", pending->action}, {"text", pending->text}};
}

} // namespace

void add_engine_commands(std::vector<Command>& table) {
    table.push_back({"take_pending_action", Runs::at_once, [](const ArgReader&, AppContext& context) -> Answer {
                         return pending_json(take_pending_action(context.state()));
                     }});
    // The return type is spelled out because the body returns both an unexpected and an Answer,
    // from which a lambda cannot deduce one type.
    table.push_back({"request_pick", Runs::at_once, [](const ArgReader& args, AppContext& context) -> Answer {
                         auto mode = args.optional_text("mode");
                         if (!mode) return std::unexpected(mode.error());
                         return to_answer(request_pick(context, *mode));
                     }});
    table.push_back({"rec_start", Runs::at_once,
                     [](const ArgReader&, AppContext& context) { return to_answer(rec_start(context)); }});
    // "entry" is read before "state", so if both are bad the error is about "entry". Nothing here
    // looks into the entry; it goes on to auto_test as read.
    table.push_back({"auto_test", Runs::at_once, [](const ArgReader& args, AppContext& context) -> Answer {
                         auto entry = args.value("entry");
                         if (!entry) return std::unexpected(entry.error());
                         auto state = args.integer("state");
                         if (!state) return std::unexpected(state.error());
                         return to_answer(auto_test(context, *entry, *state));
                     }});
    table.push_back({"debug_start", Runs::at_once, [](const ArgReader& args, AppContext& context) -> Answer {
                         auto entry = args.value("entry");
                         if (!entry) return std::unexpected(entry.error());
                         auto state = args.integer("state");
                         if (!state) return std::unexpected(state.error());
                         return to_answer(debug_start(context, *entry, *state));
                     }});
    table.push_back({"debug_stop", Runs::at_once,
                     [](const ArgReader&, AppContext&) { return to_answer(debug_stop()); }});
    table.push_back({"suspend_shortcuts", Runs::at_once, [](const ArgReader& args, AppContext&) -> Answer {
                         auto suspend = args.boolean("suspend");
                         if (!suspend) return std::unexpected(suspend.error());
                         return to_answer(suspend_shortcuts(*suspend));
                     }});
    // Returned without to_answer, so the result must convert to Answer by itself; the same holds
    // for the two entries below.
    table.push_back({"shortcuts_suspended", Runs::at_once,
                     [](const ArgReader&, AppContext&) -> Answer { return shortcuts_suspended(); }});
    table.push_back({"browsers_info", Runs::at_once,
                     [](const ArgReader&, AppContext&) -> Answer { return browsers_info(); }});
    table.push_back({"install_theme", Runs::at_once,
                     [](const ArgReader&, AppContext&) -> Answer { return install_theme(); }});
}

} // namespace velquor
