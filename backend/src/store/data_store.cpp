#include "store/data_store.h"

#include <fstream>
#include <system_error>

#include "platform/last_error.h"
#include "store/atomic_write.h"
#include "util/io_error.h"
#include "util/json_text.h"
#include "util/utf8.h"

namespace velquor {
namespace {

constexpr const char* data_file = "data.json";

bool exists_quietly(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) && !ec;
}

std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path) {
    // A stream opens a folder without complaint and then reads nothing, which
    // would pass for an empty (damaged) document.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return std::unexpected(io_error_text(std::make_error_code(std::errc::is_a_directory)));
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(platform::last_io_error_text());
    // read() records a failed read in the stream's state; copying the buffer
    // with << would swallow it and answer a cut-off text.
    std::string content;
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        content.append(buffer, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) return std::unexpected(platform::last_io_error_text());
    return content;
}

bool from_newer_version(const Json& document) {
    if (!document.is_object()) return false;
    auto version = document.find("schemaVersion");
    if (version == document.end()) return false;
    auto whole = whole_number(*version);
    return whole && *whole > 1;
}

} // namespace

std::expected<std::optional<StoredData>, std::string> read_data_file(const std::filesystem::path& folder) {
    std::filesystem::path file = folder / data_file;
    if (!exists_quietly(file)) return std::nullopt;

    auto text = read_whole_file(file);
    if (!text) return std::unexpected("data.json nicht lesbar: " + text.error());
    if (!is_valid_utf8(*text))
        return std::unexpected("data.json nicht lesbar: stream did not contain valid UTF-8");

    auto document = parse_json_text(*text);
    if (!document) return std::unexpected("data.json ist beschädigt: " + document.error());
    if (from_newer_version(*document))
        return std::unexpected("data.json stammt von einer neueren Version. Bitte VELQUOR aktualisieren.");
    return StoredData{std::move(*text), std::move(*document)};
}

bool has_current_schema(const Json& document) {
    if (!document.is_object()) return false;
    auto version = document.find("schemaVersion");
    return version != document.end() && whole_number(*version) == 1u;
}

std::expected<Json, std::string> document_to_store(std::string_view json) {
    auto document = parse_json_text(json);
    if (!document) return std::unexpected("Ungültige Daten: " + document.error());
    if (!has_current_schema(*document))
        return std::unexpected("Unbekannte Schema-Version, es wurde nichts gespeichert.");
    return document;
}

std::expected<void, std::string> write_data_file(const std::filesystem::path& folder, std::string_view json) {
    return write_atomic(folder / data_file, json);
}

} // namespace velquor
