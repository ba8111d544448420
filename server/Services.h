#pragma once
// The parts of a running server, owned together, and the sign-in check that the account service
// and the data-management page share: known logins are verified against their stored verifier,
// unknown ones against a dummy. Failed attempts are limited per login and address (a guesser is
// held back hard), per address, and per login from anywhere with short capped waits that do not
// apply where the login signed in lately (wrong tokens from elsewhere cannot lock its owner out).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/AccountStore.h"
#include "server/InfoService.h"
#include "server/LevelFiles.h"
#include "server/RateLimiter.h"
#include "server/Reports.h"
#include "server/ServerConfig.h"
#include "server/SharedLimits.h"
#include "server/Storage.h"
#include "server/TokenVerifier.h"

namespace mirvella::server {

struct Services {
    ServerConfig config;
    std::unique_ptr<Storage> storage; // SQLite or PostgreSQL
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<Reports> reports;
    std::unique_ptr<TokenVerifier> verifier;
    // Shared by every instance when the store is (PostgreSQL), else this process's own.
    std::unique_ptr<Limiter> accountLimiter;    // failed sign-ins per login and client address
    std::unique_ptr<Limiter> loginLimiter;      // failed sign-ins per login from anywhere
    std::unique_ptr<Limiter> addressLimiter;    // failed sign-ins per client address
    std::unique_ptr<AddressBook> known;         // where each login signed in lately
    std::unique_ptr<Limiter> createLimiter;     // accounts created per client address
    std::unique_ptr<RateLimiter> reportLimiter; // event reports per client address
    std::unique_ptr<RateLimiter> allReports;    // event reports in all (one key)
    std::unique_ptr<InfoService> info;
    std::unique_ptr<LevelFiles> levels;
};

enum class SignIn {
    Ok,      // the token is the account's
    Unknown, // no such login (after a dummy verification)
    Denied,  // wrong token
    Limited, // too many failed attempts from this address (for this login or any); not checked
    Held,    // too many failed attempts for this login from elsewhere; try again shortly
    Busy,    // no hash slot came free in time
    Error,   // database error (the account or the shared limits)
};

// Whether `login` is acceptable as a login: 1 to 64 bytes with no control characters.
bool IsValidLogin(std::string_view login);
// Whether `token` has the form of a token: 32 lower-case hexadecimal digits.
bool IsValidToken(std::string_view token);

// Checks a login and token coming from `address`. The caller has checked their forms.
SignIn CheckSignIn(
    Services& services, std::string_view login, std::string_view token, std::string_view address);

// Unix seconds now.
int64_t UnixNow();

} // namespace mirvella::server
