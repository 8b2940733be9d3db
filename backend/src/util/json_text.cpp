#include "util/json_text.h"

namespace velquor {
namespace {

// nlohmann prefixes its messages with "[json.exception.parse_error.101] ";
// the page shows only what follows.
std::string without_exception_tag(std::string message) {
    if (!message.empty() && message.front() == '[') {
        if (auto end = message.find("] "); end != std::string::npos) message.erase(0, end + 2);
    }
    return message;
}

} // namespace

std::expected<Json, std::string> parse_json_text(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        return std::unexpected("syntax error at line 1, column 1: unexpected byte order mark");
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // Not only syntax errors: a number beyond a double's range ("1e400")
        // is refused with an out_of_range exception.
        return std::unexpected(without_exception_tag(e.what()));
    }
}

std::optional<std::uint64_t> whole_number(const Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return std::nullopt;
}

std::string json_kind_name(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer: return "integer `" + value.dump() + "`";
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::string: return "string " + value.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
    }
}

std::string to_json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace velquor
