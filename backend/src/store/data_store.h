#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/json_text.h"

namespace velquor {

// data.json as it lies in the data folder: its bytes and the document they hold.
struct StoredData {
    std::string text;
    Json document;
};

// data.json from `folder`: nothing when none is stored yet, or an error text
// meaning a document exists but must not be saved over.
std::expected<std::optional<StoredData>, std::string> read_data_file(const std::filesystem::path& folder);

// The document `json` holds, when it may be stored: valid JSON of the current
// schema version. Read once; the caller builds everything else from it.
std::expected<Json, std::string> document_to_store(std::string_view json);

// True for a document of the current schema version: what document_to_store
// checks once the text has been read.
bool has_current_schema(const Json& document);

// Stores `json` byte for byte as data.json in `folder`.
std::expected<void, std::string> write_data_file(const std::filesystem::path& folder, std::string_view json);

} // namespace velquor
