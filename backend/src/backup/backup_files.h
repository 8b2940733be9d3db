#pragma once
#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

// The data folder's subfolder "backups", created with its parents on every use.
std::expected<std::filesystem::path, std::string> backups_dir();

// "auto" or "vor-import" when `name` ends with ".json" and begins with that
// kind and "-"; nothing for a name of no kind (such files are left alone).
std::optional<std::string_view> backup_kind(std::string_view name);

// YYYYMMDD-HHMMSS of `now` in UTC; a time before 1970 counts as 1970-01-01 00:00:00.
std::string backup_time_stamp(std::chrono::system_clock::time_point now);

struct BackupFile {
    std::string name; // the file name's bytes as the system gives them
    std::filesystem::path path;
};

// The files of one kind, the greatest name (the newest stamp) first; an entry
// whose status cannot be read is none of them. A folder that cannot be read
// fails with the I/O error text alone.
std::expected<std::vector<BackupFile>, std::string> list_backup_files(std::string_view kind);

// Removes the temporary copies that ended processes left in the backups folder.
void remove_stale_backup_temp_files();

} // namespace velquor
