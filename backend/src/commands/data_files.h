#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace velquor {

// The content of data.json, the empty text when none is stored yet, or an
// error text meaning a document exists but must not be saved over. A
// document that loads also renews engine.tsv.
std::expected<std::string, std::string> load_data();

// Stores `json` byte for byte as data.json after checking its schema version,
// then rebuilds engine.tsv from the same reading; the answer is the outcome
// of that second write.
std::expected<void, std::string> save_data(std::string_view json);

} // namespace velquor
