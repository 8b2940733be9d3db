#include "crypto/remembered_key.h"

#include <system_error>

#include "platform/durable_file.h"
#include "platform/env.h"
#include "platform/file_read.h"
#include "platform/key_protection.h"
#include "platform/private_folder.h"
#include "store/temp_files.h"
#include "util/base64.h"
#include "util/io_error.h"
#include "util/path_text.h"

namespace velquor {
namespace {

constexpr size_t key_size = 32;

// A protected key is a few hundred bytes at most; a file far longer is
// none, and reading it would only cost time and memory.
constexpr std::uintmax_t key_file_limit = 64 * 1024;

// Nothing for anything but a readable regular file within the limit.
std::optional<Bytes> read_key_file(const std::filesystem::path& path) {
    auto content = platform::read_regular_file(path, key_file_limit);
    if (!content) return std::nullopt;
    return Bytes(content->begin(), content->end());
}

} // namespace

std::expected<std::filesystem::path, std::string> key_file_path() {
    // An empty variable counts as unset, as it does on Windows.
    if (auto file = platform::env("VELQUOR_KEY_FILE"); file && !file->empty()) return std::filesystem::path(*file);
    if (auto folder = platform::local_appdata_folder()) return *folder / "Velquor" / "key.bin";
    return std::unexpected(std::string("LOCALAPPDATA ist nicht gesetzt"));
}

std::expected<Bytes, std::string> account_protect(std::span<const std::uint8_t> bytes, bool protect) {
    auto result = platform::account_protect(bytes, protect);
    if (!result)
        return std::unexpected(std::string("Der Schlüssel konnte mit dem Windows-Konto nicht ver- oder entschlüsselt werden"));
    return std::move(*result);
}

std::expected<void, std::string> remember_key(std::span<const std::uint8_t> master_key) {
    auto path = key_file_path();
    if (!path) return std::unexpected(path.error());
    std::error_code ec;
    if (path->has_parent_path()) ec = platform::create_private_folders(path->parent_path());
    if (ec) return std::unexpected("Ordner konnte nicht angelegt werden: " + io_error_text(ec));
    auto protected_bytes = account_protect(master_key, true);
    if (!protected_bytes) return std::unexpected(protected_bytes.error());
    std::string_view content(reinterpret_cast<const char*>(protected_bytes->data()), protected_bytes->size());
    // Written beside under a name of its own and renamed into place: an
    // older key.bin readable by all, or a link left at its name, is
    // replaced, never written through.
    std::filesystem::path beside = temp_path_for(*path);
    std::error_code written = platform::write_flushed_fresh(beside, content);
    if (!written) written = platform::replace_file(beside, *path);
    if (written) {
        std::error_code ignored;
        std::filesystem::remove(beside, ignored);
        return std::unexpected("Schlüssel konnte nicht gespeichert werden: " + io_error_text(written));
    }
    return {};
}

std::optional<SecureBytes> load_remembered_key() {
    auto path = key_file_path();
    if (!path) return std::nullopt;
    auto content = read_key_file(*path);
    if (!content) return std::nullopt;
    auto opened = platform::account_protect(*content, false);
    if (!opened) return std::nullopt;
    SecureBytes key = SecureBytes::take(*opened);
    if (key.size() != key_size) return std::nullopt;
    return key;
}

std::expected<void, std::string> forget_remembered_key() {
    auto path = key_file_path();
    if (!path) return std::unexpected(path.error());
    std::error_code ec;
    std::filesystem::remove(*path, ec); // false without error when it is not there
    if (ec) return std::unexpected("Schlüssel konnte nicht gelöscht werden: " + io_error_text(ec));
    return {};
}

void remove_stale_key_temp_files() {
    auto path = key_file_path();
    if (!path || !path->has_parent_path()) return;
    std::string name = utf8_of(path->filename());
    std::string legacy = name + ".tmp";
    remove_stale_temp_files(
        path->parent_path(), [&](std::string_view target) { return target == name; }, {legacy});
}

} // namespace velquor
