#pragma once
#include <string>
#include <string_view>

#include "util/json_text.h"
#include "util/lean_snippets.h"

// The conventions every part of engine.tsv follows.
namespace velquor {

// Backslashes doubled, CR dropped, LF as "\n", TAB as "\t".
std::string tsv_escape(std::string_view text);

// tsv_escape(text) appended to `out`, without a string of its own.
void append_escaped(std::string& out, std::string_view text);

// "1" or "0".
inline const char* tsv_flag(bool on) { return on ? "1" : "0"; }

// A value written unescaped must not hold CR or LF: it would end its line and
// let document text pose as lines of its own (an unapproved flow, an approved
// program start).
bool breaks_tsv_line(std::string_view text);

// A field of a line: its text as it is, or escaped on the way into the line.
struct TsvField {
    TsvField(std::string_view text) : text(text) {}
    TsvField(const char* text) : text(text) {}
    TsvField(const std::string& text) : text(text) {}
    std::string_view text;
    bool escape = false;
};

// A field written as tsv_escape(text) without building that string first:
// a large document has a few of these on every one of its many lines.
inline TsvField escaped(std::string_view text) {
    TsvField field(text);
    field.escape = true;
    return field;
}

// Appends the fields joined by TAB and ends the line with LF.
void append_line(std::string& out, std::initializer_list<TsvField> fields);

// The device's PC id: /settings/pcId, or "".
std::string_view device_pc_id(const Json& document);

// A record names no PC, or names this one.
bool pc_matches(const LeanValue& pc_id, std::string_view device_pc);
bool pc_matches(const Json& record, std::string_view device_pc);

// Not deleted, not switched off, and meant for this PC.
bool is_live_record(const LeanValue& deleted_at, const LeanValue& enabled, const LeanValue& pc_id,
                    std::string_view device_pc);
bool is_live_record(const Json& record, std::string_view device_pc);

// One of the known title modes unchanged, anything else "any".
std::string_view title_match_mode(std::string_view mode);

// A rule that would not match every window.
bool rule_counts(const LeanRule& rule);
bool rule_counts(const Json& rule);

// The rule as a line: tag, owner, exe, cls, title mode, title (all escaped).
void append_window_rule_line(std::string& out, std::string_view tag, std::string_view owner,
                             const LeanRule& rule);
void append_window_rule_line(std::string& out, std::string_view tag, std::string_view owner,
                             const Json& rule);

} // namespace velquor
