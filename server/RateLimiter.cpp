/*
 * Keeps the recent failure times of each key in memory and turns their count into a waiting time.
 * RecordFailure adds a time, WaitFor and IsAllowed read the result, and Clear forgets the key. The
 * arithmetic sits in FailureWait, which touches no shared state, while one mutex guards the map
 * for everything else.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <iterator>

namespace mirvella::server {

// Stops at the first time still inside the window, which is enough because times are oldest first.
// A failure exactly one window old no longer counts.
void RateLimiter::Prune(Failures& failures, Clock::time_point now) const
{
    while (!failures.times.empty() && failures.times.front() + policy_.window <= now)
        failures.times.pop_front();
}

std::chrono::milliseconds FailureWait(
    const RateLimitPolicy& policy, int count, int64_t oldestMs, int64_t newestMs, int64_t nowMs)
{
    using std::chrono::milliseconds;
    if (count >= policy.maxFailures) {
        // Refused until the oldest failure leaves the window.
        int64_t until = oldestMs + std::chrono::duration_cast<milliseconds>(policy.window).count();
        // At least 1, since zero would mean allowed while the count is still at the cap.
        return milliseconds(std::max<int64_t>(1, until - nowMs));
    }
    int extra = count - policy.freeFailures;
    if (extra <= 0)
        return milliseconds(0);
    milliseconds delay = policy.firstDelay;
    // With the defaults, failure 6 waits 1 s, failure 7 waits 2 s, failure 11 waits 32 s, and
    // failure 12 reaches 64 s, cut to 60 s. Stopping at maxDelay also keeps a large count from
    // doubling without end.
    for (int i = 1; i < extra && delay < policy.maxDelay; ++i)
        delay *= 2;
    delay = std::min(delay, policy.maxDelay);
    int64_t until = newestMs + delay.count();
    if (until <= nowMs)
        return milliseconds(0);
    return milliseconds(until - nowMs);
}

namespace {

// A point of the steady clock in whole milliseconds, rounded up so that no wait ends early.
int64_t CeilMs(RateLimiter::Clock::time_point t)
{
    return std::chrono::ceil<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

} // namespace

// The caller must hold mutex_, as pruning changes the deque.
std::chrono::milliseconds RateLimiter::WaitLocked(Failures& failures, Clock::time_point now) const
{
    Prune(failures, now);
    // Pruning may have emptied the deque, and front and back need an element.
    if (failures.times.empty())
        return std::chrono::milliseconds(0);
    // Failures are recorded and checked on whole milliseconds: a wait is never cut short.
    int64_t nowMs = std::chrono::floor<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return FailureWait(policy_, static_cast<int>(failures.times.size()),
        CeilMs(failures.times.front()), CeilMs(failures.times.back()), nowMs);
}

std::chrono::milliseconds RateLimiter::WaitFor(std::string_view key, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Looks up without inserting, so asking about an unknown key takes no memory.
    auto found = failures_.find(std::string(key));
    if (found == failures_.end())
        return std::chrono::milliseconds(0);
    return WaitLocked(found->second, now);
}

bool RateLimiter::IsAllowed(std::string_view key, Clock::time_point now)
{
    return WaitFor(key, now).count() == 0;
}

void RateLimiter::RecordFailure(std::string_view key, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a new key in a full map triggers this sweep, which visits every key under the lock and
    // drops those whose failures have all expired.
    if (failures_.size() >= policy_.maxKeys && !failures_.contains(std::string(key))) {
        for (auto it = failures_.begin(); it != failures_.end();) {
            Prune(it->second, now);
            it = it->second.times.empty() ? failures_.erase(it) : std::next(it);
        }
        // Still full of live keys: drop one rather than grow without bound.
        if (failures_.size() >= policy_.maxKeys)
            failures_.erase(failures_.begin());
    }
    Failures& failures = failures_[std::string(key)];
    Prune(failures, now);
    failures.times.push_back(now);
    // Keeps the newest maxFailures times, so at the cap a further failure pushes out the oldest
    // and moves the end of the refusal later. The floor of 1 keeps the failure just added.
    while (static_cast<int>(failures.times.size()) > std::max(policy_.maxFailures, 1))
        failures.times.pop_front();
}

void RateLimiter::Clear(std::string_view key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.erase(std::string(key));
}

} // namespace mirvella::server
