/*
 * Builds the text of engine.tsv and writes it to disk. Part 1 holds the global, snippet, date
 * string, hotkey and exclusion lines in that fixed order. The menu lines come last because their
 * builder takes the finished part 1 as input. A full document and a lean one share the same
 * assembly and differ only in the callable that adds the snippet lines.
 */
#include "engine/engine_tsv.h"

#include "engine/tsv_globals.h"
#include "engine/tsv_hotkeys.h"
#include "engine/tsv_menus.h"
#include "engine/tsv_snippets.h"
#include "store/atomic_write.h"
#include "util/doc_read.h"

namespace velquor {

namespace {

// Part 1 with the snippet lines from `snippet_lines(out)`, false for no snippet list.
template <class SnippetLines>
std::string settings_part(const Json& document, size_t expected_size, SnippetLines snippet_lines) {
    std::string out;
    out.reserve(expected_size);
    append_global_lines(out, document);
    // A false result ends the part right after the global lines: date strings, hotkeys and
    // exclusions are then left out as well.
    if (!snippet_lines(out)) return out;
    append_date_string_lines(out, document);
    append_hotkey_lines(out, document);
    append_global_exclusion_lines(out, document);
    return out;
}

// A menu entry renders the snippet it names from the whole record.
bool menu_names_a_snippet(const Json& document) {
    const Json& menus = doc::at(document, "/settings/ctxMenus");
    if (!menus.is_array()) return false;
    for (const Json& menu : menus) {
        const Json& items = doc::member(menu, "items");
        if (!items.is_array()) continue;
        for (const Json& item : items)
            if (doc::text(item, "src") == "snippet") return true;
    }
    return false;
}

} // namespace

std::string engine_tsv_settings(const Json& document, size_t expected_size) {
    return settings_part(document, expected_size, [&](std::string& out) { return append_snippet_lines(out, document); });
}

std::string build_engine_tsv(const Json& document, size_t expected_size) {
    std::string out = engine_tsv_settings(document, expected_size);
    // The builder gets the text so far and returns its lines as a separate value, so `out` is
    // extended only after it has finished.
    out += engine_tsv_menus(document, out);
    return out;
}

bool needs_whole_snippets(const LeanDocument& document) { return menu_names_a_snippet(document.rest); }

std::string build_engine_tsv(const LeanDocument& document, size_t expected_size) {
    std::string out = settings_part(document.rest, expected_size, [&](std::string& out) {
        // The flag stands in for the result of the full document's append_snippet_lines, so both
        // ways stop part 1 at the same point.
        if (!document.has_snippets) return false;
        append_snippet_lines(out, document.rest, document.snippets);
        return true;
    });
    out += engine_tsv_menus(document.rest, out);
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
