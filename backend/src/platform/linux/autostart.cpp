/*
 * Switches the start at login on and off through a desktop entry in the user's autostart folder.
 * Both functions find the entry by the same lookup, so removal looks where writing put it as long
 * as the environment stays the same. Writing goes through a flushed temporary file and a rename,
 * so a reader sees the old entry or the new one, not half of one.
 */
#include "platform/autostart.h"

#include "platform/autostart_text.h"
#include "platform/durable_file.h"
#include "platform/env.h"
#include "platform/temp_name.h"
#include "util/io_error.h"

namespace velquor::platform {
namespace {

// An empty variable counts as unset. With only HOME=/home/u set, the entry is
// /home/u/.config/autostart/velquor.desktop.
std::optional<std::filesystem::path> autostart_entry() {
    if (auto config = env("XDG_CONFIG_HOME"); config && !config->empty())
        return std::filesystem::path(*config) / "autostart" / "velquor.desktop";
    if (auto home = env("HOME"); home && !home->empty())
        return std::filesystem::path(*home) / ".config" / "autostart" / "velquor.desktop";
    return std::nullopt;
}

std::string no_folder_text() { return io_error_text(std::make_error_code(std::errc::no_such_file_or_directory)); }

} // namespace

std::expected<void, std::string> write_autostart(const EngineCommand& engine) {
    auto entry = autostart_entry();
    if (!entry) return std::unexpected(no_folder_text());
    std::error_code ec;
    std::filesystem::create_directories(entry->parent_path(), ec);
    if (ec) return std::unexpected(io_error_text(ec));
    std::string content = "[Desktop Entry]\nType=Application\nName=Velquor\nExec=" + desktop_exec_line(engine) +
                          "\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
    // A name of its own: another instance writing the entry at the same
    // moment never removes this one's file.
    auto temp = temp_path_for(*entry);
    // The rename runs only after a flushed write has succeeded, and ec keeps the error of
    // whichever step failed.
    if ((ec = write_flushed_fresh(temp, content)) || (ec = replace_file(temp, *entry))) {
        // The clean-up has its own error code so that the message still names the first failure.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return std::unexpected(io_error_text(ec));
    }
    return {};
}

std::expected<void, std::string> remove_autostart() {
    auto entry = autostart_entry();
    if (!entry) return std::unexpected(no_folder_text());
    std::error_code ec;
    std::filesystem::remove(*entry, ec);
    // An entry that is already gone counts as removed, so switching off twice succeeds.
    if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(io_error_text(ec));
    return {};
}

} // namespace velquor::platform
