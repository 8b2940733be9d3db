#include "commands/args.h"

namespace velquor {
namespace {

std::string mismatch(const Json& found, std::string_view expected) {
    return "invalid type: " + json_kind_name(found) + ", expected " + std::string(expected);
}

} // namespace

const Json* ArgReader::find(std::string_view key) const {
    if (!args_.is_object()) return nullptr;
    auto found = args_.find(key);
    return found == args_.end() ? nullptr : &*found;
}

std::string ArgReader::invalid(std::string_view key, const std::string& reason) const {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " + reason;
}

std::string ArgReader::missing(std::string_view key) const {
    return invalid(key, "command " + std::string(command_) + " missing required key " + std::string(key));
}

std::expected<std::string, std::string> ArgReader::text(std::string_view key) const {
    auto text = text_view(key);
    if (!text) return std::unexpected(std::move(text.error()));
    return std::string(*text);
}

std::expected<std::string_view, std::string> ArgReader::text_view(std::string_view key) const {
    const Json* member = find(key);
    if (member == nullptr) return std::unexpected(missing(key));
    if (!member->is_string()) return std::unexpected(invalid(key, mismatch(*member, "a string")));
    return std::string_view(member->get_ref<const std::string&>());
}

std::expected<bool, std::string> ArgReader::boolean(std::string_view key) const {
    const Json* member = find(key);
    if (member == nullptr) return std::unexpected(missing(key));
    if (!member->is_boolean()) return std::unexpected(invalid(key, mismatch(*member, "a boolean")));
    return member->get<bool>();
}

std::expected<std::uint64_t, std::string> ArgReader::integer(std::string_view key) const {
    const Json* member = find(key);
    if (member == nullptr) return std::unexpected(missing(key));
    if (auto whole = whole_number(*member)) return *whole;
    if (member->is_number_integer())
        return std::unexpected(invalid(key, "invalid value: " + json_kind_name(*member) + ", expected u64"));
    return std::unexpected(invalid(key, mismatch(*member, "u64")));
}

std::expected<Json, std::string> ArgReader::value(std::string_view key) const {
    const Json* member = find(key);
    if (member == nullptr) return std::unexpected(missing(key));
    return *member;
}

std::expected<std::optional<std::string>, std::string> ArgReader::optional_text(std::string_view key) const {
    const Json* member = find(key);
    if (member == nullptr || member->is_null()) return std::optional<std::string>();
    if (!member->is_string()) return std::unexpected(invalid(key, mismatch(*member, "a string")));
    return std::optional<std::string>(member->get<std::string>());
}

} // namespace velquor
