#include "engine/requests.h"

#include <array>
#include <string_view>

#include "app/managed_state.h"
#include "engine/actions.h"
#include "engine/engine_files.h"
#include "engine/flow_validate.h"

namespace velquor {
namespace {

struct WatchedRequest {
    std::string_view file;
    std::chrono::milliseconds delay;
    std::string_view cancel; // the argument the watchdog hands to the action handler
};

// The engine takes a request by deleting its file; one still there after the
// delay is withdrawn and the page learns of it through the cancel action.
// Only the file's presence counts, so a later request of the same kind that
// is still lying there is withdrawn by the earlier watchdog.
void watch(AppContext& context, std::filesystem::path file, std::chrono::milliseconds delay, std::string cancel) {
    context.state().delayed.run_after(delay, [&context, file = std::move(file), cancel = std::move(cancel)] {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return;
        std::filesystem::remove(file, ec);
        handle_action(context, {cancel});
    });
}

// Writes the request, steps the window aside and starts the watchdog; a
// failed write leaves the window alone and starts nothing.
std::expected<void, std::string> send_watched(AppContext& context, const WatchedRequest& request,
                                              std::string_view content) {
    auto file = write_engine_file(request.file, content);
    if (!file) return std::unexpected(file.error());
    if (context.has_window()) context.minimize();
    watch(context, std::move(*file), request.delay, std::string(request.cancel));
    return {};
}

std::string_view pick_content(const std::optional<std::string>& mode) {
    static constexpr std::array<std::string_view, 4> corners{"pos:ol", "pos:or", "pos:ul", "pos:ur"};
    if (mode) {
        for (std::string_view corner : corners)
            if (*mode == corner) return corner;
    }
    return "1";
}

} // namespace

std::expected<void, std::string> request_pick(AppContext& context, const std::optional<std::string>& mode,
                                              const WatchDelays& delays) {
    return send_watched(context, {"pick-request.txt", delays.pick, "--action=pickcancel"}, pick_content(mode));
}

std::expected<void, std::string> rec_start(AppContext& context, const WatchDelays& delays) {
    return send_watched(context, {"rec-request.txt", delays.record, "--action=reccancel"}, "1");
}

std::expected<void, std::string> auto_test(AppContext& context, const Json& entry, std::uint64_t state,
                                           const WatchDelays& delays) {
    auto block = validate_flow(entry, state);
    if (!block) return std::unexpected(block.error());
    return send_watched(context, {"auto-test.txt", delays.test, "--action=testcancel"}, *block);
}

std::expected<void, std::string> debug_start(AppContext& context, const Json& entry, std::uint64_t state,
                                             const WatchDelays& delays) {
    auto block = validate_flow(entry, state);
    if (!block) return std::unexpected(block.error());
    return send_watched(context, {"debug-start.txt", delays.debug, "--action=dbgcancel"}, *block);
}

std::expected<void, std::string> debug_stop() {
    auto file = write_engine_file("debug-stop.txt", "1");
    if (!file) return std::unexpected(file.error());
    return {};
}

} // namespace velquor
