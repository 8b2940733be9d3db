#pragma once
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/temp_name.h"

namespace velquor {

// Writers in the modules above name their temporary files so.
using platform::read_temp_name;
using platform::temp_path_for;
using platform::TempName;

// Removes from `folder` the temporary files of targets that `ours` accepts
// (by file name) whose process no longer runs, and the names `legacy` lists
// (the fixed temporary names of earlier versions). A running instance's files
// stay. Failures are ignored: a leftover costs only room.
void remove_stale_temp_files(const std::filesystem::path& folder,
                             const std::function<bool(std::string_view target_name)>& ours,
                             std::initializer_list<std::string_view> legacy = {});

// The same for the data folder: data.json, engine.tsv and account.json.
void remove_stale_data_temp_files();

} // namespace velquor
