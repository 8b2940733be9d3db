#include "commands/data_files.h"

#include "engine/engine_tsv.h"
#include "store/data_dir.h"
#include "store/data_store.h"
#include "util/beside.h"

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
    auto document = document_to_store(json);
    if (!document) return std::unexpected(document.error());
    auto folder = data_dir();
    if (!folder) return std::unexpected(folder.error());

    // Syncing a file is mostly waiting, building engine.tsv and freeing the
    // document all work: each write runs beside one of them. engine.tsv is
    // still written only once data.json is. The document is freed on this
    // thread: memory freed on another is not reused by the next save here.
    std::expected<void, std::string> stored;
    std::string tsv;
    run_beside([&] { stored = write_data_file(*folder, json); },
               // engine.tsv is about as long as the document's text, and seldom longer.
               [&] { tsv = build_engine_tsv(*document, json.size()); });
    if (!stored) return stored;
    std::expected<void, std::string> exported;
    run_beside([&] { exported = write_engine_file(*folder, tsv); }, [&] { Json freed = std::move(*document); });
    return exported;
}

} // namespace velquor
