/*
 * Places runnable copies of the command host and of a shell script where a test wants them, and
 * polls for files that a started program should produce. Both install functions go through
 * copy_executable, which replaces a file already at the target.
 */
#include "support/engine_standin.h"

#include <thread>

namespace velquor::testing {
namespace {

void copy_executable(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    // This replaces the copied mode with 0750, so the script can run even if its source lacks the
    // execute bit.
    std::filesystem::permissions(to, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec);
}

} // namespace

std::filesystem::path standin_script() {
    return std::filesystem::path(VELQUOR_FIXTURES).parent_path().parent_path() / "tests" / "engine-standin" /
           "standin.sh";
}

void install_host(const std::filesystem::path& path) { copy_executable(VELQUOR_CMDHOST, path); }

void install_standin(const std::filesystem::path& path) { copy_executable(standin_script(), path); }

bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The file is looked for before the clock, so one that already exists gives true even with a
    // zero timeout.
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace velquor::testing
