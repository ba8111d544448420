#pragma once
// Limits failed sign-ins per key (a login, or a client address): a few failures are free, then
// each further one makes the next attempt wait longer, and past the hourly cap every attempt is
// refused until old failures age out. Attempts inside a wait are refused at once, so a guesser
// holds no server thread while waiting.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mirvella::server {

struct RateLimitPolicy {
    int maxFailures = 100;                      // failures kept per window, then refused
    std::chrono::seconds window{3600};          // how long a failure counts
    int freeFailures = 5;                       // failures before the first wait
    std::chrono::milliseconds firstDelay{1000}; // wait after the first failure past those
    std::chrono::milliseconds maxDelay{60000};  // longest wait; each failure doubles it
    size_t maxKeys = 100000;                    // keys tracked at most (memory bound)
};

// The wait the policy sets after `count` failures inside the window, the oldest of them at
// `oldestMs` and the newest at `newestMs`, seen at `nowMs` (milliseconds on one clock): zero when
// an attempt may be checked now.
std::chrono::milliseconds FailureWait(
    const RateLimitPolicy& policy, int count, int64_t oldestMs, int64_t newestMs, int64_t nowMs);

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(const RateLimitPolicy& policy)
        : policy_(policy)
    {
    }

    // Whether an attempt for `key` may be checked now.
    bool IsAllowed(std::string_view key, Clock::time_point now = Clock::now());
    void RecordFailure(std::string_view key, Clock::time_point now = Clock::now());
    // Clears the key's failures (a login that signed in correctly).
    void Clear(std::string_view key);
    // How long the key must wait before its next attempt; zero when it may try now.
    std::chrono::milliseconds WaitFor(std::string_view key, Clock::time_point now = Clock::now());

private:
    struct Failures {
        std::deque<Clock::time_point> times; // oldest first, within the window
    };
    std::chrono::milliseconds WaitLocked(Failures& failures, Clock::time_point now) const;
    void Prune(Failures& failures, Clock::time_point now) const;

    RateLimitPolicy policy_;
    std::mutex mutex_;
    std::unordered_map<std::string, Failures> failures_;
};

} // namespace mirvella::server
