/*
 * Backs the Limiter and AddressBook interfaces in two ways. The memory classes wrap an object held
 * in this process, and their updates report success in every case. The shared classes hold no
 * counts: they turn the current time into a cutoff and put the question to SharedFailures. A
 * caller asks WaitFor or Allows before an attempt and reports the outcome through RecordFailure or
 * Clear. Store errors travel up as std::nullopt, false or -1, so they stay distinct from a
 * refusal.
 */
#include "server/SharedLimits.h"

namespace mirvella::server {

int64_t SystemWallClock()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int Limiter::Allows(std::string_view key)
{
    auto wait = WaitFor(key);
    // An unreadable store is neither yes nor no, so it gets its own value and the caller decides
    // what follows.
    if (!wait)
        return -1;
    return wait->count() == 0 ? 1 : 0;
}

namespace {

class MemoryLimiter final : public Limiter {
public:
    explicit MemoryLimiter(const RateLimitPolicy& policy)
        : limiter_(policy)
    {
    }
    std::optional<std::chrono::milliseconds> WaitFor(std::string_view key) override
    {
        return limiter_.WaitFor(key);
    }
    bool RecordFailure(std::string_view key) override
    {
        limiter_.RecordFailure(key);
        return true;
    }
    bool Clear(std::string_view key) override
    {
        limiter_.Clear(key);
        return true;
    }

private:
    RateLimiter limiter_;
};

class MemoryAddressBook final : public AddressBook {
public:
    MemoryAddressBook(std::chrono::seconds life, size_t maxLogins)
        : known_(life, maxLogins)
    {
    }
    bool Add(std::string_view login, std::string_view address) override
    {
        known_.Add(login, address);
        return true;
    }
    int Contains(std::string_view login, std::string_view address) override
    {
        return known_.Contains(login, address) ? 1 : 0;
    }

private:
    KnownAddresses known_;
};

int64_t Milliseconds(std::chrono::seconds span)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

class SharedLimiter final : public Limiter {
public:
    SharedLimiter(
        const RateLimitPolicy& policy, SharedFailures& store, std::string scope, WallClock clock)
        : policy_(policy)
        , store_(store)
        , scope_(std::move(scope))
        , clock_(clock)
    {
    }
    std::optional<std::chrono::milliseconds> WaitFor(std::string_view key) override
    {
        // One clock reading serves both the cutoff and the wait, so the two agree on what lies
        // inside the window. A window of 900 seconds puts the cutoff at now - 900000.
        int64_t now = clock_();
        // At least one failure is asked for, even when maxFailures is zero or negative.
        auto window = store_.Failures(
            scope_, key, now - Milliseconds(policy_.window), std::max(policy_.maxFailures, 1));
        if (!window)
            return std::nullopt;
        // Without failures the window's stamps mark no real time, so no wait is worked out from
        // them.
        if (window->count == 0)
            return std::chrono::milliseconds(0);
        return FailureWait(policy_, window->count, window->oldestMs, window->newestMs, now);
    }
    bool RecordFailure(std::string_view key) override
    {
        int64_t now = clock_();
        // The cutoff is built as in WaitFor, so a failure dropped here is one that WaitFor would
        // no longer count.
        return store_.AddFailure(scope_, key, now, now - Milliseconds(policy_.window));
    }
    bool Clear(std::string_view key) override { return store_.ClearFailures(scope_, key); }

private:
    RateLimitPolicy policy_;
    // Borrowed, not owned: the store must outlive the limiter.
    SharedFailures& store_;
    std::string scope_;
    WallClock clock_;
};

class SharedAddressBook final : public AddressBook {
public:
    SharedAddressBook(std::chrono::seconds life, SharedFailures& store, WallClock clock)
        : life_(life)
        , store_(store)
        , clock_(clock)
    {
    }
    bool Add(std::string_view login, std::string_view address) override
    {
        // The cap is on addresses per login; unlike the memory book, this one takes no limit on
        // the number of logins.
        return store_.AddKnownAddress(
            login, address, clock_(), static_cast<int>(KnownAddresses::kPerLogin));
    }
    int Contains(std::string_view login, std::string_view address) override
    {
        // The store's 1, 0 or -1 goes back unchanged. The life is applied here, at reading, and
        // not when the address is noted.
        return store_.IsKnownAddress(login, address, clock_() - Milliseconds(life_));
    }

private:
    std::chrono::seconds life_;
    SharedFailures& store_;
    WallClock clock_;
};

} // namespace

std::unique_ptr<Limiter> MakeMemoryLimiter(const RateLimitPolicy& policy)
{
    return std::make_unique<MemoryLimiter>(policy);
}

std::unique_ptr<AddressBook> MakeMemoryAddressBook(std::chrono::seconds life, size_t maxLogins)
{
    return std::make_unique<MemoryAddressBook>(life, maxLogins);
}

std::unique_ptr<Limiter> MakeSharedLimiter(
    const RateLimitPolicy& policy, SharedFailures& store, std::string scope, WallClock clock)
{
    return std::make_unique<SharedLimiter>(policy, store, std::move(scope), clock);
}

std::unique_ptr<AddressBook> MakeSharedAddressBook(
    std::chrono::seconds life, SharedFailures& store, WallClock clock)
{
    return std::make_unique<SharedAddressBook>(life, store, clock);
}

} // namespace mirvella::server
