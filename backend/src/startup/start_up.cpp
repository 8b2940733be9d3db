#include "startup/start_up.h"

#include <cstdio>
#include <cstdlib>

#include "app/launch_args.h"
#include "backup/backup_files.h"
#include "backup/backups.h"
#include "crypto/remembered_key.h"
#include "engine/actions.h"
#include "engine/engine_start.h"
#include "platform/memory.h"
#include "store/temp_files.h"

namespace velquor {

void start_up(AppContext& context, const std::vector<std::string>& arguments, StartUpSteps steps) {
    platform::keep_freed_memory_for_reuse();
    // What ended instances left half written; a running instance's files stay.
    remove_stale_data_temp_files();
    remove_stale_backup_temp_files();
    remove_stale_key_temp_files();
    if (is_background_start(arguments)) {
        context.state().background.exchange(true);
    } else if (steps.start_engine) {
        start_engine(); // reports its own failures; the start goes on
    }

    // The day's automatic backup, on a thread never joined.
    if (steps.auto_backup && !start_auto_backup_thread()) {
        std::fputs("failed to spawn thread\n", stderr);
        std::abort();
    }

    // A start without an action brings the window up; a sync start leaves it hidden.
    handle_action(context, arguments);
}

} // namespace velquor
