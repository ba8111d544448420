#pragma once
// A fixed number of slots handed out in the order they were asked for. The slow hashes wait
// here: with a plain semaphore a sign-in could lose the race for a slot again and again and be
// turned away as busy while later arrivals went first.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace mirvella::server {

class FairSlots {
public:
    explicit FairSlots(int slots)
        : free_(std::max(slots, 1))
    {
    }

    // Takes a slot once every earlier waiter has one and a slot is free; false (and out of the
    // queue) when that has not happened within `wait`.
    bool AcquireFor(std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const uint64_t ticket = nextTicket_++;
        queue_.push_back(ticket);
        const bool got
            = changed_.wait_for(lock, wait, [&] { return free_ > 0 && queue_.front() == ticket; });
        if (got) {
            queue_.pop_front();
            --free_;
        } else {
            queue_.erase(std::find(queue_.begin(), queue_.end(), ticket));
        }
        // The next in line may now be at the front, with a slot still free.
        changed_.notify_all();
        return got;
    }

    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++free_;
        }
        changed_.notify_all();
    }

    // Waiters in the queue now (for tests and the operator's counters).
    size_t Waiting() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int free_;
    uint64_t nextTicket_ = 0;
    std::deque<uint64_t> queue_;
};

} // namespace mirvella::server
