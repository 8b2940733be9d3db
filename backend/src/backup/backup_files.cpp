#include "backup/backup_files.h"

#include <algorithm>
#include <cstdio>

#include "platform/private_folder.h"
#include "store/data_dir.h"
#include "store/temp_files.h"
#include "util/io_error.h"

namespace velquor {
namespace {

constexpr std::string_view backup_kinds[] = {"auto", "vor-import"};

// The bytes of an entry's file name; nothing when the system cannot give
// them as UTF-8 (an unpaired surrogate on Windows).
std::optional<std::string> name_bytes(const std::filesystem::path& path) {
    try {
        std::u8string name = path.filename().u8string();
        return std::string(name.begin(), name.end());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

std::expected<std::filesystem::path, std::string> backups_dir() {
    auto data = data_dir();
    if (!data) return std::unexpected(data.error());
    std::filesystem::path folder = *data / "backups";
    if (std::error_code ec = platform::create_private_folders(folder))
        return std::unexpected("Sicherungsordner konnte nicht angelegt werden: " + io_error_text(ec));
    return folder;
}

std::optional<std::string_view> backup_kind(std::string_view name) {
    if (!name.ends_with(".json")) return std::nullopt;
    for (std::string_view kind : backup_kinds)
        if (name.starts_with(kind) && name.substr(kind.size()).starts_with('-')) return kind;
    return std::nullopt;
}

std::string backup_time_stamp(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    auto seconds = floor<std::chrono::seconds>(now);
    if (seconds.time_since_epoch().count() < 0) seconds = sys_seconds{};
    auto day = floor<days>(seconds);
    year_month_day date{day};
    hh_mm_ss time{seconds - day};
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return stamp;
}

std::expected<std::vector<BackupFile>, std::string> list_backup_files(std::string_view kind) {
    auto folder = backups_dir();
    if (!folder) return std::unexpected(folder.error());
    std::error_code ec;
    std::filesystem::directory_iterator entries(*folder, ec);
    if (ec) return std::unexpected(io_error_text(ec));

    std::vector<BackupFile> files;
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        auto name = name_bytes(it->path());
        if (!name || backup_kind(*name) != kind) continue;
        // An entry whose status cannot be read (a link to nothing, a link
        // that loops, one into a folder this user may not enter) is no
        // backup: listed it would hide every other, counted it would take a
        // real one's place when pruning or stand for today's automatic copy.
        std::error_code status_error;
        auto status = it->status(status_error);
        if (status_error || status.type() == std::filesystem::file_type::not_found) continue;
        files.push_back({std::move(*name), it->path()});
    }
    // Byte order of the names: within a kind, the newest stamp comes first.
    std::ranges::sort(files, std::greater<>{}, &BackupFile::name);
    return files;
}

void remove_stale_backup_temp_files() {
    auto data = data_dir();
    if (!data) return;
    remove_stale_temp_files(*data / "backups", [](std::string_view target) { return backup_kind(target).has_value(); });
}

} // namespace velquor
