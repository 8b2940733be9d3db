#pragma once
#include <optional>
#include <regex>
#include <string>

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

} // namespace velquor::testing
