#pragma once
#include <expected>
#include <string>

namespace velquor {

// Asks the engine to suspend ("1") or resume ("0") all shortcuts.
std::expected<void, std::string> suspend_shortcuts(bool suspend);

// True exactly while the engine reports its shortcuts as off ("aus").
bool shortcuts_suspended();

// The engine's list of web browsers as it wrote it; empty when there is none.
std::string browsers_info();

// The theme chosen in the installer ("dark", "light", "system"), read from
// beside the executable; empty for anything else.
std::string install_theme();

} // namespace velquor
