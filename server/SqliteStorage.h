#pragma once
// The store in one SQLite file (Database: WAL, full sync, one writer and a few readers): the
// default for a server on one machine. Its limits stay in the server's memory.

#include <filesystem>
#include <memory>
#include <string>

#include "server/Database.h"
#include "server/Storage.h"

namespace mirvella::server {

class SqliteStorage final : public Storage {
public:
    // Opens or creates the file and migrates its tables. nullptr with outError set when it
    // cannot be opened or set up.
    static std::unique_ptr<SqliteStorage> Open(
        const std::filesystem::path& file, std::string& outError);

    std::string Describe() const override { return "sqlite:" + file_.string(); }
    int SchemaVersion() override;
    int64_t CountAccounts() override;
    int64_t CountLevels() override;
    int FindVerifier(std::string_view login, std::string& outVerifier) override;
    int AddAccount(std::string_view login, std::string_view verifier, std::string_view appId,
        int64_t now) override;
    int Levels(std::string_view login, std::vector<StoredLevel>& outLevels) override;
    int LoadLevel(std::string_view login, int levelKey, std::string& outArchive) override;
    int SaveLevel(std::string_view login, int levelKey, int64_t iter,
        std::span<const uint8_t> archive, int64_t now) override;
    std::optional<AccountSummary> Summary(std::string_view login) override;
    int DeleteAccount(std::string_view login) override;
    bool AddReports(std::span<const Report> reports, int64_t maxKept) override;
    std::optional<std::vector<Report>> NewestReports(int64_t limit) override;
    bool ForEachAccount(const std::function<bool(const AccountRecord&)>& visit) override;
    bool UpsertAccounts(std::span<const AccountRecord> accounts, int64_t& outChanged) override;

private:
    SqliteStorage() = default;
    bool Migrate(std::string& outError);
    // One page of ForEachAccount: the accounts after `after`; false on a database error.
    bool ReadPage(const std::string& after, std::vector<AccountRecord>& outPage);
    // One account of UpsertAccounts inside its transaction: 1 changed, 0 not, -1 error.
    int UpsertOne(const AccountRecord& account);

    std::filesystem::path file_;
    std::unique_ptr<Database> db_;
};

} // namespace mirvella::server
