/*
 * Offers the update check and installation as tasks on the worker threads, so the calling thread
 * stays free; both use the same default source.
 */
#include "commands/update_commands.h"

#include "update/update_check.h"
#include "update/update_install.h"

namespace velquor {

void add_update_commands(std::vector<Command>& table) {
    table.push_back({"update_check", Runs::task_worker, [](const ArgReader&, AppContext&) -> Answer {
                         auto checked = check_update(default_update_source());
                         if (!checked) return std::unexpected(std::move(checked.error()));
                         // Success without a value means there is nothing to offer, which the page
                         // sees as null, not as an error.
                         if (!*checked) return Json(nullptr);
                         OrderedJson info = OrderedJson::object();
                         info["version"] = (*checked)->version;
                         info["notes"] = (*checked)->notes;
                         return info;
                     }});
    // The task holds the context by reference, so it must outlive the installation.
    table.push_back({"update_install", Runs::task_worker, [](const ArgReader&, AppContext& context) {
                         return to_answer(update_install(default_update_source(), context));
                     }});
}

} // namespace velquor
