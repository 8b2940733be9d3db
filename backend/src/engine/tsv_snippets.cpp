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

    const Json* find(const Json& snippet) const {
        const Json& wanted = doc::member(snippet, "categoryId");
        if (!wanted.is_string()) return nullptr;
        auto found = by_id_.find(wanted.get_ref<const std::string&>());
        return found == by_id_.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<std::string_view, const Json*> by_id_;
};

const Json* snippet_rules(const CategoryIndex& categories, const Json& snippet) {
    std::string_view mode = doc::text(snippet, "winMode");
    if (mode == "any") return nullptr;
    const Json* owner = mode == "own" ? &snippet : categories.find(snippet);
    if (owner == nullptr) return nullptr;
    const Json& windows = doc::member(*owner, "windows");
    return windows.is_array() ? &windows : nullptr;
}

void append_snippet(std::string& out, const CategoryIndex& categories, const Json& snippet, std::string_view pc) {
    if (!is_live_record(snippet, pc)) return;
    std::string_view trigger = doc::text(snippet, "trigger");
    if (!usable_trigger(trigger)) return;
    const Json& mode_member = doc::member(snippet, "mode");
    std::string_view mode = mode_member.is_string() ? doc::text(snippet, "mode") : "confirm";
    if (breaks_tsv_line(mode)) return;

    std::string sealed; // an encrypted snippet's text stands for its sealed form
    std::string_view text = doc::text(snippet, "text");
    if (doc::is_true(snippet, "encrypted")) {
        const Json& enc = doc::member(snippet, "enc");
        const Json& nonce = doc::member(enc, "n");
        const Json& cipher = doc::member(enc, "c");
        if (!nonce.is_string() || !cipher.is_string()) return;
        sealed = "@enc:" + nonce.get<std::string>() + ":" + cipher.get<std::string>();
        if (doc::is_true(snippet, "askAlways")) sealed += ":ask";
        text = sealed;
    }
    append_line(out, {escaped(trigger), mode, escaped(text)});

    if (const Json* rules = snippet_rules(categories, snippet))
        for (const Json& rule : *rules)
            if (rule_counts(rule)) append_window_rule_line(out, "@snipwin", trigger, rule);
}

} // namespace

bool append_snippet_lines(std::string& out, const Json& document) {
    const Json& snippets = doc::member(document, "snippets");
    if (!snippets.is_array()) return false;
    std::string_view pc = device_pc_id(document);
    CategoryIndex categories(document);
    for (const Json& snippet : snippets) append_snippet(out, categories, snippet, pc);
    return true;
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
        append_line(out, {"@datestr", escaped(trigger),
                          doc::text(date, "mode") == "instant" ? "instant" : "confirm",
                          escaped(format), tsv_flag(doc::is_true(date, "ask"))});
    }
}

} // namespace velquor
