/*
 * Reads JSON with simdjson, where the build has it, in two ways: as a full Json value, or as a
 * lean document whose snippets are only views of the needed members. Both return nothing when the
 * text is refused or a value might come out differently, and one such value gives up the whole
 * read. Without simdjson both entry points return nothing, which sends callers to their usual
 * reader.
 */
#include "util/json_fast.h"

#include "util/lean_snippets.h"

#if VELQUOR_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace velquor {

#if VELQUOR_HAVE_SIMDJSON
namespace {

// The value as nlohmann's reader builds it: non-negative whole numbers are
// unsigned, a repeated key keeps its last value. A zero written with a
// fraction or a sign is left to that reader, which keeps "-0" whole.
std::optional<Json> to_json(simdjson::dom::element element) {
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::ARRAY: {
        Json out = Json::array();
        // Only saves reallocations; the loop below sets the real length.
        out.get_ref<Json::array_t&>().reserve(simdjson::dom::array(element).size());
        for (simdjson::dom::element child : simdjson::dom::array(element)) {
            auto value = to_json(child);
            // A child that cannot be converted ends the conversion at every level above, so no
            // partly built value gets out.
            if (!value) return std::nullopt;
            out.push_back(std::move(*value));
        }
        return out;
    }
    case element_type::OBJECT: {
        Json out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        for (simdjson::dom::key_value_pair member : simdjson::dom::object(element)) {
            auto value = to_json(member.value);
            if (!value) return std::nullopt;
            // insert_or_assign lets the later of two equal keys win: {"a":1,"a":2} gives 2.
            members.insert_or_assign(std::string(member.key), std::move(*value));
        }
        return out;
    }
    case element_type::INT64: {
        // simdjson reports 5 as INT64 just like -5, so the sign decides: 5 becomes an unsigned
        // Json, -5 stays signed.
        std::int64_t n = std::int64_t(element);
        return n < 0 ? Json(n) : Json(static_cast<std::uint64_t>(n));
    }
    case element_type::UINT64: return Json(std::uint64_t(element));
    case element_type::DOUBLE: {
        double d = double(element);
        // 0.0 compares equal to zero and so makes the whole text fall back to the other reader.
        if (d == 0) return std::nullopt;
        return Json(d);
    }
    case element_type::STRING: return Json(std::string(std::string_view(element)));
    case element_type::BOOL: return Json(bool(element));
    case element_type::NULL_VALUE: return Json(nullptr);
    }
    // Reached for a kind the switch does not name; it counts as unreadable here.
    return std::nullopt;
}

using simdjson::dom::element;
using simdjson::dom::element_type;

// Counterpart of lean_value for simdjson elements. A string's text is a view into the parser's
// memory, not a copy; numbers, arrays and objects all become other.
LeanValue dom_value(element value) {
    switch (value.type()) {
    case element_type::NULL_VALUE: return {LeanValue::Kind::null, {}};
    case element_type::STRING: return {LeanValue::Kind::string, std::string_view(value)};
    case element_type::BOOL: return {bool(value) ? LeanValue::Kind::yes : LeanValue::Kind::no, {}};
    default: return {LeanValue::Kind::other, {}};
    }
}

// A repeated key keeps its last value, as in the value nlohmann's reader builds.
LeanRule dom_rule(element rule) {
    LeanRule lean;
    // A rule that is no object still yields an entry, with its members absent, so the list keeps
    // its length.
    if (rule.type() != element_type::OBJECT) return lean;
    for (simdjson::dom::key_value_pair member : simdjson::dom::object(rule)) {
        if (member.key == "exe") lean.exe = dom_value(member.value);
        else if (member.key == "cls") lean.cls = dom_value(member.value);
        else if (member.key == "titleMode") lean.title_mode = dom_value(member.value);
        else if (member.key == "title") lean.title = dom_value(member.value);
    }
    return lean;
}

