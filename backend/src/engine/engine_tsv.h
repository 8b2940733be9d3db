#pragma once
#include <expected>
#include <filesystem>
#include <string>

#include "util/json_text.h"
#include "util/lean_snippets.h"

namespace velquor {

// Part 1 of engine.tsv: header, global lines, snippets, date strings,
// shortcuts and exclusions. Never fails: what cannot be exported is left out.
// `expected_size` is room to reserve: growing a large text step by step
// costs more than building it.
std::string engine_tsv_settings(const Json& document, size_t expected_size = 4096);

// The whole engine.tsv text.
std::string build_engine_tsv(const Json& document, size_t expected_size = 4096);

// True when engine.tsv needs the snippets' whole records (a menu entry names
// a snippet): a document read without them cannot give the file then.
bool needs_whole_snippets(const LeanDocument& document);

// The same text from a document read without its snippets' values, where
// needs_whole_snippets is false.
std::string build_engine_tsv(const LeanDocument& document, size_t expected_size = 4096);

// Writes a built engine.tsv atomically into `folder`.
std::expected<void, std::string> write_engine_file(const std::filesystem::path& folder, std::string_view text);

// Builds engine.tsv from the document and writes it atomically into `folder`.
std::expected<void, std::string> export_engine_file(const Json& document, const std::filesystem::path& folder,
                                                    size_t expected_size = 4096);

} // namespace velquor
