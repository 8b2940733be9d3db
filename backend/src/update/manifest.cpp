/*
 * Turns JSON text into checked structures in two stages. parse_answer builds the value and notes
 * names repeated in the outermost object; read_signed or read_manifest then picks out the members
 * and refuses a wrong type, a missing value or a repeat. The same parser serves the outer answer
 * and the signed payload inside it, which is JSON text again. Both readers take an object or a
 * positional array.
 */
#include "update/manifest.h"

#include <algorithm>
#include <array>
#include <set>

#include "util/json_depth.h"

namespace velquor {
namespace {

bool repeated(const ParsedAnswer& answer, std::string_view name) {
    return std::find(answer.repeated_names.begin(), answer.repeated_names.end(), name) != answer.repeated_names.end();
}

bool read_text(const Json& value, std::string& out) {
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
}

bool read_size(const Json& value, std::uint64_t& out) {
    auto number = whole_number(value);
    if (!number) return false;
    out = *number;
    return true;
}

// Reads value `index` of the declared order into `manifest`.
bool read_member(size_t index, const Json& value, UpdateManifest& manifest) {
    // The case numbers are positions in manifest_names and in the array form. A new or moved
    // member must change here, in that table and, if it shifts the notes, in notes_index.
    switch (index) {
    case 0: return read_text(value, manifest.version);
    case 1: return read_text(value, manifest.file);
    case 2: return read_size(value, manifest.size);
    case 3: return read_text(value, manifest.sha256);
    case 4: return read_text(value, manifest.notes);
    case 5: return read_text(value, manifest.url);
    }
    return false;
}

constexpr std::array<std::string_view, 6> manifest_names{"version", "file", "size", "sha256", "notes", "url"};
constexpr size_t notes_index = 4;

} // namespace

std::optional<ParsedAnswer> parse_answer(std::string_view text) {
    // The JSON parser would silently skip a leading byte order mark, so it is refused here.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    // The bound on everything the service answers, checked before anything
    // is built.
    if (find_too_deep(text)) return std::nullopt;
    // Works as a stack: its size is the number of objects now open. Arrays add nothing to it.
    std::vector<std::set<std::string>> open_objects; // names seen, per object being read
    std::set<std::string> repeated_names;
    Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start: open_objects.emplace_back(); break;
        case Json::parse_event_t::object_end: open_objects.pop_back(); break;
        // Names are recorded only while a single object is open. In
        // {"a":1,"b":{"c":2,"c":3},"a":4} the second "a" is noted, while the repeated "c" is
        // passed over because two objects are open then.
        case Json::parse_event_t::key:
            if (open_objects.size() == 1 && !open_objects.back().insert(parsed.get<std::string>()).second)
                repeated_names.insert(parsed.get<std::string>());
            break;
        default: break;
        }
        // Returning true keeps the value; false would make the parser drop it from the result.
        return true;
    };
    // With exceptions turned off, malformed text yields a discarded value, which the next line
    // tests.
    Json value = Json::parse(text, watch, false);
    if (value.is_discarded()) return std::nullopt;
    return ParsedAnswer{std::move(value), {repeated_names.begin(), repeated_names.end()}};
}

std::optional<SignedManifest> read_signed(const ParsedAnswer& answer) {
    const Json& value = answer.value;
    SignedManifest result;
    if (value.is_array()) {
        if (value.size() != 2 || !read_text(value[0], result.payload) || !read_text(value[1], result.signature))
            return std::nullopt;
        return result;
    }
    if (!value.is_object() || repeated(answer, "payload") || repeated(answer, "signature")) return std::nullopt;
    auto payload = value.find("payload");
    auto signature = value.find("signature");
    if (payload == value.end() || signature == value.end()) return std::nullopt;
    if (!read_text(*payload, result.payload) || !read_text(*signature, result.signature)) return std::nullopt;
    return result;
}

std::optional<UpdateManifest> read_manifest(const ParsedAnswer& answer) {
    const Json& value = answer.value;
    UpdateManifest manifest;
    if (value.is_array()) {
        // Position is all that identifies a value here, so the notes cannot be left out as they
        // can in an object.
        if (value.size() != manifest_names.size()) return std::nullopt;
        for (size_t index = 0; index < manifest_names.size(); ++index)
            if (!read_member(index, value[index], manifest)) return std::nullopt;
        return manifest;
    }
    if (!value.is_object()) return std::nullopt;
    for (size_t index = 0; index < manifest_names.size(); ++index) {
        std::string name(manifest_names[index]);
        if (repeated(answer, name)) return std::nullopt;
        auto member = value.find(name);
        if (member == value.end()) {
            // Missing notes leave the member an empty string.
            if (index == notes_index) continue;
            return std::nullopt;
        }
        if (!read_member(index, *member, manifest)) return std::nullopt;
    }
    return manifest;
}

} // namespace velquor
