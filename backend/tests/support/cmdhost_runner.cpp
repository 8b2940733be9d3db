#include "support/cmdhost_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>
#include <stdexcept>

#include "support/temp_env.h"

extern char** environ;

namespace velquor::testing {

CmdhostRun run_cmdhost(const std::vector<std::string>& arguments, const std::string& input) {
    TempDir io;
    write_file(io.path() / "in", input);
    std::string in = (io.path() / "in").string();
    std::string out = (io.path() / "out").string();
    std::string err = (io.path() / "err").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> argv_text{VELQUOR_CMDHOST};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid;
    int spawned = posix_spawn(&pid, VELQUOR_CMDHOST, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start the command host");
    int status = 0;
    waitpid(pid, &status, 0);

    CmdhostRun run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.stderr_text = read_file(err);
    std::istringstream lines(read_file(out));
    for (std::string line; std::getline(lines, line);) run.lines.push_back(Json::parse(line));
    return run;
}

Json answer_for(const CmdhostRun& run, int id) {
    for (const Json& line : run.lines)
        if (line.contains("id") && line["id"] == id) return line;
    return nullptr;
}

} // namespace velquor::testing
