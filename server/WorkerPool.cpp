/*
 * Runs posted jobs on threads that share one queue guarded by a mutex. A poster adds at the back
 * and wakes one thread, which takes the front job and runs it unlocked. Stopping sets a flag that
 * refuses new jobs and ends each thread's loop.
 */
#include "server/WorkerPool.h"

namespace mirvella::server {

WorkerPool::WorkerPool(int threads, size_t maxQueued)
    : maxQueued_(maxQueued)
{
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool()
{
    Stop();
}

bool WorkerPool::TryPost(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (isStopping_ || jobs_.size() >= maxQueued_)
            return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void WorkerPool::Stop()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        isStopping_ = true;
        dropped.swap(jobs_);
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        // A second call finds the threads already joined and skips them.
        if (thread.joinable())
            thread.join();
    }
    // The dropped jobs are destroyed here, outside the lock: they may own connections.
}

void WorkerPool::Work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return isStopping_ || !jobs_.empty(); });
            // Must come before front(): Stop() empties the queue, yet the wait still returns.
            if (isStopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace mirvella::server
