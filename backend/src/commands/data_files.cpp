#include "commands/data_files.h"

#include "engine/engine_tsv.h"
#include "store/data_dir.h"
#include "store/data_store.h"
#include "util/beside.h"
#include "util/lean_snippets.h"

namespace velquor {

std::expected<std::string, std::string> load_data() {
    auto folder = data_dir();
    if (!folder) return std::unexpected(folder.error());
    auto stored = read_data_file(*folder);
    if (!stored) return std::unexpected(stored.error());
    if (!*stored) return std::string();

    // A stale engine.tsv is better than refusing a document that loaded fine.
    if (auto again = data_dir()) (void)export_engine_file((*stored)->document, *again, (*stored)->text.size());
    else return std::unexpected(again.error());
    return std::move((*stored)->text);
}

std::expected<void, std::string> save_data(std::string_view json) {
    // Read without building a value for every snippet where that reading can
    // stand for the whole document; the usual reading otherwise, which also
    // words every error.
    std::optional<LeanDocument> lean = parse_lean_document(json);
    if (lean && (!has_current_schema(lean->rest) || needs_whole_snippets(*lean))) lean.reset();
    std::optional<Json> whole;
    if (!lean) {
        auto document = document_to_store(json);
        if (!document) return std::unexpected(document.error());
        whole = std::move(*document);
    }
    auto folder = data_dir();
    if (!folder) return std::unexpected(folder.error());

    // Syncing a file is mostly waiting, building engine.tsv and freeing the
    // document all work: each write runs beside one of them. engine.tsv is
    // still written only once data.json is. The document is freed on this
    // thread: memory freed on another is not reused by the next save here.
    std::expected<void, std::string> stored;
    std::string tsv;
    // engine.tsv is about as long as the document's text, and seldom longer.
    run_beside([&] { stored = write_data_file(*folder, json); },
               [&] { tsv = lean ? build_engine_tsv(*lean, json.size()) : build_engine_tsv(*whole, json.size()); });
    if (!stored) return stored;
    std::expected<void, std::string> exported;
    run_beside([&] { exported = write_engine_file(*folder, tsv); }, [&] {
        lean.reset();
        whole.reset();
    });
    return exported;
}

} // namespace velquor
