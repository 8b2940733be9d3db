#pragma once
#include <cstdint>
#include <expected>
#include <string>

#include "util/json_text.h"

namespace velquor {

// The block a test or debug run hands to the engine: "@test", TAB, the state
// number counted from 1, LF, then the flow's lines. No approval is needed.
// Fails with the page's texts for an invalid flow or a state that does not exist.
std::expected<std::string, std::string> validate_flow(const Json& entry, std::uint64_t state_index);

} // namespace velquor
