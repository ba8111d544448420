#pragma once
// A fixed set of threads for the work that may block (the slow hash, database commits), with a
// bounded queue: when it is full a job is refused at once and the request answered "busy", so a
// flood cannot grow memory or make every later request wait behind it.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mirvella::server {

class WorkerPool {
public:
    WorkerPool(int threads, size_t maxQueued);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues `job`; false when the queue is full or the pool has stopped.
    bool TryPost(std::function<void()> job);
    // Drops the jobs not yet begun, waits for the running ones and joins the threads. Safe to
    // call more than once.
    void Stop();

private:
    void Work();

    size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool isStopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace mirvella::server
