// A large save as the command host receives it: one request line on its
// standard input, the answer line read back, next to the bare write and
// fsync of the same two files (BM_WriteSameBytesOnly) in the same run.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "large_document.h"
#include "util/json_text.h"

extern char** environ;

namespace {

using velquor::Json;

// The host as a child process, spoken to through two pipes; benchmarks are
// built for Linux only.
class HostProcess {
public:
    HostProcess() {
        int to_host[2], from_host[2];
        if (::pipe(to_host) != 0 || ::pipe(from_host) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_host[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_host[1], 1);
        posix_spawn_file_actions_addclose(&actions, to_host[1]);
        posix_spawn_file_actions_addclose(&actions, from_host[0]);
        char* argv[] = {const_cast<char*>(VELQUOR_CMDHOST), nullptr};
        if (posix_spawn(&pid_, VELQUOR_CMDHOST, &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(to_host[0]);
        ::close(from_host[1]);
        in_ = to_host[1];
        out_ = from_host[0];
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;
    ~HostProcess() {
        if (in_ >= 0) ::close(in_); // end of input ends the host
        if (out_ >= 0) ::close(out_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }

    bool running() const { return pid_ > 0; }

    // Sends one line and answers the next line the host writes, or "" when it ends.
    std::string exchange(const std::string& line) {
        for (size_t sent = 0; sent < line.size();) {
            ssize_t n = ::write(in_, line.data() + sent, line.size() - sent);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::string();
            sent += static_cast<size_t>(n);
        }
        for (;;) {
            if (auto end = pending_.find('\n'); end != std::string::npos) {
                std::string answer = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return answer;
            }
            char block[4096];
            ssize_t n = ::read(out_, block, sizeof block);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::string();
            pending_.append(block, static_cast<size_t>(n));
        }
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
};

void BM_SaveThroughCommandHost(benchmark::State& state) {
    bench_folder(); // the host inherits APPDATA
    std::signal(SIGPIPE, SIG_IGN);
    std::string text = document_10k().dump();
    std::string request = Json{{"id", 1}, {"cmd", "save_data"}, {"args", {{"json", text}}}}.dump() + "\n";
    HostProcess host;
    if (!host.running()) {
        state.SkipWithError("the command host did not start");
        return;
    }
    for (auto _ : state) {
        std::string answer = host.exchange(request);
        if (answer != R"({"id":1,"ok":null})") {
            state.SkipWithError(("unexpected answer: " + answer.substr(0, 200)).c_str());
            break;
        }
    }
    state.counters["request_bytes"] = static_cast<double>(request.size());
}
BENCHMARK(BM_SaveThroughCommandHost)->Unit(benchmark::kMillisecond);

} // namespace
