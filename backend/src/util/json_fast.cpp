#include "util/json_fast.h"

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
        out.get_ref<Json::array_t&>().reserve(simdjson::dom::array(element).size());
        for (simdjson::dom::element child : simdjson::dom::array(element)) {
            auto value = to_json(child);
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
            members.insert_or_assign(std::string(member.key), std::move(*value));
        }
        return out;
    }
    case element_type::INT64: {
        std::int64_t n = std::int64_t(element);
        return n < 0 ? Json(n) : Json(static_cast<std::uint64_t>(n));
    }
    case element_type::UINT64: return Json(std::uint64_t(element));
    case element_type::DOUBLE: {
        double d = double(element);
        if (d == 0) return std::nullopt;
        return Json(d);
    }
    case element_type::STRING: return Json(std::string(std::string_view(element)));
    case element_type::BOOL: return Json(bool(element));
    case element_type::NULL_VALUE: return Json(nullptr);
    }
    return std::nullopt;
}

} // namespace

std::optional<Json> parse_json_fast(std::string_view text) {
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
#endif

} // namespace velquor
