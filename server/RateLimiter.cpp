#include "server/RateLimiter.h"

#include <algorithm>
#include <iterator>

namespace mirvella::server {

void RateLimiter::Prune(Failures& failures, Clock::time_point now) const
{
    while (!failures.times.empty() && failures.times.front() + policy_.window <= now)
        failures.times.pop_front();
}

std::chrono::milliseconds RateLimiter::WaitLocked(Failures& failures, Clock::time_point now) const
{
    using std::chrono::milliseconds;
    Prune(failures, now);
    int count = static_cast<int>(failures.times.size());
    if (count >= policy_.maxFailures) {
        // Refused until the oldest failure leaves the window.
        auto until = failures.times.front() + policy_.window;
        return std::max(milliseconds(1), std::chrono::ceil<milliseconds>(until - now));
    }
    int extra = count - policy_.freeFailures;
    if (extra <= 0)
        return milliseconds(0);
    milliseconds delay = policy_.firstDelay;
    for (int i = 1; i < extra && delay < policy_.maxDelay; ++i)
        delay *= 2;
    delay = std::min(delay, policy_.maxDelay);
    auto until = failures.times.back() + delay;
    if (until <= now)
        return milliseconds(0);
    return std::max(milliseconds(1), std::chrono::ceil<milliseconds>(until - now));
}

std::chrono::milliseconds RateLimiter::WaitFor(std::string_view key, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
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
    while (static_cast<int>(failures.times.size()) > std::max(policy_.maxFailures, 1))
        failures.times.pop_front();
}

void RateLimiter::Clear(std::string_view key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.erase(std::string(key));
}

} // namespace mirvella::server
