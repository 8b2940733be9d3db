/*
 * Turns the document's hotkeys into engine lines and picks the kind of line by the action.
 * append_hotkey_lines hands each record to append_one, which drops those that are not live or lack
 * usable keys and then calls the writer for the action. The window actions write their own line
 * followed by their exclusions, a macro goes through the flow approval, and actions without a
 * branch of their own become a general @hotkey line. A record that cannot be written is skipped
 * without an error, so the others still get through.
 */
#include "engine/tsv_hotkeys.h"

#include <algorithm>
#include <cstdint>

#include "automation/flow.h"
#include "engine/flow_lines.h"
#include "engine/tsv_format.h"
#include "engine/tsv_window_switch.h"
#include "util/doc_read.h"
#include "util/utf8.h"

namespace velquor {
namespace {

constexpr std::string_view default_frame_color = "1FF3CD";

std::string_view one_of(std::string_view value, std::initializer_list<std::string_view> known,
                        std::string_view fallback) {
    for (std::string_view word : known)
        if (value == word) return word;
    return fallback;
}

// A whole number that fits a signed 64-bit integer, clamped; else the default.
std::string clamped_whole(const Json& value, std::int64_t low, std::int64_t high, std::int64_t fallback) {
    // Integers outside the range are clamped, but other types and numbers above INT64_MAX take the
    // fallback. With 300 to 8000 and fallback 1000, 100 gives 300, 9000 gives 8000 and 450.5 gives
    // 1000.
    std::int64_t n = fallback;
    // Must be asked before is_number_integer, which is true for unsigned values as well; a huge
    // one read as signed would turn negative and be clamped to `low`.
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT64_MAX)) n = std::clamp(static_cast<std::int64_t>(u), low, high);
    } else if (value.is_number_integer()) {
        n = std::clamp(value.get<std::int64_t>(), low, high);
    }
    return std::to_string(n);
}

const char* flag_or(const Json& record, std::string_view key, bool fallback) {
    const Json& value = doc::member(record, key);
    // Only a real boolean overrides the fallback; a number or the text "true" does not.
    return tsv_flag(value.is_boolean() ? value.get<bool>() : fallback);
}