// Walks the members once instead of searching for each key, so a repeated key overwrites the
// earlier value and unknown keys are passed over.
LeanSnippet dom_snippet(element snippet) {
    LeanSnippet lean;
    if (snippet.type() != element_type::OBJECT) return lean;
    for (simdjson::dom::key_value_pair member : simdjson::dom::object(snippet)) {
        std::string_view key = member.key;
        element value = member.value;
        if (key == "deletedAt") lean.deleted_at = dom_value(value);
        else if (key == "enabled") lean.enabled = dom_value(value);
        else if (key == "pcId") lean.pc_id = dom_value(value);
        else if (key == "trigger") lean.trigger = dom_value(value);
        else if (key == "mode") lean.mode = dom_value(value);
        else if (key == "text") lean.text = dom_value(value);
        else if (key == "encrypted") lean.encrypted = dom_value(value);
        else if (key == "askAlways") lean.ask_always = dom_value(value);
        else if (key == "winMode") lean.win_mode = dom_value(value);
        else if (key == "categoryId") lean.category_id = dom_value(value);
        else if (key == "enc") {
            // Both are reset so that a repeated "enc" replaces the earlier one as a whole:
            // {"n":"a"} followed by {"c":"b"} leaves n absent rather than mixing the two.
            lean.enc_n = lean.enc_c = LeanValue{};
            if (value.type() != element_type::OBJECT) continue;
            for (simdjson::dom::key_value_pair inner : simdjson::dom::object(value)) {
                if (inner.key == "n") lean.enc_n = dom_value(inner.value);
                else if (inner.key == "c") lean.enc_c = dom_value(inner.value);
            }
        } else if (key == "windows") {
            // Emptied for the same reason: rules of an earlier "windows" must not stay in front of
            // those of the last one.
            lean.windows.clear();
            lean.has_windows = value.type() == element_type::ARRAY;
            if (!lean.has_windows) continue;
            for (element rule : simdjson::dom::array(value)) lean.windows.push_back(dom_rule(rule));
        }
    }
    return lean;
}

} // namespace

std::optional<LeanDocument> parse_lean_document(std::string_view text) {
    // Held by shared pointer because the snippet views point into this parser's buffers and must
    // outlive this function.
    auto parser = std::make_shared<simdjson::dom::parser>();
    element root;
    if (parser->parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) return std::nullopt;
    LeanDocument lean;
    try {
        // A root that is no object has no snippets to split off, so it goes into rest whole.
        if (root.type() != element_type::OBJECT) {
            auto value = to_json(root);
            if (!value) return std::nullopt;
            lean.rest = std::move(*value);
        } else {
            lean.rest = Json::object();
            auto& members = lean.rest.get_ref<Json::object_t&>();
            for (simdjson::dom::key_value_pair member : simdjson::dom::object(root)) {
                if (member.key == "snippets") {
                    // A repeated "snippets" starts over. The member never enters rest; when it is
                    // not an array, has_snippets is false and the list empty.
                    lean.snippets.clear();
                    lean.has_snippets = member.value.type() == element_type::ARRAY;
                    if (!lean.has_snippets) continue;
                    simdjson::dom::array list(member.value);
                    lean.snippets.reserve(list.size());
                    for (element snippet : list) lean.snippets.push_back(dom_snippet(snippet));
                    continue;
                }
                auto value = to_json(member.value);
                // One root member that cannot be converted discards the snippets read so far too.
                if (!value) return std::nullopt;
                members.insert_or_assign(std::string(member.key), std::move(*value));
            }
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Moving the pointer leaves the parser where it is, so the views stay valid as long as storage
    // is held.
    lean.storage = std::move(parser);
    return lean;
}

std::optional<Json> parse_json_fast(std::string_view text) {
    // A local parser is enough here, since to_json copies strings and keys into the Json.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) return std::nullopt;
    try {
        return to_json(root);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
#else
std::optional<Json> parse_json_fast(std::string_view) { return std::nullopt; }
std::optional<LeanDocument> parse_lean_document(std::string_view) { return std::nullopt; }
#endif

} // namespace velquor
