/*
 * Turns one JSON shortcut entry into an AutomationFlow, or into nothing when a check fails.
 * read_automation_flow reads id, keys, target and pause first, since the length of a state depends
 * on the pause, then gives each state to read_state, which passes its list to parse_flow_steps.
 * From there each step that is not switched off goes through read_automation_step to read_action,
 * which picks the rules by the step's kind. An empty optional travels back up the same path, so a
 * single refused step refuses the whole flow.
 */
#include "automation/flow.h"

#include "automation/flow_values.h"
#include "util/doc_read.h"
#include "util/utf8.h"

namespace velquor {
namespace {

using namespace flow_values;

constexpr size_t max_states = 8;
constexpr size_t max_steps = 60;
// Compared with state_duration, so it bounds waits and pauses, not the time the other steps take
// to run.
constexpr std::int64_t max_state_ms = 60000;

// Accepts 1 to 64 ASCII letters, digits, "-" or "_". size() counts bytes, which equals characters
// here because the loop refuses everything outside ASCII.
bool valid_id(const Json& value) {
    if (!value.is_string()) return false;
    const auto& id = value.get_ref<const std::string&>();
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::optional<ScreenPos> required_pos(const Json& step, std::string_view key) {
    PosRead read = pos(step, key);
    // An absent position fails here just like an invalid one: a drag needs both ends.
    if (read.kind != PosKind::valid) return std::nullopt;
    return read.pos;
}

// Absent stays absent; a present position must be valid. The outer optional
// is the verdict.
std::optional<std::optional<ScreenPos>> optional_pos(const Json& step) {
    PosRead read = pos(step, "pos");
    if (read.kind == PosKind::invalid) return std::nullopt;
    if (read.kind == PosKind::absent) return std::optional<ScreenPos>();
    return std::optional<ScreenPos>(read.pos);
}

std::optional<decltype(AutomationStep::action)> read_action(const Json& step, std::string_view kind) {
    if (kind == "click") {
        auto btn = button_of(step);
        auto where = optional_pos(step);
        if (!btn || !where) return std::nullopt;
        return ClickStep{*btn, doc::is_true(step, "dbl"), *where};
    }
    if (kind == "keys") {
        auto keys = text_of(step, "keys", 200);
        if (!keys || keys->empty()) return std::nullopt;
        return KeysStep{*keys};
    }
    if (kind == "wait") {
        IntRead ms = int_in(step, "ms", 0, 10000, false);
        if (!ms.accepted) return std::nullopt;
        return WaitStep{ms.value};
    }
    if (kind == "text") {
        // This text does not go through text_of, so line breaks and tabs pass; of the control
        // characters only U+0000 is refused.
        std::string_view text = doc::text(step, "text");
        if (text.empty() || character_count(text) > 2000 || text.find('\0') != std::string_view::npos)
            return std::nullopt;
        return TextStep{std::string(text)};
    }
    if (kind == "wheel") {
        std::string_view dir = doc::text(step, "dir");
        IntRead n = int_in(step, "n", 1, 50, false);
        auto where = optional_pos(step);
        if ((dir != "up" && dir != "down") || !n.accepted || !where) return std::nullopt;
        return WheelStep{std::string(dir), n.value, *where};
    }
    if (kind == "drag") {
        auto btn = button_of(step);
        auto from = required_pos(step, "from");
        auto to = required_pos(step, "to");
        if (!btn || !from || !to) return std::nullopt;
        return DragStep{*btn, *from, *to};
    }
    if (kind == "launch") {
        auto path = text_of(step, "path", 500);
        auto args = text_of(step, "args", 500);
        auto exe = text_of(step, "exe", 100);
        auto title = text_of(step, "title", 300);
        if (!path || !args || !exe || !title) return std::nullopt;
        // Either path or exe may be empty, but not both.
        if (path->empty() && exe->empty()) return std::nullopt;
        return LaunchStep{*path, *args, *exe, *title, kept_title_mode(doc::member(step, "titleMode"))};
    }
    return std::nullopt;
}

// Adds up the wait steps and the gaps between steps; the gap after the last step is left out. With
// pause 500, a wait of 1000 followed by a click gives 1000 + 500 = 1500.
std::int64_t state_duration(const std::vector<AutomationStep>& steps, std::int64_t pause) {
    std::int64_t total = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (const auto* wait = std::get_if<WaitStep>(&steps[i].action)) total += wait->ms;
        if (i + 1 < steps.size()) total += steps[i].after_ms.value_or(pause);
    }
    return total;
}

std::optional<AutomationState> read_state(const Json& state, size_t position, std::int64_t pause) {
    const Json& list = doc::member(state, "steps");
    // The limit counts switched-off steps too: a list of 61 fails even if only one of them is on.
    if (!list.is_array() || list.empty() || list.size() > max_steps) return std::nullopt;
    auto steps = parse_flow_steps(list);
    // The list is empty here when every step was switched off; such a state is refused.
    if (!steps || steps->empty()) return std::nullopt;
    if (state_duration(*steps, pause) > max_state_ms) return std::nullopt;
    auto name = text_of(state, "name", 40);
    if (!name) return std::nullopt;
    if (name->empty()) *name = "Zustand " + std::to_string(position);
    return AutomationState{std::move(*name), std::move(*steps)};
}

// The window the flow acts in; false when the target names nothing.
bool read_target(const Json& entry, AutomationFlow& flow) {
    const Json& target = doc::member(entry, "target");
    // A null target means any window, the same as "any": true.
    flow.any = target.is_null() || doc::is_true(target, "any");
    auto exe = text_of(target, "exe", 100);
    auto cls = text_of(target, "cls", 200);
    auto title = text_of(target, "title", 300);
    if (!exe || !cls || !title) return false;
    flow.title_mode = kept_title_mode(doc::member(target, "titleMode"));
    // The texts above must be valid even in this case, but they are dropped: exe, cls and title
    // stay empty and the mode is "any", the same values sig_of writes for such a flow.
    if (flow.any) {
        flow.title_mode = "any";
        return true;
    }
    flow.exe = std::move(*exe);
    flow.cls = std::move(*cls);
    flow.title = std::move(*title);
    // A title counts only with a mode other than "any": the title "Editor" without a titleMode
    // reads as mode "any", so without exe or cls the target is refused.
    return !flow.exe.empty() || !flow.cls.empty() || (flow.title_mode != "any" && !flow.title.empty());
}

} // namespace

std::optional<AutomationStep> read_automation_step(const Json& step) {
    const Json& kind = doc::member(step, "t");
    if (!kind.is_string()) return std::nullopt;
    auto action = read_action(step, kind.get_ref<const std::string&>());
    if (!action) return std::nullopt;
    AutomationStep read{std::move(*action), std::nullopt};
    // A missing or out-of-range afterMs, say 20000, does not refuse the step; after_ms stays empty
    // and the flow's pause applies.
    if (IntRead after = int_in(step, "afterMs", 0, 10000, false); after.accepted) read.after_ms = after.value;
    return read;
}

std::optional<std::vector<AutomationStep>> parse_flow_steps(const Json& steps) {
    std::vector<AutomationStep> read;
    // Anything but a list gives no steps rather than a refusal; read_state rules that case out
    // before it calls.
    if (!steps.is_array()) return read;
    for (const Json& step : steps) {
        if (doc::is_true(step, "off")) continue;
        auto one = read_automation_step(step);
        if (!one) return std::nullopt;
        read.push_back(std::move(*one));
    }
    return read;
}

std::optional<AutomationFlow> read_automation_flow(const Json& entry) {
    AutomationFlow flow;
    const Json& id = doc::member(entry, "id");
    if (!valid_id(id)) return std::nullopt;
    flow.id = id.get<std::string>();

    auto keys = text_of(entry, "keys", 60);
    if (!keys || keys->empty() || has_white_space(*keys)) return std::nullopt;
    flow.keys = std::move(*keys);

    if (!read_target(entry, flow)) return std::nullopt;

    // A missing pause is accepted and comes back as 500.
    IntRead pause = int_in(entry, "pause", 0, 2000, true);
    if (!pause.accepted) return std::nullopt;
    flow.pause = pause.value;

    const Json& states = doc::member(entry, "states");
    if (!states.is_array() || states.empty() || states.size() > max_states) return std::nullopt;
    for (size_t k = 0; k < states.size(); ++k) {
        // Positions start at 1 for the default name, so an unnamed first state becomes "Zustand
        // 1".
        auto state = read_state(states[k], k + 1, flow.pause);
        if (!state) return std::nullopt;
        flow.states.push_back(std::move(*state));
    }

    auto name = text_of(entry, "name", 60);
    if (!name) return std::nullopt;
    flow.name = std::move(*name);
    const Json& mouse_back = doc::member(entry, "mouseBack");
    flow.mouse_back = mouse_back.is_boolean() ? mouse_back.get<bool>() : true;
    flow.notify = doc::is_true(entry, "notify");
    return flow;
}

} // namespace velquor
