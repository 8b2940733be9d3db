#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velquor {

// A fixed set of threads taking jobs in order. Destruction runs every job
// already posted, then joins.
class TaskPool {
public:
    explicit TaskPool(unsigned threads);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void post(std::function<void()> job);
    // Waits until every posted job has finished.
    void wait_idle();

private:
    void work();

    // A plain flag under the lock rather than stop tokens: MinGW's
    // condition_variable_any can miss the stop and hang the join.
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    unsigned running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace velquor
