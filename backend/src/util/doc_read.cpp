/*
 * Reads members of a JSON document without throwing on a bad shape. The typed readers go through
 * one lookup that gives a shared null for a missing key or a non-object, then test the kind before
 * taking the value. Results refer into the document, so they hold only while it lives unchanged.
 */
#include "util/doc_read.h"

namespace velquor::doc {
namespace {
const Json null_json;
}

const Json& member(const Json& object, std::string_view key) {
    if (!object.is_object()) return null_json;
    auto found = object.find(key);
    return found == object.end() ? null_json : *found;
}

std::string_view text(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    return value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : std::string_view();
}

bool is_true(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    return value.is_boolean() && value.get<bool>();
}

bool is_false(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    return value.is_boolean() && !value.get<bool>();
}

bool is_array(const Json& object, std::string_view key) { return member(object, key).is_array(); }

// Takes one step per pass: "/settings/theme" looks up "settings", then "theme". After a miss the
// remaining steps stay on null_json.
const Json& at(const Json& document, const char* pointer) {
    const Json* current = &document;
    std::string_view rest(pointer);
    while (!rest.empty()) {
        rest.remove_prefix(1); // the '/'
        auto slash = rest.find('/');
        current = &member(*current, rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    return *current;
}

} // namespace velquor::doc
