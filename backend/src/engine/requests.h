#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app/app_context.h"
#include "util/json_text.h"

namespace velquor {

// How long the engine has to take a request up before it is withdrawn.
struct WatchDelays {
    std::chrono::milliseconds pick{5000};
    std::chrono::milliseconds record{5000};
    std::chrono::milliseconds test{8000};
    std::chrono::milliseconds debug{8000};
};

// Asks the engine to pick a window ("1"), or a point measured from one of the
// window's corners when `mode` is exactly "pos:ol", "pos:or", "pos:ul" or
// "pos:ur". Minimizes the window and watches the request.
std::expected<void, std::string> request_pick(AppContext& context, const std::optional<std::string>& mode,
                                              const WatchDelays& delays = {});

// Asks the engine to record steps; minimizes the window and watches the request.
std::expected<void, std::string> rec_start(AppContext& context, const WatchDelays& delays = {});

// Asks the engine to run state `state` (counted from 0) of the flow `entry`
// as a test; minimizes the window and watches the request. An invalid flow or
// state is refused before anything is written.
std::expected<void, std::string> auto_test(AppContext& context, const Json& entry, std::uint64_t state,
                                           const WatchDelays& delays = {});

// The same for a step-by-step run in the engine's debugger.
std::expected<void, std::string> debug_start(AppContext& context, const Json& entry, std::uint64_t state,
                                             const WatchDelays& delays = {});

// Asks the engine to end a running debug run. Not watched: the engine answers
// with its own action when it is done.
std::expected<void, std::string> debug_stop();

} // namespace velquor
