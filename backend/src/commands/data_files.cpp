#include "commands/data_files.h"

#include "engine/engine_tsv.h"
#include "store/data_dir.h"
#include "store/data_store.h"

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
    if (auto written = write_data_file(*folder, json); !written) return written;
    // engine.tsv is about as long as the document's text, and seldom longer.
    return export_engine_file(*document, *folder, json.size());
}

} // namespace velquor
