#pragma once
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "util/json_text.h"

namespace velquor {

// One member of a record as engine.tsv reads it: the kind of its value and,
// for a string, the text. An absent member reads as null.
struct LeanValue {
    enum class Kind { absent, null, string, yes, no, other };
    Kind kind = Kind::absent;
    std::string_view text;

    bool is_null() const { return kind == Kind::absent || kind == Kind::null; }
    bool is_string() const { return kind == Kind::string; }
    bool is_true() const { return kind == Kind::yes; }
    bool is_false() const { return kind == Kind::no; }
    // The text of a string, "" for anything else.
    std::string_view str() const { return is_string() ? text : std::string_view(); }
};

// The members of a window rule that engine.tsv reads.
struct LeanRule {
    LeanValue exe, cls, title_mode, title;
};

// The members of a snippet that engine.tsv reads. Anything but an object
// reads as a record without members.
struct LeanSnippet {
    LeanValue deleted_at, enabled, pc_id, trigger, mode, text, encrypted, ask_always, win_mode, category_id;
    LeanValue enc_n, enc_c; // of "enc", where that is an object
    bool has_windows = false; // "windows" is an array
    std::vector<LeanRule> windows;
};

LeanValue lean_value(const Json& value);
LeanRule lean_rule(const Json& rule);
LeanSnippet lean_snippet(const Json& snippet);

// A document read for its save without building a value for every snippet,
// which costs more than the rest of a large save: every root member but
// "snippets" as a value, the snippets as the members above. Their texts
// point into `storage`.
struct LeanDocument {
    Json rest;
    bool has_snippets = false; // "snippets" is an array
    std::vector<LeanSnippet> snippets;
    std::shared_ptr<const void> storage;
};

// Nothing where the build has no faster reader or it refuses the text: the
// caller then reads the whole document the usual way.
std::optional<LeanDocument> parse_lean_document(std::string_view text);

} // namespace velquor
