/*
 * Starts other programs and answers questions about processes. Both ways of starting go through
 * spawn and differ in who collects the exit status: a background thread for a detached child, the
 * caller itself in run_and_wait. Each child must be collected once, or it stays behind as a
 * zombie.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <thread>

// Handed to each child, so that it inherits this program's environment.
extern char** environ;

namespace velquor::platform {
namespace {

std::expected<pid_t, std::error_code> spawn(const std::filesystem::path& program,
                                            const std::vector<std::string>& arguments) {
    // The argv pointers lead into these strings, so the list must be complete before the first
    // pointer is taken and must not change afterwards.
    std::vector<std::string> texts{program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A bare name such as "tool" is searched for in PATH; "./tool" or "/opt/tool" is started from
    // exactly there.
    bool search = !program.has_parent_path();
    int error = search ? posix_spawnp(&pid, texts[0].c_str(), nullptr, nullptr, argv.data(), environ)
                       : posix_spawn(&pid, texts[0].c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself and does not report through errno.
    if (error != 0) return std::unexpected(std::error_code(error, std::system_category()));
    return pid;
}

} // namespace

std::error_code start_detached(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    auto pid = spawn(program, arguments);
    if (!pid) return pid.error();
    // Reap the child whenever it ends so that it leaves no zombie behind.
    std::thread([child = *pid] { ::waitpid(child, nullptr, 0); }).detach();
    return {};
}

std::expected<int, std::error_code> run_and_wait(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments) {
    auto pid = spawn(program, arguments);
    if (!pid) return std::unexpected(pid.error());
    int status = 0;
    while (::waitpid(*pid, &status, 0) < 0)
        if (errno != EINTR) return std::unexpected(std::error_code(errno, std::system_category()));
    // Follows the shell's convention: an exit code of 3 gives 3, and an end by signal 9 gives 128
    // + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::filesystem::path current_executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

std::uint64_t current_process_id() { return static_cast<std::uint64_t>(::getpid()); }

bool process_running(std::uint64_t id) {
    // To kill, 0 means the caller's own process group, and a number too large for pid_t could turn
    // negative and mean a group as well.
    if (id == 0 || id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
    // A process of another user still runs, though it may not be signalled.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

} // namespace velquor::platform
