/*
 * Turns the document's snippets and date strings into TSV lines. Both forms of
 * append_snippet_lines bring each snippet into the same lean shape and pass it to append_snippet,
 * which writes the snippet's line and then the window rules that belong to it. A category index
 * built once per call supplies the rules of snippets that have none of their own. Date strings are
 * read straight from the document and get no rule lines.
 */
#include "engine/tsv_snippets.h"

#include <unordered_map>

#include "engine/tsv_format.h"
#include "util/doc_read.h"
#include "util/utf8.h"

namespace velquor {
namespace {

bool usable_trigger(std::string_view trigger) { return !trigger.empty() && !has_white_space(trigger); }

// The first category per id that is not deleted (a deleted one with the same
// id is passed over), found once: every snippet may name one.
class CategoryIndex {
public:
    explicit CategoryIndex(const Json& document) {
        const Json& categories = doc::member(document, "categories");
        if (!categories.is_array()) return;
        for (const Json& category : categories) {
            const Json& id = doc::member(category, "id");
            if (id.is_string() && doc::member(category, "deletedAt").is_null())
                by_id_.try_emplace(id.get_ref<const std::string&>(), &category);
        }
    }

    const Json* find(const LeanValue& wanted) const {
        if (!wanted.is_string()) return nullptr;
        auto found = by_id_.find(wanted.text);
        return found == by_id_.end() ? nullptr : found->second;
    }

private:
    // Keys and values point into the document given to the constructor, which must therefore
    // outlive the index and stay unchanged.
    std::unordered_map<std::string_view, const Json*> by_id_;
};

void append_snippet(std::string& out, const CategoryIndex& categories, const LeanSnippet& snippet, std::string_view pc) {
    if (!is_live_record(snippet.deleted_at, snippet.enabled, snippet.pc_id, pc)) return;
    std::string_view trigger = snippet.trigger.str();
    if (!usable_trigger(trigger)) return;
    // A mode that is missing or no string counts as "confirm". Any other string is written
    // unescaped, so one that would break the line drops the whole snippet.
    std::string_view mode = snippet.mode.is_string() ? snippet.mode.text : "confirm";
    if (breaks_tsv_line(mode)) return;

    std::string sealed; // an encrypted snippet's text stands for its sealed form
    std::string_view text = snippet.text.str();
    if (snippet.encrypted.is_true()) {
        // Without both sealed parts the snippet is dropped, so its plain text is never written in
        // their place.
        if (!snippet.enc_n.is_string() || !snippet.enc_c.is_string()) return;
        // With enc_n "ab", enc_c "cd" and ask_always set, the text becomes "@enc:ab:cd:ask".
        // `sealed` is declared outside this block because `text` goes on viewing it.
        sealed = "@enc:";
        sealed += snippet.enc_n.text;
        sealed += ':';
        sealed += snippet.enc_c.text;
        if (snippet.ask_always.is_true()) sealed += ":ask";
        text = sealed;
    }
    append_line(out, {escaped(trigger), mode, escaped(text)});

    // "any" writes no rules and "own" only the snippet's own; every other value, a missing one
    // included, falls back to the category's rules.
    std::string_view win_mode = snippet.win_mode.str();
    if (win_mode == "any") return;
    if (win_mode == "own") {
        for (const LeanRule& rule : snippet.windows)
            if (rule_counts(rule)) append_window_rule_line(out, "@snipwin", trigger, rule);
        return;
    }
    const Json* category = categories.find(snippet.category_id);
    if (category == nullptr) return;
    const Json& rules = doc::member(*category, "windows");
    if (!rules.is_array()) return;
    for (const Json& rule : rules)
        if (LeanRule lean = lean_rule(rule); rule_counts(lean)) append_window_rule_line(out, "@snipwin", trigger, lean);
}

} // namespace

bool append_snippet_lines(std::string& out, const Json& document) {
    const Json& snippets = doc::member(document, "snippets");
    if (!snippets.is_array()) return false;
    std::string_view pc = device_pc_id(document);
    CategoryIndex categories(document);
    for (const Json& snippet : snippets) append_snippet(out, categories, lean_snippet(snippet), pc);
    // An empty list also gives true; only a missing or non-array list gives false.
    return true;
}

void append_snippet_lines(std::string& out, const Json& rest, const std::vector<LeanSnippet>& snippets) {
    std::string_view pc = device_pc_id(rest);
    CategoryIndex categories(rest);
    for (const LeanSnippet& snippet : snippets) append_snippet(out, categories, snippet, pc);
}

void append_date_string_lines(std::string& out, const Json& document) {
    const Json& dates = doc::member(document, "dateStrings");
    if (!dates.is_array()) return;
    std::string_view pc = device_pc_id(document);
    for (const Json& date : dates) {
        if (!is_live_record(date, pc)) continue;
        std::string_view trigger = doc::text(date, "trigger");
        std::string_view format = doc::text(date, "format");
        if (!usable_trigger(trigger) || format.empty()) continue;
        // Every mode but "instant" becomes "confirm", so unlike a snippet's mode it needs no
        // check.
        append_line(out, {"@datestr", escaped(trigger),
                          doc::text(date, "mode") == "instant" ? "instant" : "confirm",
                          escaped(format), tsv_flag(doc::is_true(date, "ask"))});
    }
}

} // namespace velquor
