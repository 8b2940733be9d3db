#include "engine/engine_tsv.h"

#include "engine/tsv_globals.h"
#include "engine/tsv_snippets.h"
#include "store/atomic_write.h"

namespace velquor {

std::string engine_tsv_settings(const Json& document) {
    std::string out;
    out.reserve(4096);
    append_global_lines(out, document);
    if (!append_snippet_lines(out, document)) return out;
    append_date_string_lines(out, document);
    // Shortcut lines and the global window exclusions follow here.
    return out;
}

std::string build_engine_tsv(const Json& document) {
    // The context-menu section, which searches part 1, is appended here.
    return engine_tsv_settings(document);
}

std::expected<void, std::string> export_engine_file(const Json& document,
                                                    const std::filesystem::path& folder) {
    return write_atomic(folder / "engine.tsv", build_engine_tsv(document));
}

} // namespace velquor
