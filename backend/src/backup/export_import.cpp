/*
 * Puts a file dialog in front of writing a backup to a place the user picks and reading one back.
 * Both blocking functions build a FileDialog, hand it to `context.choose_file` and wait for the
 * answer. They share three outcomes: a text on success, an empty optional when the user cancels,
 * and an error text when the disk refuses. Saving may show its dialog more than once; opening
 * shows it once and bounds what it reads by `import_limit`.
 */
#include "backup/export_import.h"

#include "platform/durable_file.h"
#include "store/file_text.h"
#include "util/io_error.h"
#include "util/utf8_lossy.h"

namespace velquor {
namespace {

// Without the dot: `with_default_extension` puts it in, while the filter patterns spell it out
// themselves.
constexpr const char* backup_extension = "velquor";
const std::string type_name_text = "VELQUOR-Sicherung";
const std::string all_files_text = "Alle Dateien";

// `u8string` gives char8_t units, so the bytes are copied into a plain string before `utf8_lossy`
// can take them.
std::string path_text(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return utf8_lossy(std::string(text.begin(), text.end()));
}

} // namespace

FileDialog export_dialog(const std::string& proposed_name) {
    return {.save = true,
            .title = "VELQUOR-Sicherung speichern",
            .proposed_name = proposed_name,
            .types = {{type_name_text, {"*.velquor"}}, {all_files_text, {"*"}}},
            .default_extension = backup_extension,
            .folder = {}};
}

// Offers *.json besides *.velquor because the copies in the backups folder end with ".json".
FileDialog import_dialog() {
    return {.save = false,
            .title = "VELQUOR-Sicherung öffnen",
            .proposed_name = {},
            .types = {{type_name_text, {"*.velquor", "*.json"}}, {all_files_text, {"*"}}},
            .default_extension = backup_extension,
            .folder = {}};
}

std::filesystem::path with_default_extension(const std::filesystem::path& chosen, const std::string& extension) {
    // "plan" becomes "plan.velquor", while "plan.txt" and "plan." stay as they are. A leading dot
    // alone starts no extension, so ".velquor" becomes ".velquor.velquor". A path without a file
    // name is returned unchanged.
    if (extension.empty() || chosen.filename().empty() || chosen.filename().has_extension()) return chosen;
    std::filesystem::path extended = chosen;
    // `+=` joins the text directly; `/=` would make the extension a file inside a folder named
    // `chosen`.
    extended += "." + extension;
    return extended;
}

std::expected<std::optional<std::string>, std::string> export_save_blocking(AppContext& context,
                                                                            const std::string& content,
                                                                            const std::string& name) {
    FileDialog dialog = export_dialog(name);
    for (;;) {
        auto chosen = context.choose_file(dialog);
        if (!chosen) return std::optional<std::string>();
        // The native dialogs of this system do not add the offered extension to
        // a typed name; the Windows one has already added it, so this changes
        // nothing there.
        std::filesystem::path target = with_default_extension(*chosen, dialog.default_extension);
        // The dialog asked before replacing the name as typed, never about the
        // file the extension leads to. When that one exists, the dialog comes
        // again with the whole name, so that its own question is asked.
        std::error_code ec;
        // Typing "plan" beside an existing plan.velquor reopens the dialog with "plan.velquor";
        // confirming that makes `target` equal to `*chosen`, so the second round goes on to write.
        // `symlink_status` also counts a link that leads nowhere as existing. If the status cannot
        // be read, the test is false and the write reports the trouble.
        if (target != *chosen && std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
            dialog.folder = target.parent_path();
            std::u8string file_name = target.filename().u8string();
            dialog.proposed_name.assign(file_name.begin(), file_name.end());
            continue;
        }
        if (ec = platform::write_flushed(target, content); ec)
            return std::unexpected("Datei konnte nicht geschrieben werden: " + io_error_text(ec));
        return std::optional<std::string>(path_text(target));
    }
}

std::expected<std::optional<std::string>, std::string> import_pick_blocking(AppContext& context) {
    auto chosen = context.choose_file(import_dialog());
    if (!chosen) return std::optional<std::string>();
    std::error_code ec;
    auto status = std::filesystem::status(*chosen, ec);
    if (ec) return std::unexpected(io_error_text(ec));
    const std::string too_large = "Die Datei ist zu groß für eine Sicherung.";
    // Only a regular file has a length to check before reading; for others the limit given to
    // `read_utf8_file` decides. A file of exactly 20971520 bytes still passes.
    if (std::filesystem::is_regular_file(status)) {
        auto size = std::filesystem::file_size(*chosen, ec);
        if (ec) return std::unexpected(io_error_text(ec));
        if (size > import_limit) return std::unexpected(too_large);
    }
    auto text = read_utf8_file(*chosen, import_limit);
    // Must come before the general error, since `text` is empty when the limit was hit.
    if (!text && text.error().too_large) return std::unexpected(too_large);
    if (!text) return std::unexpected("Datei nicht lesbar: " + text.error().text);
    return std::optional<std::string>(std::move(*text));
}

} // namespace velquor
