#include "engine/engine_tsv.h"

#include "engine/tsv_globals.h"
#include "engine/tsv_hotkeys.h"
#include "engine/tsv_menus.h"
#include "engine/tsv_snippets.h"
#include "store/atomic_write.h"

namespace velquor {

std::string engine_tsv_settings(const Json& document, size_t expected_size) {
    std::string out;
    out.reserve(expected_size);
    append_global_lines(out, document);
    if (!append_snippet_lines(out, document)) return out;
    append_date_string_lines(out, document);
    append_hotkey_lines(out, document);
    append_global_exclusion_lines(out, document);
    return out;
}

std::string build_engine_tsv(const Json& document, size_t expected_size) {
    std::string out = engine_tsv_settings(document, expected_size);
    out += engine_tsv_menus(document, out);
    return out;
}

std::expected<void, std::string> write_engine_file(const std::filesystem::path& folder, std::string_view text) {
    return write_atomic(folder / "engine.tsv", text);
}

std::expected<void, std::string> export_engine_file(const Json& document, const std::filesystem::path& folder,
                                                    size_t expected_size) {
    return write_engine_file(folder, build_engine_tsv(document, expected_size));
}

} // namespace velquor
