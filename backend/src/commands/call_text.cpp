#include "commands/call_text.h"

#include <set>

#include "util/json_depth.h"

namespace velquor {
namespace {

// The call object holds "args", which holds the argument values.
constexpr std::size_t call_levels = 2;

// Reads a call that nests too deep somewhere: every array or object below
// the bound is skipped by the reader itself (it keeps going without building
// anything), and the arguments it was found in are named.
std::expected<Json, std::string> parse_cutting(std::string_view text) {
    using Event = Json::parse_event_t;
    std::string top_key;
    std::string arg_key;
    bool args_object = false;
    bool cut_elsewhere = false;
    std::set<std::string> cut_args;
    auto keep = [&](int depth, Event event, Json& parsed) {
        if (event == Event::key) {
            if (depth == 1) {
                top_key = parsed.get<std::string>();
                // A repeated "args" replaces the earlier one.
                if (top_key == "args") cut_args.clear();
            } else if (depth == 2) {
                arg_key = parsed.get<std::string>();
            }
            return true;
        }
        if (event != Event::object_start && event != Event::array_start) return true;
        if (depth == 1 && top_key == "args") args_object = event == Event::object_start;
        if (static_cast<std::size_t>(depth) < json_read_depth + call_levels) return true;
        if (depth >= 2 && top_key == "args" && args_object) cut_args.insert(arg_key);
        else cut_elsewhere = true;
        return false;
    };
    Json call;
    try {
        call = Json::parse(text, keep);
    } catch (const Json::exception& e) {
        std::string message = e.what();
        if (auto end = message.find("] "); message.starts_with('[') && end != std::string::npos) message.erase(0, end + 2);
        return std::unexpected(message);
    }
    if (cut_elsewhere) return std::unexpected(too_deep_reason(json_read_depth + call_levels));
    if (call.is_object() && call.contains("args") && call["args"].is_object())
        for (const std::string& key : cut_args) call["args"][key] = Json(Json::value_t::discarded);
    return call;
}

} // namespace

std::expected<Json, std::string> parse_call_text(std::string_view text) {
    if (find_too_deep(text, json_read_depth + call_levels)) return parse_cutting(text);
    return parse_json_text(text);
}

bool is_too_deep_marker(const Json& value) { return value.is_discarded(); }

} // namespace velquor
