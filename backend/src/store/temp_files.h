#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace velquor {

// A temporary name beside `target` that no other writer shares, in this
// process or another: the target's file name, this process's id and a number
// new for each call, ending in ".tmp" ("data.json.4711-3.tmp"). Two instances
// of the program saving at once never write or remove each other's file.
std::filesystem::path temp_path_for(const std::filesystem::path& target);

// The id of the process that made `name` with temp_path_for, and the target's
// file name it was made for; nothing for any other name.
struct TempName {
    std::string_view target_name;
    std::uint64_t process;
};
std::optional<TempName> read_temp_name(std::string_view name);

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
