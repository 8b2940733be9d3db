/*
 * Runs posted jobs on a fixed set of threads that share one queue, with the lock guarding queue,
 * running count and stop flag.
 */
#include "commands/task_pool.h"

namespace velquor {

TaskPool::TaskPool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
    wait_idle();
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void TaskPool::post(std::function<void()> job) {
    {
        std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void TaskPool::wait_idle() {
    std::unique_lock guard(lock_);
    idle_.wait(guard, [this] { return jobs_.empty() && running_ == 0; });
}

void TaskPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
            // Empty here means stopping, so queued jobs are still run first.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Raised under the lock that took the job, so wait_idle cannot miss it.
            ++running_;
        }
        // Runs unlocked, so others can post; a job must not throw.
        job();
        {
            std::lock_guard guard(lock_);
            --running_;
        }
        idle_.notify_all();
    }
}

} // namespace velquor
