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

namespace {

// The key of a login and address pair; a login holds no control characters, so none is taken
// for another pair.
std::string PairKey(std::string_view login, std::string_view address)
{
    std::string key(login);
    key += '\n';
    key += address;
    return key;
}

// Whether the attempt may be checked; the refusal otherwise. An unknown login is refused as
// unknown, so a new learner behind a busy address is still offered an account.
std::optional<SignIn> Refusal(
    Services& services, bool isKnown, std::string_view login, std::string_view address)
{
    if (!services.accountLimiter->IsAllowed(PairKey(login, address))
        || !services.addressLimiter->IsAllowed(address))
        return isKnown ? SignIn::Limited : SignIn::Unknown;
    if (isKnown && !services.known->Contains(login, address)
        && !services.loginLimiter->IsAllowed(login))
        return SignIn::Held;
    return std::nullopt;
}

} // namespace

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
    if (auto refusal = Refusal(services, found == 1, login, address))
        return *refusal;
    std::optional<std::string> verifier;
    if (found == 1)
        verifier = std::move(stored);
    switch (services.verifier->Verify(login, token, verifier)) {
    case TokenCheck::Busy:
        return SignIn::Busy;
    case TokenCheck::Mismatch:
        // An unknown login guesses no one's password, but it still costs a slow hash: it counts
        // against the address only.
        if (found == 1) {
            services.accountLimiter->RecordFailure(PairKey(login, address));
            services.loginLimiter->RecordFailure(login);
        }
        services.addressLimiter->RecordFailure(address);
        return found == 1 ? SignIn::Denied : SignIn::Unknown;
    case TokenCheck::Match:
        break;
    }
    services.accountLimiter->Clear(PairKey(login, address));
    services.known->Add(login, address);
    return SignIn::Ok;
}

int64_t UnixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace mirvella::server
