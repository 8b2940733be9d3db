#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velquor {

// How the engine is run: the compiled engine with no arguments, or the
// interpreter with the script's full path as its one argument.
struct EngineCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// Looks for the engine beside the running executable: the compiled engine
// first, then the script in the `engine` folder of the executable's folder or
// of the nearest folder above it, run by the installed interpreter. Nothing
// when there is no engine to run. Reads only; changes nothing.
std::optional<EngineCommand> find_engine();

// Starts the engine without waiting for it and without keeping a handle.
// Never fails to the caller; problems go to standard error.
void start_engine();

} // namespace velquor
