/*
 * Builds the text block for running one state: it reads the entry, checks the zero-based index
 * against the flow's states and puts a line before flow_lines' output.
 */
#include "engine/flow_validate.h"

#include "automation/flow.h"
#include "engine/flow_lines.h"

namespace velquor {

std::expected<std::string, std::string> validate_flow(const Json& entry, std::uint64_t state_index) {
    auto flow = read_automation_flow(entry);
    if (!flow) return std::unexpected("Der Ablauf ist ungültig und kann nicht getestet werden.");
    if (state_index >= flow->states.size()) return std::unexpected("Dieser Zustand existiert nicht.");
    return "@test\t" + std::to_string(state_index + 1) + "\n" + flow_lines(*flow);
}

} // namespace velquor
