#pragma once
// The sign-in and account-creation limits as the services use them, kept either in this
// process's memory (one server on its own store) or in the store that several instances share,
// so that a guesser spreading attempts over the instances is held back as by one. Shared limits
// count on the wall clock in milliseconds, which every instance reads alike.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/KnownAddresses.h"
#include "server/RateLimiter.h"
#include "server/Storage.h"

namespace mirvella::server {

// Unix milliseconds now, as the shared limits read it.
using WallClock = int64_t (*)();
int64_t SystemWallClock();

class Limiter {
public:
    virtual ~Limiter() = default;
    // How long `key` must wait before its next attempt: zero when it may try now; std::nullopt
    // when the shared store cannot be read (logged).
    virtual std::optional<std::chrono::milliseconds> WaitFor(std::string_view key) = 0;
    // Counts a failure of `key`. false when it could not be counted (logged).
    virtual bool RecordFailure(std::string_view key) = 0;
    // Forgets the failures of `key` (a login that signed in correctly). false on an error.
    virtual bool Clear(std::string_view key) = 0;
    // 1 when `key` may try now, 0 when it must wait, -1 when that cannot be read.
    int Allows(std::string_view key);
};

// Where each login signed in lately (see KnownAddresses).
class AddressBook {
public:
    virtual ~AddressBook() = default;
    // Notes a sign-in of `login` from `address`. false when it could not be noted.
    virtual bool Add(std::string_view login, std::string_view address) = 0;
    // 1 when `login` signed in from `address` lately, 0 when not, -1 on an error.
    virtual int Contains(std::string_view login, std::string_view address) = 0;
};

// The limits of one process, on the steady clock.
std::unique_ptr<Limiter> MakeMemoryLimiter(const RateLimitPolicy& policy);
std::unique_ptr<AddressBook> MakeMemoryAddressBook(std::chrono::seconds life, size_t maxLogins);

// The limits in a shared store under `scope` (one name per limiter), on `clock`.
std::unique_ptr<Limiter> MakeSharedLimiter(
    const RateLimitPolicy& policy, SharedFailures& store, std::string scope, WallClock clock);
std::unique_ptr<AddressBook> MakeSharedAddressBook(
    std::chrono::seconds life, SharedFailures& store, WallClock clock);

} // namespace mirvella::server
