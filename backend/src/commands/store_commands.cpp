/*
 * Registers loading and saving of the data document, both at once, so the file work holds the
 * calling thread.
 */
#include "commands/store_commands.h"

#include "commands/data_files.h"

namespace velquor {

void add_store_commands(std::vector<Command>& table) {
    table.push_back({"load_data", Runs::at_once,
                     [](const ArgReader&, AppContext&) { return to_answer(load_data()); }});
    table.push_back({"save_data", Runs::at_once, [](const ArgReader& args, AppContext&) -> Answer {
                         // The view needs the call's arguments alive, which running at once
                         // ensures.
                         auto json = args.text_view("json");
                         if (!json) return std::unexpected(json.error());
                         return to_answer(save_data(*json));
                     }});
}

} // namespace velquor
