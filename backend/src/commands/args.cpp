/*
 * Looks up a command's arguments and checks their kind, turning each failure into one complete
 * error sentence. The required readers go through `member`, which rejects a missing key and a
 * value that was cut for its depth, and then test the kind. `optional_text` uses `find` directly,
 * because for it a missing key is no error. The reader keeps only a reference to the arguments, so
 * they must outlive it and the views and pointers it gives out.
 */
#include "commands/args.h"

#include "commands/call_text.h"
#include "util/json_depth.h"

namespace velquor {
namespace {

std::string mismatch(const Json& found, std::string_view expected) {
    return "invalid type: " + json_kind_name(found) + ", expected " + std::string(expected);
}

} // namespace

const Json* ArgReader::find(std::string_view key) const {
    // Arguments that are no object, such as an array or null, act as if every key were missing.
    if (!args_.is_object()) return nullptr;
    auto found = args_.find(key);
    return found == args_.end() ? nullptr : &*found;
}

std::expected<const Json*, std::string> ArgReader::member(std::string_view key) const {
    const Json* found = find(key);
    if (found == nullptr) return std::unexpected(missing(key));
    // Tested before the kind, or the marker would be reported as a value of the wrong type instead
    // of one nested too deep.
    if (is_too_deep_marker(*found)) return std::unexpected(invalid(key, too_deep_reason()));
    return found;
}

std::string ArgReader::invalid(std::string_view key, const std::string& reason) const {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " + reason;
}

// Names key and command twice, once in the frame and once in the reason: "invalid args `kind` for
// command `backup_now`: command backup_now missing required key kind".
std::string ArgReader::missing(std::string_view key) const {
    return invalid(key, "command " + std::string(command_) + " missing required key " + std::string(key));
}

std::expected<std::string, std::string> ArgReader::text(std::string_view key) const {
    auto text = text_view(key);
    if (!text) return std::unexpected(std::move(text.error()));
    return std::string(*text);
}

std::expected<std::string_view, std::string> ArgReader::text_view(std::string_view key) const {
    auto found = member(key);
    if (!found) return std::unexpected(std::move(found.error()));
    const Json& arg = **found;
    if (!arg.is_string()) return std::unexpected(invalid(key, mismatch(arg, "a string")));
    // `get_ref` yields the stored string itself; `get` would make a temporary and leave the view
    // dangling.
    return std::string_view(arg.get_ref<const std::string&>());
}

std::expected<bool, std::string> ArgReader::boolean(std::string_view key) const {
    auto found = member(key);
    if (!found) return std::unexpected(std::move(found.error()));
    const Json& arg = **found;
    if (!arg.is_boolean()) return std::unexpected(invalid(key, mismatch(arg, "a boolean")));
    return arg.get<bool>();
}

std::expected<std::uint64_t, std::string> ArgReader::integer(std::string_view key) const {
    auto found = member(key);
    if (!found) return std::unexpected(std::move(found.error()));
    const Json& arg = **found;
    if (auto whole = whole_number(arg)) return *whole;
    // A number of integer type that `whole_number` refuses is an invalid value; a string or
    // boolean falls through and is an invalid type.
    if (arg.is_number_integer())
        return std::unexpected(invalid(key, "invalid value: " + json_kind_name(arg) + ", expected u64"));
    return std::unexpected(invalid(key, mismatch(arg, "u64")));
}

// Returns a copy, and accepts null as a value.
std::expected<Json, std::string> ArgReader::value(std::string_view key) const {
    auto found = member(key);
    if (!found) return std::unexpected(std::move(found.error()));
    return **found;
}

std::expected<std::optional<std::string>, std::string> ArgReader::optional_text(std::string_view key) const {
    const Json* member = find(key);
    // Missing and null mean the same here, whereas `text` refuses both.
    if (member == nullptr || member->is_null()) return std::optional<std::string>();
    if (is_too_deep_marker(*member)) return std::unexpected(invalid(key, too_deep_reason()));
    if (!member->is_string()) return std::unexpected(invalid(key, mismatch(*member, "a string")));
    return std::optional<std::string>(member->get<std::string>());
}

} // namespace velquor
