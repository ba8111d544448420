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
// unknown, so a new learner behind a busy address is still offered an account. Limits that
// cannot be read refuse the attempt as an error rather than check it unlimited.
std::optional<SignIn> Refusal(
    Services& services, bool isKnown, std::string_view login, std::string_view address)
{
    int pair = services.accountLimiter->Allows(PairKey(login, address));
    int fromAddress = pair == 1 ? services.addressLimiter->Allows(address) : pair;
    if (fromAddress < 0)
        return SignIn::Error;
    if (fromAddress == 0)
        return isKnown ? SignIn::Limited : SignIn::Unknown;
    if (!isKnown)
        return std::nullopt;
    int known = services.known->Contains(login, address);
    int anywhere = known == 0 ? services.loginLimiter->Allows(login) : 1;
    if (known < 0 || anywhere < 0)
        return SignIn::Error;
    if (anywhere == 0)
        return SignIn::Held;
    return std::nullopt;
}

// Counts a wrong token. An unknown login guesses no one's password, but it still costs a slow
// hash: it counts against the address only.
SignIn Mismatch(Services& services, bool isKnown, std::string_view login, std::string_view address)
{
    bool isCounted = true;
    if (isKnown) {
        isCounted = services.accountLimiter->RecordFailure(PairKey(login, address));
        isCounted = services.loginLimiter->RecordFailure(login) && isCounted;
    }
    isCounted = services.addressLimiter->RecordFailure(address) && isCounted;
    if (!isCounted)
        return SignIn::Error; // the store failed: not answered as a counted failure
    return isKnown ? SignIn::Denied : SignIn::Unknown;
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
        return Mismatch(services, found == 1, login, address);
    case TokenCheck::Match:
        break;
    }
    // The right token is in; a store that cannot note it only costs the owner the spared limits.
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
