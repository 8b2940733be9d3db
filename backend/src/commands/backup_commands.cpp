/*
 * Registers the backup, export and import commands and turns their results into answers. The three
 * that work on the backups folder run at once; the two that open a dialog run on the task pool,
 * since they wait for the user.
 */
#include "commands/backup_commands.h"

#include "backup/backups.h"
#include "backup/export_import.h"

namespace velquor {
namespace {

// An empty optional becomes JSON null, which is no error: for backup_now it means there was no
// data.json to copy, for export_save and import_pick that the user cancelled.
Answer text_or_null(std::expected<std::optional<std::string>, std::string> result) {
    if (!result) return std::unexpected(std::move(result.error()));
    if (!*result) return Json(nullptr);
    return Json(std::move(**result));
}

} // namespace

void add_backup_commands(std::vector<Command>& table) {
    table.push_back({"backup_now", Runs::at_once, [](const ArgReader& args, AppContext&) -> Answer {
                         auto kind = args.text("kind");
                         if (!kind) return std::unexpected(kind.error());
                         // The kind is passed on unchecked because `make_backup` refuses an
                         // unknown one itself, though only when data.json exists.
                         return text_or_null(make_backup(*kind));
                     }});
    table.push_back({"list_backups", Runs::at_once,
                     [](const ArgReader&, AppContext&) { return to_answer(list_backups()); }});
    table.push_back({"read_backup", Runs::at_once, [](const ArgReader& args, AppContext&) -> Answer {
                         auto name = args.text("name");
                         if (!name) return std::unexpected(name.error());
                         // The name also goes on as sent; `read_backup` checks it before touching
                         // the folder.
                         return to_answer(read_backup(*name));
                     }});
    table.push_back({"export_save", Runs::task_pool, [](const ArgReader& args, AppContext& context) -> Answer {
                         auto content = args.text("content");
                         if (!content) return std::unexpected(content.error());
                         auto name = args.text("name");
                         if (!name) return std::unexpected(name.error());
                         // Answers with the path written, which can differ from `name`.
                         return text_or_null(export_save_blocking(context, *content, *name));
                     }});
    table.push_back({"import_pick", Runs::task_pool, [](const ArgReader&, AppContext& context) {
                         return text_or_null(import_pick_blocking(context));
                     }});
}

} // namespace velquor
