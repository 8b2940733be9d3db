#pragma once
#include <string>

#include "automation/flow.h"

namespace velquor {

// The approval signature: compact JSON of everything the flow can do (keys,
// target, mouse return, pause, steps), without names or the notify flag. The
// page computes the same text; both must agree byte for byte.
std::string sig_of(const AutomationFlow& flow);

} // namespace velquor
