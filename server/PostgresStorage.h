#pragma once
// The store in a PostgreSQL database that several server instances share: accounts, packs and
// reports, and the failed sign-ins, account creations and known addresses of the limits, so that
// they hold across the instances. Every write is committed before it is answered; of two saves of
// one level at once the row lock lets exactly the newer stay.

#include <memory>
#include <string>

#include "server/PgConnection.h"
#include "server/Storage.h"

namespace mirvella::server {

class PostgresStorage final : public Storage, public SharedFailures {
public:
    // Connects and migrates the tables (one instance at a time). nullptr with outError set.
    static std::unique_ptr<PostgresStorage> Open(
        const std::string& url, size_t connections, std::string& outError);

    std::string Describe() const override { return DescribePgUrl(url_); }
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
    SharedFailures* Shared() override { return this; }

    std::optional<FailureWindow> Failures(
        std::string_view scope, std::string_view key, int64_t sinceMs, int keep) override;
    bool AddFailure(
        std::string_view scope, std::string_view key, int64_t atMs, int64_t sinceMs) override;
    bool ClearFailures(std::string_view scope, std::string_view key) override;
    bool AddKnownAddress(
        std::string_view login, std::string_view address, int64_t atMs, int keep) override;
    int IsKnownAddress(std::string_view login, std::string_view address, int64_t sinceMs) override;

private:
    PostgresStorage(std::string url, size_t connections)
        : url_(std::move(url))
        , pool_(url_, connections)
    {
    }
    bool Migrate(std::string& outError);
    // One account of UpsertAccounts inside its transaction: 1 changed, 0 not, -1 error.
    int UpsertOne(PgConnection& db, const AccountRecord& account);
    // A count of one statement; -1 on an error.
    int64_t Count(const char* sql);

    std::string url_;
    PgPool pool_;
};

} // namespace mirvella::server
