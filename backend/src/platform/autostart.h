#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace velquor::platform {

// How the engine is started: its program and the arguments before "--autostart".
struct EngineCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// Registers the engine to start at sign-in with "--autostart" (Windows: the
// Run value "Velquor" through `reg`; Linux: the desktop entry velquor.desktop
// in the autostart folder). The error is the text the command answers.
std::expected<void, std::string> write_autostart(const EngineCommand& engine);

// Removes that registration; a missing one is no failure.
std::expected<void, std::string> remove_autostart();

} // namespace velquor::platform
