#include "util/json_text.h"

#include <algorithm>

#include "util/json_fast.h"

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

// Reads the text again only to learn where the reader stopped: a number too
// large for a double is refused with an error that names no place.
struct StopFinder : nlohmann::json_sax<Json> {
    std::size_t offset = 0;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const Json::exception&) override {
        offset = position;
        return false;
    }
};

// "line L, column C" for the place where `read` (the text up to it) ends.
std::string place_after(std::string_view read) {
    size_t line_start = read.rfind('\n');
    line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
    size_t line = static_cast<size_t>(std::count(read.begin(), read.end(), '\n')) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(read.size() - line_start);
}

std::string with_place(std::string_view text, std::string message) {
    StopFinder finder;
    Json::sax_parse(text, &finder);
    return message + " at " + place_after(text.substr(0, std::min(finder.offset, text.size())));
}

} // namespace

std::expected<Json, std::string> parse_json_text(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        return std::unexpected("syntax error at line 1, column 1: unexpected byte order mark");
    if (auto value = parse_json_fast(text)) return std::move(*value);
    try {
        Json value = Json::parse(text);
        // nlohmann's reader takes a NUL byte for the end of the text; no NUL
        // can stand inside a JSON text, so one that ends a value read so
        // far is something after the value.
        if (size_t nul = text.find('\0'); nul != std::string_view::npos)
            return std::unexpected("parse error at " + place_after(text.substr(0, nul + 1)) +
                                   ": syntax error while parsing value - unexpected NUL byte; expected end of input");
        return value;
    } catch (const Json::parse_error& e) {
        return std::unexpected(without_exception_tag(e.what()));
    } catch (const Json::exception& e) {
        // Not only syntax errors: a number beyond a double's range ("1e400")
        // is refused with an out_of_range exception that names no place.
        return std::unexpected(with_place(text, without_exception_tag(e.what())));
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

std::string to_ordered_json_text(const OrderedJson& value) {
    return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

} // namespace velquor
