#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "util/base64.h"
#include "util/secure_bytes.h"

namespace velquor {

// key.bin: VELQUOR_KEY_FILE as given, else Velquor/key.bin in the local
// application data folder.
std::expected<std::filesystem::path, std::string> key_file_path();

// The bytes protected with the user account, or the user's message.
std::expected<Bytes, std::string> account_protect(std::span<const std::uint8_t> bytes, bool protect);

std::expected<void, std::string> remember_key(std::span<const std::uint8_t> master_key);

// The remembered 32-byte key, or nothing when there is none this user can open.
std::optional<SecureBytes> load_remembered_key();

// A key.bin that is already gone counts as deleted.
std::expected<void, std::string> forget_remembered_key();

// Removes the temporary files beside key.bin that ended processes left.
void remove_stale_key_temp_files();

} // namespace velquor
