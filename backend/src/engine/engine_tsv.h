#pragma once
#include <expected>
#include <filesystem>
#include <string>

#include "util/json_text.h"

namespace velquor {

// Part 1 of engine.tsv: header, global lines, snippets, date strings,
// shortcuts and exclusions. Never fails: what cannot be exported is left out.
std::string engine_tsv_settings(const Json& document);

// The whole engine.tsv text.
std::string build_engine_tsv(const Json& document);

// Builds engine.tsv from the document and writes it atomically into `folder`.
std::expected<void, std::string> export_engine_file(const Json& document,
                                                    const std::filesystem::path& folder);

} // namespace velquor
