#include "engine/tsv_menus.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/engine_tsv.h"
#include "engine/flow_key_index.h"
#include "engine/flow_lines.h"
#include "engine/tsv_format.h"
#include "util/doc_read.h"
#include "util/utf8.h"

namespace velquor {
namespace {

// The settings section reads at most a few levels into a record; a copy cut off below that
// gives the same lines and cannot exhaust the stack on a hostile document.
constexpr int copy_depth = 4;

Json shallow_copy(const Json& value, int depth) {
    if (!value.is_structured()) return value;
    Json copy = value.is_object() ? Json::object() : Json::array();
    if (depth == 0) return copy;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) copy[it.key()] = shallow_copy(*it, depth - 1);
    } else {
        for (const Json& element : value) copy.push_back(shallow_copy(element, depth - 1));
    }
    return copy;
}

// The document the settings section renders a referenced entry in: this device's PC id and
// approvals, and an empty snippet list so that the section goes past its globals.
class EntryRenderer {
public:
    explicit EntryRenderer(const Json& document) : document_{{"settings", Json::object()}, {"snippets", Json::array()}} {
        const Json& settings = doc::member(document, "settings");
        for (const char* key : {"pcId", "autoOk", "launchOk"})
            if (settings.is_object() && settings.contains(key))
                document_["settings"][key] = shallow_copy(settings[key], 1);
    }

    // The first line the settings section writes for the record alone, or "" for none.
    std::string line(const char* list, Json record) {
        document_[list] = Json::array({std::move(record)});
        std::string text = engine_tsv_settings(document_);
        document_[list] = Json::array();
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string_view one(text.data() + start, end - start);
            if (one.ends_with('\r')) one.remove_suffix(1);
            if (keep_line(one)) return std::string(one);
            start = end + 1;
        }
        return std::string();
    }

private:
    Json document_;
};

// The referenced entries of one list: the first live record per id and per
// seed key, found in one pass so that many menu entries stay linear.
class RefIndex {
public:
    RefIndex(const Json& document, const char* list_name) {
        const Json& list = doc::member(document, list_name);
        if (!list.is_array()) return;
        for (const Json& record : list) {
            if (!doc::member(record, "deletedAt").is_null()) continue;
            by_id_.try_emplace(doc::text(record, "id"), &record);
            by_seed_.try_emplace(doc::text(record, "seedKey"), &record);
        }
    }

    // By `ref`; failing that, by a non-empty `seedKey`.
    const Json* find(const Json& item) const {
        if (auto found = by_id_.find(doc::text(item, "ref")); found != by_id_.end()) return found->second;
        std::string_view seed = doc::text(item, "seedKey");
        if (seed.empty()) return nullptr;
        auto found = by_seed_.find(seed);
        return found == by_seed_.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<std::string_view, const Json*> by_id_;
    std::unordered_map<std::string_view, const Json*> by_seed_;
};

bool usable_menu_id(const Json& menu) {
    std::string_view id = doc::text(menu, "id");
    return !id.empty() && !has_white_space(id);
}

struct MenuWriter {
    const Json& document;
    std::string_view settings_part;
    std::string_view pc;
    const Json& approvals;
    EntryRenderer renderer;
    std::string buffer; // B: menus and the flow lines they need
    std::unordered_set<std::string> flows_done; // F
    FlowKeyIndex settings_flows;
    FlowKeyIndex buffer_flows;
    std::optional<RefIndex> dates, snippets, hotkeys;

    const Json* find_ref_entry(const char* list, const Json& item) {
        std::optional<RefIndex>& index = list == std::string_view("dateStrings") ? dates
                                         : list == std::string_view("snippets")  ? snippets
                                                                                 : hotkeys;
        if (!index) index.emplace(document, list);
        return index->find(item);
    }

    bool flow_written(std::string_view id) {
        return settings_flows.contains(settings_part, id) || buffer_flows.contains(buffer, id);
    }

    // L for a shortcut entry: its rendered line, or a reference to its flow.
    std::string hotkey_line(const Json& record) {
        std::string_view id = doc::text(record, "id");
        if (doc::text(record, "action") == "macro") {
            // No flow has such an id; a match could only span lines of other records,
            // and writing the id would split the menu line.
            if (id.find_first_of("\t\r\n") != std::string_view::npos) return std::string();
            if (!flow_written(id) && !flows_done.contains(std::string(id))) {
                buffer += flows_to_tsv(record, approvals);
                flows_done.emplace(id);
            }
            return flow_written(id) ? "@autoref\t" + std::string(id) : std::string();
        }
        Json copy = shallow_copy(record, copy_depth);
        if (doc::text(copy, "keys").empty()) copy["keys"] = "F24";
        copy["enabled"] = true;
        return renderer.line("hotkeys", std::move(copy));
    }

