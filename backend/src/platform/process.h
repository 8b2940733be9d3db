#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace velquor::platform {

// Starts `program` with `arguments` (never through a shell) without a console
// window and without waiting for it. The child inherits the environment, the
// working folder and the standard handles. A program without a folder part is
// looked up on the search path.
std::error_code start_detached(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// Starts `program` the same way, waits for it and answers its exit code.
std::expected<int, std::error_code> run_and_wait(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments);

// The running program's own executable.
std::filesystem::path current_executable();

// This process's id, and whether a process of that id runs now (an id the
// system does not know, or one of a process that has ended, does not).
std::uint64_t current_process_id();
bool process_running(std::uint64_t id);

} // namespace velquor::platform
