/*
 * Builds the lean snippet records from an already parsed Json value, giving the same form the
 * simdjson path builds from text. Each snippet is read member by member, its window rules in turn,
 * and each value is reduced to its kind plus a view of its text. The views point into the source
 * Json, which must outlive the records unchanged.
 */
#include "util/lean_snippets.h"

#include "util/doc_read.h"

namespace velquor {

LeanValue lean_value(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return {LeanValue::Kind::null, {}};
    case Json::value_t::string: return {LeanValue::Kind::string, value.get_ref<const std::string&>()};
    case Json::value_t::boolean: return {value.get<bool>() ? LeanValue::Kind::yes : LeanValue::Kind::no, {}};
    default: return {LeanValue::Kind::other, {}};
    }
}

namespace {
// A missing key comes back as null, not absent; is_null treats both alike.
LeanValue lean_member(const Json& record, std::string_view key) { return lean_value(doc::member(record, key)); }
} // namespace

LeanRule lean_rule(const Json& rule) {
    return {lean_member(rule, "exe"), lean_member(rule, "cls"), lean_member(rule, "titleMode"),
            lean_member(rule, "title")};
}

LeanSnippet lean_snippet(const Json& snippet) {
    LeanSnippet lean;
    if (!snippet.is_object()) return lean;
    lean.deleted_at = lean_member(snippet, "deletedAt");
    lean.enabled = lean_member(snippet, "enabled");
    lean.pc_id = lean_member(snippet, "pcId");
    lean.trigger = lean_member(snippet, "trigger");
    lean.mode = lean_member(snippet, "mode");
    lean.text = lean_member(snippet, "text");
    lean.encrypted = lean_member(snippet, "encrypted");
    lean.ask_always = lean_member(snippet, "askAlways");
    lean.win_mode = lean_member(snippet, "winMode");
    lean.category_id = lean_member(snippet, "categoryId");
    // When "enc" is missing or no object, both lookups below give null, so it needs no check of
    // its own.
    const Json& enc = doc::member(snippet, "enc");
    lean.enc_n = lean_member(enc, "n");
    lean.enc_c = lean_member(enc, "c");
    const Json& windows = doc::member(snippet, "windows");
    lean.has_windows = windows.is_array();
    if (lean.has_windows)
        for (const Json& rule : windows) lean.windows.push_back(lean_rule(rule));
    return lean;
}

} // namespace velquor