    std::string reference_line(const Json& item) {
        std::string_view src = doc::text(item, "src");
        const char* list = src == "date" ? "dateStrings" : src == "snippet" ? "snippets" : src == "hotkey" ? "hotkeys" : nullptr;
        if (list == nullptr) return std::string();
        const Json* record = find_ref_entry(list, item);
        // The settings section writes nothing for a record that is no object, so neither do we.
        if (record == nullptr || !record->is_object() || !pc_matches(*record, pc)) return std::string();
        if (src == "hotkey") return hotkey_line(*record);
        Json copy = shallow_copy(*record, copy_depth);
        copy["enabled"] = true;
        return renderer.line(list, std::move(copy));
    }

    void write_menu(const Json& menu) {
        if (!usable_menu_id(menu) || doc::is_false(menu, "enabled")) return;
        std::string_view id = doc::text(menu, "id");
        std::string entries;
        int count = 0;
        const Json& items = doc::member(menu, "items");
        if (items.is_array()) {
            for (const Json& item : items) {
                if (doc::is_false(item, "enabled")) continue;
                std::string label = tsv_escape(doc::text(item, "label"));
                std::string_view kind = doc::text(item, "kind");
                if (kind == "text") {
                    std::string_view text = doc::text(item, "text");
                    if (text.empty()) continue;
                    append_line(entries, {"@ctxitem", id, label, "@text", tsv_escape(text)});
                    ++count;
                } else if (kind == "sep") {
                    append_line(entries, {"@ctxitem", id, "", "@sep"});
                } else if (kind == "ref") {
                    std::string line = reference_line(item);
                    if (line.empty()) continue;
                    append_line(entries, {"@ctxitem", id, label, line});
                    if (doc::is_true(item, "needsText")) append_line(entries, {"@ctxsel", id});
                    ++count;
                }
            }
        }
        if (count == 0) return;
        append_line(buffer, {"@ctxmenu", id, tsv_escape(doc::text(menu, "name"))});
        const Json& rules = doc::member(menu, "rules");
        if (rules.is_array())
            for (const Json& rule : rules)
                if (rule_counts(rule)) append_window_rule_line(buffer, "@ctxrule", id, rule);
        buffer += entries;
    }
};

bool distinct_modifiers(std::string_view mods) {
    for (size_t i = 0; i < mods.size(); ++i) {
        if (mods[i] != '^' && mods[i] != '!' && mods[i] != '+') return false;
        if (mods.find(mods[i], i + 1) != std::string_view::npos) return false;
    }
    return true;
}

} // namespace

std::string_view context_trigger(const Json& value) {
    if (value.is_string()) {
        std::string_view trigger = value.get_ref<const std::string&>();
        if (trigger.ends_with("MButton") && distinct_modifiers(trigger.substr(0, trigger.size() - 7))) return trigger;
        if (trigger.size() > 7 && trigger.ends_with("RButton") && distinct_modifiers(trigger.substr(0, trigger.size() - 7)))
            return trigger;
    }
    return "^RButton";
}

bool keep_line(std::string_view line) {
    if (line.empty() || line.starts_with("# ")) return false;
    for (std::string_view tag : {"@theme", "@browser", "@insert", "@reckeys", "@seclock", "@crypto", "@snipwin", "@winx"})
        if (line.starts_with(tag)) return false;
    return true;
}

std::string engine_tsv_menus(const Json& document, std::string_view settings_part) {
    const Json& menus = doc::at(document, "/settings/ctxMenus");
    if (!menus.is_array()) return std::string();
    MenuWriter writer{document, settings_part, device_pc_id(document), doc::at(document, "/settings/autoOk"),
                      EntryRenderer(document), {}, {}, {}, {}, {}, {}, {}};
    for (const Json& menu : menus) writer.write_menu(menu);
    if (writer.buffer.empty()) return std::string();
    std::string out;
    append_line(out, {"@ctxkey", tsv_escape(context_trigger(doc::at(document, "/settings/ctxTrigger")))});
    return out + writer.buffer;
}

} // namespace velquor
