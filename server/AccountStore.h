#pragma once
// What the server holds for each learner account: the login, the verifier of its token (never
// the token itself), the app it was created from, and the archived packs of its levels and
// favourites with their stamps. Every answer of the account service is read from here.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/Database.h"

namespace mirvella::server {

struct StoredLevel {
    int levelKey = 0;    // section × 100000 + level × 100 + language; level 991 = favourites
    int64_t iter = 0;    // the stamp the device sent with the pack
    int64_t bytes = 0;   // size of the archived pack
    int64_t updated = 0; // Unix seconds of the last save
};

struct AccountSummary {
    std::string appId;
    int64_t created = 0; // Unix seconds
    std::vector<StoredLevel> levels;
};

class AccountStore {
public:
    explicit AccountStore(Database& db)
        : db_(db)
    {
    }

    // Creates the tables when missing. false on a database error.
    bool Init();
    // How many accounts there are; -1 on a database error.
    int64_t CountAccounts();

    // 1 and outVerifier set when the login exists, 0 when it does not, -1 on a database error.
    int FindVerifier(std::string_view login, std::string& outVerifier);
    // 0 created, 1 the login is taken, -1 on a database error. Durable when it returns 0.
    int AddAccount(
        std::string_view login, std::string_view verifier, std::string_view appId, int64_t now);
    // 1 with outLevels set to the stored levels in ascending key order when the account exists,
    // 0 when it does not, -1 on a database error.
    int Levels(std::string_view login, std::vector<StoredLevel>& outLevels);
    // 1 and outArchive set when stored, 0 when the account has no such level, -1 on error.
    int LoadLevel(std::string_view login, int levelKey, std::string& outArchive);
    // 0 stored (durable), 1 refused because the account is gone or the stored stamp is as high
    // or higher, -1 on a database error.
    int SaveLevel(std::string_view login, int levelKey, int64_t iter,
        std::span<const uint8_t> archive, int64_t now);
    // The account and its levels; std::nullopt when missing or on a database error.
    std::optional<AccountSummary> Summary(std::string_view login);
    // Removes the account and everything stored for it. 1 deleted, 0 no such account, -1 error.
    int DeleteAccount(std::string_view login);

private:
    Database& db_;
};

} // namespace mirvella::server
