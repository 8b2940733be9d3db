#include "backup/backups.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

#include "backup/backup_files.h"
#include "platform/durable_file.h"
#include "platform/file_read.h"
#include "platform/file_time.h"
#include "store/data_dir.h"
#include "store/data_store.h"
#include "store/file_text.h"
#include "store/temp_files.h"
#include "util/io_error.h"
#include "util/utf8_lossy.h"

namespace velquor {
namespace {

constexpr size_t kept_per_kind = 5;
const std::string invalid_name_text = "Ungültiger Name der Sicherung.";

// Pruning goes by name; a file that cannot be deleted simply stays. The
// backup just made is one of those kept whatever its name: a name made by
// hand can sort above every dated one, and the copy that an import relies
// on must exist when its name is answered.
void keep_newest(std::string_view kind, std::string_view made) {
    auto files = list_backup_files(kind);
    if (!files) return;
    size_t kept = 1;
    for (const BackupFile& file : *files) {
        if (file.name == made) continue;
        if (kept < kept_per_kind) {
            ++kept;
            continue;
        }
        std::error_code ignored;
        std::filesystem::remove(file.path, ignored);
    }
}

// Copied under a temporary name of no kind and renamed into place only when
// whole and flushed: a copy cut short (a full disk) must never lie under a
// backup's name, where it would be listed, count among the five kept and
// stand for the day's automatic backup. Every failure removes what it wrote.
// A copy of the same second made earlier is replaced by the rename, which
// never writes through a file or link at the name.
std::error_code copy_into_place(const std::filesystem::path& source, const std::filesystem::path& target,
                                std::int64_t modified) {
    std::filesystem::path temp = temp_path_for(target);
    // Only a regular data.json is copied: a named pipe in its place would
    // hold this thread for good.
    std::error_code ec = platform::copy_regular_file(source, temp);
    // The copy carries the time of the data it holds; this system's copy
    // does not take it over by itself.
    if (!ec) (void)platform::set_modified_millis(temp, modified);
    if (!ec) ec = platform::replace_file(temp, target);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
    }
    return ec;
}

// A name the page sends may not reach outside the folder: no separator, no
// NUL (the system would cut the name there), and it must be of a kind.
bool valid_backup_name(std::string_view name) {
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           backup_kind(name).has_value();
}

} // namespace

std::expected<std::optional<std::string>, std::string> make_backup(std::string_view kind,
                                                                    std::chrono::system_clock::time_point now) {
    auto data = data_dir();
    if (!data) return std::unexpected(data.error());
    std::filesystem::path source = *data / "data.json";
    auto modified = platform::modified_millis(source);
    if (!modified) return std::optional<std::string>();

    if (kind != "auto" && kind != "vor-import") return std::unexpected("Unbekannte Art der Sicherung.");
    std::string name = std::string(kind) + "-" + backup_time_stamp(now) + ".json";
    auto folder = backups_dir();
    if (!folder) return std::unexpected(folder.error());

    std::filesystem::path target = *folder / name;
    if (auto ec = copy_into_place(source, target, *modified))
        return std::unexpected("Sicherung fehlgeschlagen: " + io_error_text(ec));

    keep_newest(kind, name);
    return std::optional<std::string>(std::move(name));
}

std::expected<OrderedJson, std::string> list_backups() {
    struct Entry {
        OrderedJson json;
        std::uint64_t modified;
    };
    std::vector<Entry> entries;
    for (std::string_view kind : {std::string_view("auto"), std::string_view("vor-import")}) {
        auto files = list_backup_files(kind);
        if (!files) return std::unexpected(files.error());
        for (const BackupFile& file : *files) {
            // An entry whose time or length cannot be read (pruned or
            // replaced meanwhile, or never readable) is no backup to list; it
            // must not hide the others.
            auto modified = platform::modified_millis(file.path);
            if (!modified) continue;
            std::error_code ec;
            auto status = std::filesystem::status(file.path, ec);
            if (ec) continue;
            // Only a file has a length to ask for; a stray folder of such a name
            // must not hide every other backup.
            std::uintmax_t size = 0;
            if (std::filesystem::is_regular_file(status)) {
                size = std::filesystem::file_size(file.path, ec);
                if (ec) continue;
            }
            // Before 1970 lists as 0.
            std::uint64_t millis = *modified < 0 ? 0 : static_cast<std::uint64_t>(*modified);
            OrderedJson entry = OrderedJson::object();
            entry["name"] = utf8_lossy(file.name);
            entry["kind"] = kind;
            entry["modified"] = millis;
            entry["size"] = static_cast<std::uint64_t>(size);
            entries.push_back({std::move(entry), millis});
        }
    }
    std::ranges::stable_sort(entries, std::greater<>{}, &Entry::modified);
    OrderedJson list = OrderedJson::array();
    for (Entry& entry : entries) list.push_back(std::move(entry.json));
    return list;
}

std::expected<std::string, std::string> read_backup(std::string_view name) {
    if (!valid_backup_name(name)) return std::unexpected(invalid_name_text);
    auto folder = backups_dir();
    if (!folder) return std::unexpected(folder.error());
    auto text = read_utf8_file(*folder / std::filesystem::path(std::u8string(name.begin(), name.end())));
    if (!text) return std::unexpected("Sicherung nicht lesbar: " + text.error().text);
    return std::move(*text);
}

void daily_auto_backup(std::chrono::system_clock::time_point now) {
    std::string today_prefix = "auto-" + backup_time_stamp(now).substr(0, 8);
    if (auto files = list_backup_files("auto")) {
        for (const BackupFile& file : *files)
            if (file.name.starts_with(today_prefix)) return;
    }
    // A damaged data.json copied every day would push out the good
    // automatic backups one by one; the page refuses to load it, so nothing
    // newer can come meanwhile.
    if (auto data = data_dir()) {
        if (auto stored = read_data_file(*data); !stored) {
            std::fprintf(stderr, "Keine automatische Sicherung: %s\n", stored.error().c_str());
            return;
        }
    }
    (void)make_backup("auto", now);
}

void run_auto_backup_thread() {
    try {
        daily_auto_backup();
    } catch (...) {
        // Nobody waits for this thread; a failed backup must not end the program.
    }
}

bool start_auto_backup_thread() {
    try {
        std::thread(run_auto_backup_thread).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace velquor
