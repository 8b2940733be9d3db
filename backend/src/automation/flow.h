#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "util/json_text.h"

// Automation flows as the backend reads them from a shortcut entry. Reading is
// all or nothing: a flow that breaks any rule is not a flow at all.
namespace velquor {

struct ScreenPos {
    std::string anchor; // "ol", "or", "ul" or "ur"
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t dpi = 96;
};

struct ClickStep {
    std::string btn;
    bool dbl = false;
    std::optional<ScreenPos> pos;
};
struct KeysStep {
    std::string keys;
};
struct WaitStep {
    std::int64_t ms = 0;
};
struct TextStep {
    std::string text;
};
struct WheelStep {
    std::string dir;
    std::int64_t n = 0;
    std::optional<ScreenPos> pos;
};
struct DragStep {
    std::string btn;
    ScreenPos from;
    ScreenPos to;
};
struct LaunchStep {
    std::string path, args, exe, title, title_mode;
};

struct AutomationStep {
    std::variant<ClickStep, KeysStep, WaitStep, TextStep, WheelStep, DragStep, LaunchStep> action;
    std::optional<std::int64_t> after_ms; // none: the flow's pause applies
};

struct AutomationState {
    std::string name;
    std::vector<AutomationStep> steps;
};

struct AutomationFlow {
    std::string id;
    std::string keys;
    std::string name;
    std::string exe, cls, title;
    std::string title_mode;
    std::vector<AutomationState> states;
    std::int64_t pause = 500;
    bool any = false;
    bool mouse_back = true;
    bool notify = false;
};

std::optional<AutomationFlow> read_automation_flow(const Json& entry);

std::optional<AutomationStep> read_automation_step(const Json& step);

// Steps switched off are skipped unread; the first invalid one spoils the list.
std::optional<std::vector<AutomationStep>> parse_flow_steps(const Json& steps);

} // namespace velquor
