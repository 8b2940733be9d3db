/*
 * Clears temporary files left behind in one folder, judging the entries by file name and by
 * whether the process in that name still runs. The data folder's variant supplies its own targets
 * and fixed names.
 */
#include "store/temp_files.h"

#include <algorithm>

#include "platform/process.h"
#include "store/data_dir.h"
#include "util/path_text.h"

namespace velquor {

void remove_stale_temp_files(const std::filesystem::path& folder,
                             const std::function<bool(std::string_view target_name)>& ours,
                             std::initializer_list<std::string_view> legacy) {
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder, ec);
    if (ec) return;
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string name = utf8_of(it->path().filename());
        auto temp = platform::read_temp_name(name);
        // A name that read_temp_name recognises is judged only by its target and process; `legacy`
        // is not consulted for it. Other names must equal a legacy entry exactly, so unrelated
        // files stay.
        bool stale = temp ? ours(temp->target_name) && !platform::process_running(temp->process)
                          : std::ranges::find(legacy, std::string_view(name)) != legacy.end();
        std::error_code ignored;
        if (stale) std::filesystem::remove(it->path(), ignored);
    }
}

void remove_stale_data_temp_files() {
    auto folder = data_dir();
    if (!folder) return;
    remove_stale_temp_files(
        *folder,
        [](std::string_view target) { return target == "data.json" || target == "engine.tsv" || target == "account.json"; },
        {"data.tmp", "engine.tmp", "account.tmp"});
}

} // namespace velquor
