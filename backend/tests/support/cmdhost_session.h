#pragma once
// POSIX only: the Windows build runs its command host tests whole.
#ifndef _WIN32
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/cmdhost_runner.h"
#include "support/temp_env.h"
#include "util/json_text.h"

namespace velquor::testing {

// A command host (or another program that writes JSON lines, such as the
// substitute service) that runs while the test talks to it: requests can be sent
// after earlier output has arrived (for what a watchdog or a timer reports
// later). The child inherits this process's environment. A session that is
// not finished is killed when it goes out of scope.
class CmdhostSession {
public:
    explicit CmdhostSession(const std::vector<std::string>& arguments,
                            const std::filesystem::path& host = VELQUOR_CMDHOST);
    ~CmdhostSession();
    CmdhostSession(const CmdhostSession&) = delete;
    CmdhostSession& operator=(const CmdhostSession&) = delete;

    // Sends one request line.
    void send(const std::string& line);

    // The first line so far, or arriving within `timeout`, that `match`
    // accepts; null when none does.
    Json wait_for(const std::function<bool(const Json&)>& match,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));
    Json wait_for_line(const Json& line, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    Json wait_for_answer(int id, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Ends the input and waits for the host to end; every line it wrote.
    CmdhostRun finish();

    std::vector<Json> lines() const { return lines_; }

private:
    // Reads what has arrived, waiting at most `wait`; false once the output has ended.
    bool pump(std::chrono::milliseconds wait);
    void close_input();

    TempDir io_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string partial_;
    std::vector<Json> lines_;
};

} // namespace velquor::testing

#endif
