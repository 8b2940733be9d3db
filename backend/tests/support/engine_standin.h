#pragma once
#include <chrono>
#include <filesystem>
#include <string>

namespace velquor::testing {

// The repository's stand-in engine (a shell script that records how it was started).
std::filesystem::path standin_script();

// Copies the command host to `path`, creating its folders, as an install would
// place the program: it then runs with that path as its own executable.
void install_host(const std::filesystem::path& path);

// Places the stand-in, executable, at `path` (under the engine's or the
// interpreter's file name).
void install_standin(const std::filesystem::path& path);

// True once `path` exists; false when `timeout` passes first.
bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds timeout = std::chrono::seconds(15));

} // namespace velquor::testing
