#pragma once
// What the server holds for each learner account: the login, the verifier of its token (never
// the token itself), the app it was created from, and the archived packs of its levels and
// favourites with their stamps. Every answer of the account service is read from here; the
// rows themselves are kept by the server's Storage (SQLite or PostgreSQL).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/Storage.h"

namespace mirvella::server {

class AccountStore {
public:
    explicit AccountStore(Storage& storage)
        : storage_(storage)
    {
    }

    // How many accounts there are; -1 on a database error.
    int64_t CountAccounts() { return storage_.CountAccounts(); }
    // 1 and outVerifier set when the login exists, 0 when it does not, -1 on a database error.
    int FindVerifier(std::string_view login, std::string& outVerifier)
    {
        return storage_.FindVerifier(login, outVerifier);
    }
    // 0 created, 1 the login is taken, -1 on a database error. Durable when it returns 0.
    int AddAccount(
        std::string_view login, std::string_view verifier, std::string_view appId, int64_t now)
    {
        return storage_.AddAccount(login, verifier, appId, now);
    }
    // 1 with outLevels set to the stored levels in ascending key order when the account exists,
    // 0 when it does not, -1 on a database error.
    int Levels(std::string_view login, std::vector<StoredLevel>& outLevels)
    {
        return storage_.Levels(login, outLevels);
    }
    // 1 and outArchive set when stored, 0 when the account has no such level, -1 on error.
    int LoadLevel(std::string_view login, int levelKey, std::string& outArchive)
    {
        return storage_.LoadLevel(login, levelKey, outArchive);
    }
    // 0 stored (committed), 1 refused because the account is gone or the stored stamp is as
    // high or higher, -1 on a database error.
    int SaveLevel(std::string_view login, int levelKey, int64_t iter,
        std::span<const uint8_t> archive, int64_t now)
    {
        return storage_.SaveLevel(login, levelKey, iter, archive, now);
    }
    // The account and its levels; std::nullopt when missing or on a database error.
    std::optional<AccountSummary> Summary(std::string_view login)
    {
        return storage_.Summary(login);
    }
    // Removes the account and everything stored for it. 1 deleted, 0 no such account, -1 error.
    int DeleteAccount(std::string_view login) { return storage_.DeleteAccount(login); }

private:
    Storage& storage_;
};

} // namespace mirvella::server
