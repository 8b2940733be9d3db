#pragma once
#include <string>
#include <vector>

namespace velquor {

// True when one of the launch arguments, in any position, is exactly
// "--action=sync": the run only synchronises in the background, so the window
// stays hidden and the engine (which started this run) is not started again.
bool is_background_start(const std::vector<std::string>& arguments);

} // namespace velquor
