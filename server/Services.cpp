#include "server/Services.h"

#include <chrono>
#include <optional>

namespace mirvella::server {

bool IsValidLogin(std::string_view login)
{
    if (login.empty() || login.size() > 64)
        return false;
    for (char c : login) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

bool IsValidToken(std::string_view token)
{
    if (token.size() != 32)
        return false;
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

SignIn CheckSignIn(
    Services& services, std::string_view login, std::string_view token, std::string_view address)
{
    // A token verified a moment ago skips the slow hash and the limits: it is the right one. A
    // deleted account is forgotten, so a remembered login still exists.
    if (services.verifier->IsRemembered(login, token))
        return SignIn::Ok;
    std::string stored;
    int found = services.accounts->FindVerifier(login, stored);
    if (found < 0)
        return SignIn::Error;
    if (!services.accountLimiter->IsAllowed(login) || !services.addressLimiter->IsAllowed(address))
        return SignIn::Limited;
    std::optional<std::string> verifier;
    if (found == 1)
        verifier = std::move(stored);
    switch (services.verifier->Verify(login, token, verifier)) {
    case TokenCheck::Busy:
        return SignIn::Busy;
    case TokenCheck::Mismatch:
        // An unknown login guesses no one's password, but it still costs a slow hash: it counts
        // against the address only.
        if (found == 1)
            services.accountLimiter->RecordFailure(login);
        services.addressLimiter->RecordFailure(address);
        return found == 1 ? SignIn::Denied : SignIn::Unknown;
    case TokenCheck::Match:
        break;
    }
    services.accountLimiter->Clear(login);
    return SignIn::Ok;
}

int64_t UnixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace mirvella::server
