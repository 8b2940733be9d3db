/*
 * Runs a command host to its end with its three standard streams tied to files in a temporary
 * folder, then reads those files back. run_cmdhost writes the input file, the platform's
 * run_with_files starts the process and blocks until it has ended, and only after that are the
 * output files read and the output parsed line by line as JSON. Because files are used and not
 * pipes, the host cannot stall on a full pipe, however much it writes. The wait has no time limit.
 */
#include "support/cmdhost_runner.h"

#include <sstream>
#include <stdexcept>

#include "support/temp_env.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/windows/command_line.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/spawn_argv.h"

extern char** environ;
#endif

namespace velquor::testing {
namespace {

#ifdef _WIN32

using platform::KernelHandle;

HANDLE open_inheritable(const std::filesystem::path& path, bool write) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The security attributes mark the handle as inheritable, without which the child could not
    // use it as a standard handle. Writing starts from an empty file, while reading needs the file
    // to exist already.
    HANDLE handle = CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inheritable, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
    return handle;
}

// The child's standard handles are the three files; it inherits nothing else
// worth having, and the exit code comes back as the host returned it.
int run_with_files(const std::filesystem::path& host, const std::vector<std::string>& arguments,
                   const std::filesystem::path& in,
                   const std::filesystem::path& out, const std::filesystem::path& err) {
    std::wstring program = host.wstring();
    std::vector<std::wstring> wide;
    for (const auto& argument : arguments) wide.push_back(platform::wide_from_utf8(argument));
    auto line = platform::windows_command_line(program, wide);
    if (!line) throw std::runtime_error("cannot quote the command host's arguments");
    KernelHandle input(open_inheritable(in, false)), output(open_inheritable(out, true)), error(open_inheritable(err, true));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output.get();
    startup.hStdError = error.get();
    PROCESS_INFORMATION info{};
    // Under Wine a start now and then fails at once for no reason of ours
    // (seen on a fresh prefix); a few more tries keep that from failing a test.
    bool started = false;
    DWORD failure = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        // CreateProcessW may write into the command line buffer, so each attempt gets a fresh copy
        // of the quoted line.
        std::wstring command_line = *line;
        // Handle inheritance has to be on here, since the standard handles in startup are passed
        // on that way.
        started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &info);
        if (!started) {
            // Taken before Sleep or another call can replace the thread's last error; the
            // exception then reports the last failed attempt.
            failure = GetLastError();
            Sleep(200);
        }
    }
    if (!started) throw std::runtime_error("cannot start the command host (error " + std::to_string(failure) + ")");
    KernelHandle process(info.hProcess), thread(info.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code)) return -1;
    return static_cast<int>(code);
}

#else

int run_with_files(const std::filesystem::path& host, const std::vector<std::string>& arguments,
                   const std::filesystem::path& in,
                   const std::filesystem::path& out, const std::filesystem::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these opens itself, on descriptors 0, 1 and 2, so this process has no
    // descriptors of its own to close afterwards.
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    SpawnArgv argv(host, arguments);
    pid_t pid;
    int spawned = posix_spawn(&pid, argv.program(), &actions, nullptr, argv.argv(), environ);
    // posix_spawn returns its error number directly, so the actions can be released before the
    // result is checked, on both outcomes.
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start the command host");
    int status = 0;
    waitpid(pid, &status, 0);
    // A host ended by a signal has no exit code and is reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

} // namespace

CmdhostRun run_cmdhost(const std::vector<std::string>& arguments, const std::string& input,
                       const std::filesystem::path& host) {
    TempDir io;
    write_file(io.path() / "in", input);
    CmdhostRun run;
    run.exit_code = run_with_files(host, arguments, io.path() / "in", io.path() / "out", io.path() / "err");
    run.stderr_text = read_file(io.path() / "err");
    std::istringstream lines(read_file(io.path() / "out"));
    // A last line without a newline still counts, and a final newline adds no empty line. An empty
    // line in between would go to the parser like the others.
    for (std::string line; std::getline(lines, line);) {
        run.lines.push_back(Json::parse(line));
        run.texts.push_back(line);
    }
    return run;
}

Json answer_for(const CmdhostRun& run, int id) {
    // The first match wins. The id is compared as a number, so 3 does not match the text "3", and
    // lines without an id are passed over.
    for (const Json& line : run.lines)
        if (line.contains("id") && line["id"] == id) return line;
    return nullptr;
}

} // namespace velquor::testing
