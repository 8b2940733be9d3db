/*
 * Keeps a child process running with pipes on its input and output, so that a test can send lines
 * and react to what comes back. Output reaches the session through pump, which collects bytes in
 * partial_ and moves complete lines to lines_; the wait functions search that list and pump for
 * more. finish closes the input, waits for the process and gathers what is left, while the
 * destructor kills a process that is still running. Nothing reads in the background: output moves
 * only while a wait or finish is pumping.
 */
#include "support/cmdhost_session.h"

#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/spawn_argv.h"

extern char** environ;

namespace velquor::testing {

CmdhostSession::CmdhostSession(const std::vector<std::string>& arguments, const std::filesystem::path& host) {
    int in[2], out[2];
    // Close-on-exec keeps this process's pipe ends out of the child. If the child held the write
    // end of its own input, it would never see that input end. The copies made by dup2 below do
    // not carry the flag.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    std::string err = (io_.path() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    SpawnArgv argv(host, arguments);
    int spawned = posix_spawn(&pid_, argv.program(), &actions, nullptr, argv.argv(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start the command host");
    }
}

CmdhostSession::~CmdhostSession() {
    close_input();
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
}

void CmdhostSession::close_input() {
    // The child sees end of input once this is closed. Setting -1 makes a second call harmless, as
    // happens when the destructor follows finish.
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

void CmdhostSession::send(const std::string& line) {
    std::string text = line + "\n";
    // A partial write counts as a failure too, since the child would otherwise be left with half a
    // request.
    if (input_ < 0 || ::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write to the command host");
}

bool CmdhostSession::pump(std::chrono::milliseconds wait) {
    pollfd ready{output_, POLLIN, 0};
    // True here only means that the output has not ended; it is also returned when nothing arrived
    // in time.
    if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return true;
    char buffer[4096];
    ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) return false;
    partial_.append(buffer, static_cast<size_t>(got));
    // One read may hold several lines or part of one. After {"id":1}\n{"id" the first object is
    // stored and {"id" stays in partial_ until its rest arrives.
    for (size_t end; (end = partial_.find('\n')) != std::string::npos;) {
        lines_.push_back(Json::parse(partial_.substr(0, end)));
        partial_.erase(0, end + 1);
    }
    return true;
}

Json CmdhostSession::wait_for(const std::function<bool(const Json&)>& match, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each call starts at the first line ever received, so an answer that arrived before the call
    // is found, and the same line can be found again later.
    size_t seen = 0;
    while (true) {
        for (; seen < lines_.size(); ++seen)
            if (match(lines_[seen])) return lines_[seen];
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The wait ends at the deadline, or early when the output has ended.
        if (left.count() <= 0 || !pump(std::min(left, std::chrono::milliseconds(100)))) {
            for (; seen < lines_.size(); ++seen)
                if (match(lines_[seen])) return lines_[seen];
            return nullptr;
        }
    }
}

Json CmdhostSession::wait_for_line(const Json& line, std::chrono::milliseconds timeout) {
    return wait_for([&line](const Json& seen) { return seen == line; }, timeout);
}

Json CmdhostSession::wait_for_answer(int id, std::chrono::milliseconds timeout) {
    return wait_for([id](const Json& seen) { return seen.contains("id") && seen["id"] == id; }, timeout);
}

CmdhostRun CmdhostSession::finish() {
    close_input();
    CmdhostRun run;
    int status = 0;
    // The engine that a host starts inherits its output, so the output may
    // stay open after the host has ended: wait for the host, then take what
    // is left.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Pumping while waiting keeps the pipe from filling up, which could block the host before it
    // exits.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        pump(std::chrono::milliseconds(50));
    }
    // The process has been reaped, so the destructor must not signal or wait for this number
    // again.
    pid_ = -1;
    while (true) {
        pollfd ready{output_, POLLIN, 0};
        // pump also returns true when nothing is there, so poll is asked first; without it this
        // loop would not end while another process holds the output open.
        if (::poll(&ready, 1, 0) <= 0 || !pump(std::chrono::milliseconds(0))) break;
    }
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.stderr_text = read_file(io_.path() / "err");
    run.lines = lines_;
    return run;
}

} // namespace velquor::testing

#endif
