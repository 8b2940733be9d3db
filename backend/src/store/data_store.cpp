/*
 * Reads and writes the stored document and checks its schema version on both ways. Reading is the
 * more lenient: it refuses only versions above 1, while document_to_store demands exactly 1. The
 * write itself checks nothing, so a caller passes the text through document_to_store first.
 */
#include "store/data_store.h"

#include <system_error>

#include "store/atomic_write.h"
#include "store/file_text.h"
#include "util/json_text.h"

namespace velquor {
namespace {

constexpr const char* data_file = "data.json";

bool exists_quietly(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) && !ec;
}

// Version 2 gives true; 1, a missing version or a document that is no object gives false, so
// read_data_file still hands those out.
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

    // Unlimited: a document of hundreds of megabytes is still the user's.
    auto text = read_utf8_file(file);
    if (!text) return std::unexpected("data.json nicht lesbar: " + text.error().text);

    auto document = parse_json_text(*text);
    if (!document) return std::unexpected("data.json ist beschädigt: " + document.error());
    if (from_newer_version(*document))
        return std::unexpected("data.json stammt von einer neueren Version. Bitte VELQUOR aktualisieren.");
    // The text is moved only now, after parsing has read it, so both members come from the same
    // single read.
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

// Takes the original text rather than a dump of the parsed document, which could change spacing or
// number forms.
std::expected<void, std::string> write_data_file(const std::filesystem::path& folder, std::string_view json) {
    return write_atomic(folder / data_file, json);
}

} // namespace velquor