bool has_control_or_quote(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F || byte == '"') return true;
        if (byte == 0xC2 && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

// The address of a web search, or nothing when it may not be handed on.
std::optional<std::string_view> websearch_address(const Json& hotkey) {
    const Json& url = doc::member(doc::member(hotkey, "params"), "url");
    if (!url.is_string()) return std::nullopt;
    std::string_view address = url.get_ref<const std::string&>();
    if (!address.starts_with("https://") && !address.starts_with("http://")) return std::nullopt;
    // The limit counts bytes, not characters, and 500 itself is still allowed.
    if (address.find("{text}") == std::string_view::npos || address.size() > 500) return std::nullopt;
    if (has_white_space(address) || has_control_or_quote(address)) return std::nullopt;
    return address;
}

// Default of the result-window and Esc flags, or nothing for actions without a result window.
std::optional<bool> result_window_default(std::string_view action) {
    if (action == "gtranslate") return true;
    for (std::string_view site : {"gsearch", "gmaps", "deepl", "claude", "chatgpt", "perplexity", "youtube",
                                  "wikipedia", "websearch"})
        if (action == site) return false;
    return std::nullopt;
}

void append_hotkey_line(std::string& out, const Json& hotkey, std::string_view keys, std::string_view action) {
    std::string parameter;
    if (action == "websearch") {
        auto address = websearch_address(hotkey);
        // Returns before anything is appended, so the hotkey is dropped whole and not written with
        // an empty address.
        if (!address) return;
        parameter = tsv_escape(*address);
    } else if (hotkey.is_object() && hotkey.contains("params")) {
        // The contains check above is required: operator[] on a const Json must not be used with
        // an absent key. `from` "de" and `to` "en" give `de>en`; without params the field stays
        // empty.
        const Json& params = hotkey["params"];
        parameter = tsv_escape(std::string(doc::text(params, "from")) + ">" + std::string(doc::text(params, "to")));
    }
    const char* window = "0";
    const char* esc = "0";
    // For an action without a default both flags stay "0", whatever the record holds.
    if (auto fallback = result_window_default(action)) {
        window = flag_or(hotkey, "window", *fallback);
        esc = flag_or(hotkey, "esc", *fallback);
    }
    // The fields go in raw because the texts were escaped beforehand; escaping `parameter` again
    // would double its backslashes.
    append_line(out, {"@hotkey", tsv_escape(keys), tsv_escape(action), parameter, window,
                      clamped_whole(doc::member(hotkey, "w"), 300, 8000, 1000),
                      clamped_whole(doc::member(hotkey, "h"), 300, 8000, 800), esc,
                      clamped_whole(doc::member(hotkey, "mins"), 0, 1440, 10), flag_or(hotkey, "sized", true)});
}

void append_keep_on_top(std::string& out, const Json& hotkey, std::string_view keys) {
    std::string_view color = doc::text(hotkey, "frameColor");
    // The color is written without its leading #, so `#a0b1c2` becomes `a0b1c2`. The default is
    // stored in that form already.
    std::string_view digits = is_hex_color(color) ? color.substr(1) : default_frame_color;
    append_line(out, {"@wtop", tsv_escape(keys), flag_or(hotkey, "frame", true), digits});
}

void append_rename(std::string& out, const Json& hotkey, std::string_view keys) {
    std::string_view format = doc::text(hotkey, "format");
    // A rename without a format gets no line, whatever its other settings are.
    if (format.empty()) return;
    append_line(out, {"@ren", tsv_escape(keys), one_of(doc::text(hotkey, "fn"), {"replace", "version"}, "prefix"),
                      tsv_escape(format), tsv_flag(doc::is_true(hotkey, "enter")),
                      tsv_flag(doc::is_true(hotkey, "ask")), tsv_flag(doc::is_true(hotkey, "outside"))});
}

void append_flow(std::string& out, const Json& hotkey, const Json& document) {
    auto flow = read_automation_flow(hotkey);
    // An entry that does not read as a flow, or has no matching approval, leaves `out` untouched.
    // The keys are not passed in because flow_lines takes them from the flow itself.
    if (!flow || !flow_approved(*flow, doc::at(document, "/settings/autoOk"))) return;
    out += flow_lines(*flow);
}

void append_exclusions(std::string& out, const Json& hotkey, std::string_view keys) {
    const Json& exclude = doc::member(hotkey, "exclude");
    if (!exclude.is_array()) return;
    for (const Json& rule : exclude) append_window_rule_line(out, "@winx", keys, rule);
}

void append_one(std::string& out, const Json& hotkey, const Json& document, std::string_view pc) {
    if (!is_live_record(hotkey, pc)) return;
    std::string_view action = doc::text(hotkey, "action");
    // Without this check these three actions would reach the final else and be written as @hotkey
    // lines.
    if (action == "cursor" || action == "datum" || action == "clipboard") return;
    std::string_view keys = doc::text(hotkey, "keys");
    // White space anywhere in the keys drops the record, and so does a missing action.
    if (keys.empty() || has_white_space(keys) || action.empty()) return;

    if (action == "wtop") {
        append_keep_on_top(out, hotkey, keys);
        append_exclusions(out, hotkey, keys);
    } else if (action == "wext") {
        append_line(out, {"@wext", tsv_escape(keys)});
        // The exclusions carry the same keys as the line before them, which ties them to this
        // hotkey.
        append_exclusions(out, hotkey, keys);
    } else if (action == "wswitch") {
        append_window_switch_line(out, hotkey, keys, doc::at(document, "/settings/launchOk"));
        append_exclusions(out, hotkey, keys);
    } else if (action == "rename") {
        append_rename(out, hotkey, keys);
    } else if (action == "macro") {
        append_flow(out, hotkey, document);
    } else {
        // An unknown action is not refused: its name is passed on, escaped, in the general line.
        append_hotkey_line(out, hotkey, keys, action);
    }
}

} // namespace

bool is_hex_color(std::string_view text) {
    // The size test comes first, so text[0] exists and exactly six digits remain to be checked;
    // the short form `#abc` fails.
    if (text.size() != 7 || text[0] != '#') return false;
    return std::all_of(text.begin() + 1, text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

void append_hotkey_lines(std::string& out, const Json& document) {
    const Json& hotkeys = doc::member(document, "hotkeys");
    if (!hotkeys.is_array()) return;
    // Looked up once for the whole list, since every record is compared with the same id.
    std::string_view pc = device_pc_id(document);
    for (const Json& hotkey : hotkeys) append_one(out, hotkey, document, pc);
}

void append_global_exclusion_lines(std::string& out, const Json& document) {
    const Json& exclude = doc::at(document, "/settings/winExclude");
    if (!exclude.is_array()) return;
    // The star takes the place of a hotkey's keys, because these rules come from the settings and
    // belong to no single hotkey.
    for (const Json& rule : exclude) append_window_rule_line(out, "@winx", "*", rule);
}

} // namespace velquor
