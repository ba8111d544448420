#pragma once
// Where the server keeps what must outlive a process: accounts, their archived packs, the event
// reports, and (in a database that several instances share) the failed sign-ins and account
// creations counted against the limits. Two stores fill it: one SQLite file, the default for one
// machine, and a PostgreSQL database for instances behind a load balancer. Each migrates its
// tables to the newest schema version at start.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

struct Report {
    int64_t time = 0; // Unix seconds
    std::string text;
};

// One level of an account with its archive, as copied between stores.
struct LevelRecord {
    int levelKey = 0;
    int64_t iter = 0;
    int64_t updated = 0;
    std::string data; // the archive's bytes
};

// One account with everything stored for it, as copied between stores.
struct AccountRecord {
    std::string login;
    std::string verifier;
    std::string appId;
    int64_t created = 0;
    std::vector<LevelRecord> levels; // ascending key order
};

// The failures of one limiter key inside its window, as a shared store holds them.
struct FailureWindow {
    int count = 0;
    int64_t oldestMs = 0; // the oldest counted failure, Unix milliseconds
    int64_t newestMs = 0;
};

// The failures a shared store keeps for the limits that must hold across instances.
class SharedFailures {
public:
    virtual ~SharedFailures() = default;
    // The failures of `key` in `scope` after `sinceMs`, at most the newest `keep` of them counted;
    // std::nullopt on a database error (logged).
    virtual std::optional<FailureWindow> Failures(
        std::string_view scope, std::string_view key, int64_t sinceMs, int keep)
        = 0;
    // Counts a failure at `atMs` and forgets those at or before `sinceMs`. false on an error.
    virtual bool AddFailure(
        std::string_view scope, std::string_view key, int64_t atMs, int64_t sinceMs)
        = 0;
    // Forgets every failure of `key` in `scope`. false on a database error.
    virtual bool ClearFailures(std::string_view scope, std::string_view key) = 0;
    // Notes that `login` signed in from `address` at `atMs`, keeping its newest `keep` addresses.
    virtual bool AddKnownAddress(
        std::string_view login, std::string_view address, int64_t atMs, int keep)
        = 0;
    // 1 when `login` signed in from `address` after `sinceMs`, 0 when not, -1 on an error.
    virtual int IsKnownAddress(std::string_view login, std::string_view address, int64_t sinceMs)
        = 0;
};

class Storage {
public:
    virtual ~Storage() = default;

    // Where the data is, for the start line and messages: never a password.
    virtual std::string Describe() const = 0;
    // The schema version the tables are at; -1 on a database error.
    virtual int SchemaVersion() = 0;

    // How many accounts there are; -1 on a database error.
    virtual int64_t CountAccounts() = 0;
    // How many stored levels there are in all; -1 on a database error.
    virtual int64_t CountLevels() = 0;
    // 1 and outVerifier set when the login exists, 0 when it does not, -1 on a database error.
    virtual int FindVerifier(std::string_view login, std::string& outVerifier) = 0;
    // 0 created, 1 the login is taken, -1 on a database error. Durable when it returns 0.
    virtual int AddAccount(
        std::string_view login, std::string_view verifier, std::string_view appId, int64_t now)
        = 0;
    // 1 with outLevels set to the stored levels in ascending key order when the account exists,
    // 0 when it does not, -1 on a database error.
    virtual int Levels(std::string_view login, std::vector<StoredLevel>& outLevels) = 0;
    // 1 and outArchive set when stored, 0 when the account has no such level, -1 on error.
    virtual int LoadLevel(std::string_view login, int levelKey, std::string& outArchive) = 0;
    // 0 stored (committed), 1 refused because the account is gone or the stored stamp is as high
    // or higher, -1 on a database error. Of two saves of one level at once the newer stays.
    virtual int SaveLevel(std::string_view login, int levelKey, int64_t iter,
        std::span<const uint8_t> archive, int64_t now)
        = 0;
    // The account and its levels; std::nullopt when missing or on a database error.
    virtual std::optional<AccountSummary> Summary(std::string_view login) = 0;
    // Removes the account and everything stored for it. 1 deleted, 0 no such account, -1 error.
    virtual int DeleteAccount(std::string_view login) = 0;

    // Keeps the reports in one transaction and drops the oldest past `maxKept`. false on error.
    virtual bool AddReports(std::span<const Report> reports, int64_t maxKept) = 0;
    // The newest reports first, at most `limit`; std::nullopt on a database error.
    virtual std::optional<std::vector<Report>> NewestReports(int64_t limit) = 0;

    // Hands every account with its levels to `visit` in ascending login order (bytewise), a few
    // hundred at a time; stops early when `visit` returns false. false on a database error.
    virtual bool ForEachAccount(const std::function<bool(const AccountRecord&)>& visit) = 0;
    // Writes the accounts as given unless the store holds them already: an account's fields are
    // replaced, a level only by a higher stamp. outChanged counts the accounts that changed.
    // One transaction for them all; false on a database error (nothing written).
    virtual bool UpsertAccounts(std::span<const AccountRecord> accounts, int64_t& outChanged) = 0;

    // The failures shared by every instance on this store; nullptr when each process keeps its
    // own (one SQLite file belongs to one server).
    virtual SharedFailures* Shared() { return nullptr; }
};

// `sqlite:PATH` or `postgresql://…` (also `postgres://…`); the kind, or std::nullopt.
enum class StorageKind { Sqlite, Postgresql };
std::optional<StorageKind> KindOfDatabaseUrl(std::string_view url);

// `url` as the start line shows it: a PostgreSQL URL without its password.
std::string DescribeDatabaseUrl(std::string_view url);

// Opens the store `url` names and migrates its tables. `workers` bounds its connections.
// nullptr with outError set when the URL is not one, or the store cannot be opened or migrated.
std::unique_ptr<Storage> OpenStorage(std::string_view url, int workers, std::string& outError);

} // namespace mirvella::server
