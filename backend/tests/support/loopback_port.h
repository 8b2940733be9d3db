#pragma once
#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "account/service_client.h"

namespace velquor::testing {

// The port of the build's service address when it is a loopback address:
// only then can the substitute service stand in for the real one.
inline std::optional<int> loopback_port() {
    static const std::regex loopback(R"(http://127\.0\.0\.1:(\d+))");
    std::smatch match;
    std::string base(service_base_address());
    if (!std::regex_match(base, match, loopback)) return std::nullopt;
    return std::stoi(match[1]);
}

// Starts the substitute service on `port`. Another test program may still be
// letting go of it, so this tries again for a while; false when it stays busy.
template <class Service>
bool start_when_free(Service& service, int port) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!service.start(port)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

} // namespace velquor::testing
