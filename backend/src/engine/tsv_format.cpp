/*
 * Holds the rules shared by the lines of engine.tsv: how text is escaped, how fields are joined,
 * and which records and window rules count. The Json overloads pick the needed members out as lean
 * values and pass them to the lean overloads, so both document forms are judged by the same code.
 * append_line writes a field raw unless it is marked for escaping, so the caller answers for the
 * content of raw fields.
 */
#include "engine/tsv_format.h"

#include <algorithm>

#include "util/doc_read.h"
#include "util/utf8.h"

namespace velquor {

std::string tsv_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

void append_escaped(std::string& out, std::string_view text) {
    // Runs without a special character go in whole: most text has none.
    // (find_first_of would call memchr on the set for every character.)
    auto is_special = [](char c) { return c == '\\' || c == '\r' || c == '\n' || c == '\t'; };
    // Each round copies the run before the next special character, writes its replacement and cuts
    // both off the view. The round that finds none copies the rest and returns, which for empty
    // text is the first.
    for (;;) {
        size_t special = static_cast<size_t>(std::ranges::find_if(text, is_special) - text.begin());
        out.append(text.substr(0, special));
        if (special == text.size()) return;
        switch (text[special]) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: break; // CR is dropped
        }
        text.remove_prefix(special + 1);
    }
}

bool breaks_tsv_line(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

void append_line(std::string& out, std::initializer_list<TsvField> fields) {
    bool first = true;
    for (const TsvField& field : fields) {
        if (!first) out += '\t';
        if (field.escape) append_escaped(out, field.text);
        else out += field.text;
        first = false;
    }
    out += '\n';
}

std::string_view device_pc_id(const Json& document) {
    return doc::text(doc::at(document, "/settings"), "pcId");
}

bool pc_matches(const LeanValue& pc_id, std::string_view device_pc) {
    // A value that is not a string, or an empty one, names no PC and so matches every device.
    return !pc_id.is_string() || pc_id.text.empty() || pc_id.text == device_pc;
}

bool pc_matches(const Json& record, std::string_view device_pc) {
    return pc_matches(lean_value(doc::member(record, "pcId")), device_pc);
}

bool is_live_record(const LeanValue& deleted_at, const LeanValue& enabled, const LeanValue& pc_id,
                    std::string_view device_pc) {
    // Only an explicit false switches a record off; any other `enabled` value leaves it live. Any
    // non-null deletion value removes it.
    return deleted_at.is_null() && !enabled.is_false() && pc_matches(pc_id, device_pc);
}

bool is_live_record(const Json& record, std::string_view device_pc) {
    return is_live_record(lean_value(doc::member(record, "deletedAt")), lean_value(doc::member(record, "enabled")),
                          lean_value(doc::member(record, "pcId")), device_pc);
}

std::string_view title_match_mode(std::string_view mode) {
    // Returns the literal, not `mode`, so the result stays valid after the caller's text is gone.
    // The comparison is exact: `Equals` gives `any`.
    for (std::string_view known : {"equals", "contains", "starts", "ends", "regex"})
        if (mode == known) return known;
    return "any";
}

bool rule_counts(const LeanRule& rule) {
    if (!trim_white_space(rule.exe.str()).empty()) return true;
    if (!trim_white_space(rule.cls.str()).empty()) return true;
    // A title counts only together with a known mode; under `any` its text restricts nothing.
    return title_match_mode(rule.title_mode.str()) != "any" && !trim_white_space(rule.title.str()).empty();
}

bool rule_counts(const Json& rule) { return rule_counts(lean_rule(rule)); }

void append_window_rule_line(std::string& out, std::string_view tag, std::string_view owner,
                             const LeanRule& rule) {
    // The title is written with its outer spaces, unlike exe, cls and the mode.
    std::string_view mode = title_match_mode(trim_white_space(rule.title_mode.str()));
    append_line(out, {tag, escaped(owner), escaped(trim_white_space(rule.exe.str())),
                      escaped(trim_white_space(rule.cls.str())), escaped(mode), escaped(rule.title.str())});
}

void append_window_rule_line(std::string& out, std::string_view tag, std::string_view owner,
                             const Json& rule) {
    append_window_rule_line(out, tag, owner, lean_rule(rule));
}

} // namespace velquor
