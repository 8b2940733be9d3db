#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace velquor::platform {

// A temporary name beside `target` that no other writer shares, in this
// process or another: the target's file name, this process's id and a number
// new for each call, ending in ".tmp" ("data.json.4711-3.tmp"). Two instances
// of the program writing at once never write or remove each other's file.
std::filesystem::path temp_path_for(const std::filesystem::path& target);

// The id of the process that made `name` with temp_path_for, and the target's
// file name it was made for; nothing for any other name.
struct TempName {
    std::string_view target_name;
    std::uint64_t process;
};
std::optional<TempName> read_temp_name(std::string_view name);

} // namespace velquor::platform
