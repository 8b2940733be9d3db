#pragma once
#include <string>

#include "util/json_text.h"

namespace velquor {

// The @win line of a window switch shortcut. `approvals` is the settings'
// launchOk map: the program is started only when this PC approved exactly
// this launch.
void append_window_switch_line(std::string& out, const Json& hotkey, std::string_view keys, const Json& approvals);

// path LF args LF exe (the exe only when the target uses it).
std::string launch_signature(const Json& hotkey);

} // namespace velquor
