#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app_context.h"
#include "app/file_dialog.h"

namespace velquor {

// An import file is read only up to this length (20 MiB).
constexpr std::uintmax_t import_limit = 20 * 1024 * 1024;

FileDialog export_dialog(const std::string& proposed_name);
FileDialog import_dialog();

// `chosen` with ".extension" added when its file name has no extension of its own.
std::filesystem::path with_default_extension(const std::filesystem::path& chosen, const std::string& extension);

// Asks where to save and writes `content` there byte for byte, replacing a
// file that exists: the path written, or nothing when the user cancels.
std::expected<std::optional<std::string>, std::string> export_save_blocking(AppContext& context,
                                                                            const std::string& content,
                                                                            const std::string& name);

// Asks which file to open: its text unchanged, or nothing when the user cancels.
std::expected<std::optional<std::string>, std::string> import_pick_blocking(AppContext& context);

} // namespace velquor
