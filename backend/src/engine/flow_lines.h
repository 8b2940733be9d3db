#pragma once
#include <string>

#include "automation/flow.h"

namespace velquor {

// The @auto line, then per state its @autostate line and its @autostep lines.
std::string flow_lines(const AutomationFlow& flow);

// The lines of a flow entry when it reads valid and `approvals` (the
// settings' autoOk map, any JSON value) holds exactly its signature; else "".
std::string flows_to_tsv(const Json& entry, const Json& approvals);

// Whether `approvals` approves this flow as read.
bool flow_approved(const AutomationFlow& flow, const Json& approvals);

} // namespace velquor
