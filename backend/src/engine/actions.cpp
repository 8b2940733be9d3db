#include "engine/actions.h"

#include <algorithm>
#include <string_view>

#include "store/data_dir.h"
#include "store/file_text.h"

namespace velquor {
namespace {

constexpr std::string_view action_prefix = "--action=";

// The file the engine writes before it starts the program with the action.
std::optional<std::string_view> result_file(std::string_view action) {
    if (action == "add") return "pending-text.txt";
    if (action == "picked") return "pick-result.txt";
    if (action == "recdone") return "rec-result.txt";
    if (action == "dbgdone") return "debug-result.txt";
    return std::nullopt;
}

// The largest result is a recording or a debug run: at most 60 step lines of
// a few kilobytes; a picked window is a few hundred bytes, a taken text one
// snippet's text. Anything far beyond this is no result and reads as none.
constexpr std::uintmax_t result_file_limit = 16 * 1024 * 1024;

// The result file's text; the file is removed whether or not it could be read.
std::string take_result_text(std::string_view name) {
    auto folder = data_dir();
    if (!folder) return {};
    std::filesystem::path file = *folder / name;
    std::string text = read_utf8_file(file, result_file_limit).value_or(std::string());
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return text;
}

void set_pending(ManagedState& state, PendingAction action) {
    std::lock_guard guard(state.pending.lock);
    state.pending.action = std::move(action);
}

} // namespace

void handle_action(AppContext& context, const std::vector<std::string>& args) {
    handle_action(context, args, quit_delay);
}

void handle_action(AppContext& context, const std::vector<std::string>& args, std::chrono::milliseconds quit_after) {
    auto found = std::find_if(args.begin(), args.end(),
                              [](const std::string& arg) { return arg.starts_with(action_prefix); });
    std::optional<std::string> action;
    if (found != args.end()) action = found->substr(action_prefix.size());
    ManagedState& state = context.state();

    if (action == "sync") return;
    if (action == "quit") {
        set_pending(state, {"quit", ""});
        context.emit("velquor-action", nullptr);
        // The engine has ended: the program follows even if the page never reacts.
        state.delayed.run_after(quit_after, [&context] { context.exit(0); });
        return;
    }

    state.background = false;
    if (action) {
        std::string text;
        if (auto file = result_file(*action)) text = take_result_text(*file);
        set_pending(state, {*action, std::move(text)});
        context.emit("velquor-action", nullptr);
    }
    if (!context.has_window()) return;
    context.unminimize();
    context.show();
    context.focus();
}

std::optional<PendingAction> take_pending_action(ManagedState& state) {
    std::lock_guard guard(state.pending.lock);
    return std::exchange(state.pending.action, std::nullopt);
}

} // namespace velquor
