/*
 * Keeps accounts, level packs, reports, sign-in failures and known addresses in PostgreSQL. Open
 * brings the schema up to date on a connection of its own; after that each call borrows a pooled
 * connection and returns it when done. What several instances share lives in the tables, so races
 * are settled by single SQL statements or transactions rather than by locks here. No method may
 * call another borrowing method while it holds a lease, as with one connection it would wait for
 * itself. An int answer of -1 means a database error.
 */
#include "server/PostgresStorage.h"

#include <atomic>

#include "server/ServerLog.h"

namespace mirvella::server {

namespace {

// The schema, one step per version, each run in the transaction that records it. Logins compare
// and sort bytewise ("C"), as in the SQLite file, so copies between the two keep their order.
const std::vector<std::vector<const char*>>& Migrations()
{
    // A step's place in the list is its version: a database at version 1 has run the first entry
    // and starts with the second. An entry that has run somewhere is not run there again, so a
    // schema change has to be a new entry at the end.
    static const std::vector<std::vector<const char*>> steps = {
        {
            "CREATE TABLE accounts ("
            " login text COLLATE \"C\" PRIMARY KEY,"
            " verifier text NOT NULL,"
            " app_id text NOT NULL,"
            " created bigint NOT NULL)",
            "CREATE TABLE levels ("
            " login text COLLATE \"C\" NOT NULL REFERENCES accounts (login) ON DELETE CASCADE,"
            " level integer NOT NULL,"
            " iter bigint NOT NULL,"
            " data bytea NOT NULL,"
            " updated bigint NOT NULL,"
            " PRIMARY KEY (login, level))",
            "CREATE TABLE reports ("
            " id bigserial PRIMARY KEY,"
            " time bigint NOT NULL,"
            " text text NOT NULL)",
            // Failed sign-ins and account creations of the limits, in Unix milliseconds.
            "CREATE TABLE limit_failures ("
            " id bigserial PRIMARY KEY,"
            " scope text NOT NULL,"
            " key text COLLATE \"C\" NOT NULL,"
            " at bigint NOT NULL,"
            " expires bigint NOT NULL)",
            "CREATE INDEX limit_failures_by_key ON limit_failures (scope, key, at)",
            "CREATE INDEX limit_failures_by_expiry ON limit_failures (expires)",
            "CREATE TABLE known_addresses ("
            " login text COLLATE \"C\" NOT NULL,"
            " address text NOT NULL,"
            " seen bigint NOT NULL,"
            " PRIMARY KEY (login, address))",
        },
    };
    return steps;
}

constexpr int kPageSize = 500;              // accounts per page when copying
constexpr int64_t kMigrationLock = 7141414; // the advisory lock instances migrate under
// Counted per process, not per database, so several instances each sweep at their own pace.
constexpr int kSweepEvery = 256;            // failures recorded between sweeps of expired ones

// The SQLSTATE of a foreign-key violation: the account went while its level was written.
constexpr const char* kForeignKeyViolation = "23503";

} // namespace

std::unique_ptr<PostgresStorage> PostgresStorage::Open(
    const std::string& url, size_t connections, std::string& outError)
{
    std::unique_ptr<PostgresStorage> storage(new PostgresStorage(url, connections));
    if (!storage->Migrate(outError))
        return nullptr;
    return storage;
}

// Runs the steps the database has not had yet, all in one transaction, so a failing step leaves
// the tables as they were. A database already at the latest version runs no step and only commits.
bool PostgresStorage::Migrate(std::string& outError)
{
    auto db = PgConnection::Open(url_, outError);
    if (!db)
        return false;
    const std::string where = " of " + DescribePgUrl(url_);
    // Declared after db and so destroyed before it: an early return sends its ROLLBACK while the
    // connection is still open. The other transactions here rely on the same order.
    PgTransaction tx(*db);
    // Instances starting together take turns; the second finds the tables made.
    bool ok = tx.IsOpen()
        && db->Run("SELECT pg_advisory_xact_lock($1::bigint)", {kMigrationLock}).IsOk()
        && db->Run("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)").IsOk();
    // The version is read only under the lock, which is held until the transaction ends. Read
    // earlier, it could be out of date by the time another instance has committed its steps.
    PgResult current
        = ok ? db->Run("SELECT coalesce(max(version), 0) FROM schema_version") : PgResult();
    if (!current.IsOk() || current.Rows() != 1) {
        outError = "cannot read the schema version" + where;
        return false;
    }
    int64_t version = current.Int(0, 0);
    const auto& steps = Migrations();
    // Tables made by a newer server are refused rather than used with a layout this one does not
    // know.
    if (version > static_cast<int64_t>(steps.size())) {
        outError = "the tables" + where + " have schema version " + std::to_string(version)
            + ", newer than this server's " + std::to_string(steps.size());
        return false;
    }
    // With version 0 and one step, the loop runs steps[0] and records version 1.
    for (auto step = static_cast<size_t>(version); step < steps.size() && ok; ++step) {
        // Once a statement fails, PostgreSQL rejects the rest of the transaction, so `ok` skips
        // them and keeps the first error the last one logged.
        for (const char* sql : steps[step])
            ok = ok && db->Run(sql).IsOk();
        ok = ok
            && db->Run("INSERT INTO schema_version (version) VALUES ($1::integer)",
                     {static_cast<int64_t>(step + 1)})
                   .IsOk();
    }
    if (!ok || !tx.Commit()) {
        outError = "cannot create the tables" + where;
        return false;
    }
    return true;
}

// Runs a query that yields a single number. -1 stands for a failure, which no count or version can
// be.
int64_t PostgresStorage::Count(const char* sql)
{
    auto db = pool_.Borrow();
    if (!db)
        return -1;
    PgResult result = db->Run(sql);
    return result.IsOk() && result.Rows() == 1 ? result.Int(0, 0) : -1;
}

int PostgresStorage::SchemaVersion()
{
    return static_cast<int>(Count("SELECT coalesce(max(version), 0) FROM schema_version"));
}

int64_t PostgresStorage::CountAccounts()
{
    return Count("SELECT count(*) FROM accounts");
}

int64_t PostgresStorage::CountLevels()
{
    return Count("SELECT count(*) FROM levels");
}

// Answers 1 when found, 0 when there is no such account and -1 on an error; outVerifier is set
// only with 1. Callers have to keep 0 and -1 apart, or a database outage would look like an
// unknown login.
int PostgresStorage::FindVerifier(std::string_view login, std::string& outVerifier)
{
    auto db = pool_.Borrow();
    if (!db)
        return -1;
    PgResult result = db->Run("SELECT verifier FROM accounts WHERE login = $1::text", {login});
    if (!result.IsOk())
        return -1;
    if (result.Rows() == 0)
        return 0;
    outVerifier = result.Text(0, 0);
    return 1;
}

// Answers 0 when the account was added and 1 when the login is taken.
int PostgresStorage::AddAccount(
    std::string_view login, std::string_view verifier, std::string_view appId, int64_t now)
{
    auto db = pool_.Borrow();
    if (!db)
        return -1;
    // The insert itself tests whether the login is free, so of two simultaneous creations exactly
    // one changes a row. A separate lookup beforehand would let both pass it.
    PgResult result = db->Run("INSERT INTO accounts (login, verifier, app_id, created)"
                              " VALUES ($1::text, $2::text, $3::text, $4::bigint)"
                              " ON CONFLICT (login) DO NOTHING",
        {login, verifier, appId, now});
    if (!result.IsOk())
        return -1;
    return result.Changed() == 1 ? 0 : 1;
}

// Answers 1 for an existing account, even one without levels, and 0 for an unknown login.
// outLevels is emptied first, so no earlier content survives a failure.
int PostgresStorage::Levels(std::string_view login, std::vector<StoredLevel>& outLevels)
{
    outLevels.clear();
    auto db = pool_.Borrow();
    if (!db)
        return -1;
    // One read answers both whether the account exists and what it holds.
    PgResult result = db->Run(
        "SELECT l.level, l.iter, octet_length(l.data), l.updated FROM accounts a"
        " LEFT JOIN levels l ON l.login = a.login WHERE a.login = $1::text ORDER BY l.level",
        {login});
    if (!result.IsOk())
        return -1;
    for (int row = 0; row < result.Rows(); ++row) {
        // An account without levels still yields one row from the LEFT JOIN, with a null level: it
        // proves the account exists but is no entry of the list.
        if (!result.IsNull(row, 0))
            outLevels.push_back({static_cast<int>(result.Int(row, 0)), result.Int(row, 1),
                result.Int(row, 2), result.Int(row, 3)});
    }
    return result.Rows() > 0 ? 1 : 0;
}

int PostgresStorage::LoadLevel(std::string_view login, int levelKey, std::string& outArchive)
{
    auto db = pool_.Borrow();
    if (!db)
        return -1;
    // Finding no row gives 0 both for a missing level and for a missing account; the two are not
    // told apart here.
    PgResult result
        = db->Run("SELECT data FROM levels WHERE login = $1::text AND level = $2::integer",
            {login, levelKey});
    if (!result.IsOk())
        return -1;
    if (result.Rows() == 0)
        return 0;
    outArchive = result.Bytes(0, 0);
    return 1;
}

// Answers 0 when the pack was stored and 1 when it was refused, either for its stamp or because
// the account does not exist. With iter 12 stored, a save with 12 or 11 is refused and one with 13
// replaces the pack.
int PostgresStorage::SaveLevel(std::string_view login, int levelKey, int64_t iter,
    std::span<const uint8_t> archive, int64_t now)
{
    auto db = pool_.Borrow();
    if (!db)
        return -1;
    // One statement, committed when it returns. A save racing another of the same level waits
    // for the other's row lock and then sees its stamp: a pack not newer than the stored one is
    // refused, as it would overwrite a device's later progress.
    PgResult result = db->Run(
        "INSERT INTO levels (login, level, iter, data, updated)"
        " SELECT $1::text, $2::integer, $3::bigint, $4::bytea, $5::bigint"
        " WHERE EXISTS (SELECT 1 FROM accounts WHERE login = $1::text)"
        " ON CONFLICT (login, level) DO UPDATE SET iter = excluded.iter, data = excluded.data,"
        " updated = excluded.updated WHERE levels.iter < excluded.iter",
        {login, levelKey, iter, PgValue::Binary(archive), now});
    // The account can be deleted between the EXISTS test and the foreign-key check. That counts as
    // a missing account, not as a database error.
    if (!result.IsOk())
        return result.State() == kForeignKeyViolation ? 1 : -1;
    return result.Changed() == 1 ? 0 : 1;
}

std::optional<AccountSummary> PostgresStorage::Summary(std::string_view login)
{
    // The block returns the connection before Levels borrows one; with a pool of one, holding it
    // would block forever.
    AccountSummary summary;
    {
        auto db = pool_.Borrow();
        if (!db)
            return std::nullopt;
        PgResult result
            = db->Run("SELECT app_id, created FROM accounts WHERE login = $1::text", {login});
        if (!result.IsOk() || result.Rows() != 1)
            return std::nullopt;
        summary.appId = result.Text(0, 0);
        summary.created = result.Int(0, 1);
    }
    // The two reads are separate, so an account deleted between them makes Levels answer 0 and the
    // summary is dropped rather than returned without its levels.
    if (Levels(login, summary.levels) != 1)
        return std::nullopt;
    return summary;
}

int PostgresStorage::DeleteAccount(std::string_view login)
{
    auto db = pool_.Borrow();
    if (!db)
        return -1;
    // Its levels go with it (cascade); the addresses it signed in from are forgotten next.
    PgResult result = db->Run("DELETE FROM accounts WHERE login = $1::text", {login});
    if (!result.IsOk())
        return -1;
    // known_addresses has no foreign key to cascade from, so its rows are removed by hand; a later
    // account of the same name would otherwise inherit them. A failure here does not alter the
    // answer, as the account is already gone.
    db->Run("DELETE FROM known_addresses WHERE login = $1::text", {login});
    return result.Changed() > 0 ? 1 : 0;
}

// Stores the reports and trims the old ones in one transaction, so a failure keeps none of the new
// reports and removes none of the old.
bool PostgresStorage::AddReports(std::span<const Report> reports, int64_t maxKept)
{
    auto db = pool_.Borrow();
    if (!db)
        return false;
    PgTransaction tx(*db);
    if (!tx.IsOpen())
        return false;
    for (const Report& report : reports) {
        if (!db->Run("INSERT INTO reports (time, text) VALUES ($1::bigint, $2::text)",
                   {report.time, report.text})
                 .IsOk())
            return false;
    }
    // Trims by id instead of counting rows: with a highest id of 1200 and maxKept 1000, ids up to
    // 200 go. Rolled-back inserts leave gaps in the ids, so fewer than maxKept rows may remain,
    // but not more.
    if (!db->Run("DELETE FROM reports WHERE id <= (SELECT max(id) FROM reports) - $1::bigint",
               {maxKept})
             .IsOk())
        return false;
    return tx.Commit();
}

std::optional<std::vector<Report>> PostgresStorage::NewestReports(int64_t limit)
{
    auto db = pool_.Borrow();
    if (!db)
        return std::nullopt;
    // Sorted by id, the order of insertion, since report times need not follow it.
    PgResult result
        = db->Run("SELECT time, text FROM reports ORDER BY id DESC LIMIT $1::bigint", {limit});
    if (!result.IsOk())
        return std::nullopt;
    std::vector<Report> reports;
    reports.reserve(static_cast<size_t>(result.Rows()));
    for (int row = 0; row < result.Rows(); ++row)
        reports.push_back({result.Int(row, 0), result.Text(row, 1)});
    return reports;
}

// Walks the accounts in bytewise login order, a page at a time, each page starting after the last
// login of the one before. The pages are separate reads, so changes made meanwhile may show. The
// result is false only on a database error; a visitor that stops the walk still gives true.
bool PostgresStorage::ForEachAccount(const std::function<bool(const AccountRecord&)>& visit)
{
    std::string after;
    while (true) {
        std::vector<AccountRecord> page;
        {
            auto db = pool_.Borrow();
            if (!db)
                return false;
            // The limit sits inside the subquery so that it counts accounts. Applied to the joined
            // rows, it could cut an account's levels off at the end of a page.
            PgResult result = db->Run(
                "SELECT a.login, a.verifier, a.app_id, a.created, l.level, l.iter, l.updated,"
                " l.data FROM (SELECT * FROM accounts WHERE login > $1::text ORDER BY login"
                " LIMIT $2::integer) a LEFT JOIN levels l ON l.login = a.login"
                " ORDER BY a.login, l.level",
                {after, kPageSize});
            if (!result.IsOk())
                return false;
            for (int row = 0; row < result.Rows(); ++row) {
                std::string login = result.Text(row, 0);
                // Rows of one account are adjacent thanks to ORDER BY, so a new login starts a new
                // record and further rows only add levels.
                if (page.empty() || page.back().login != login)
                    page.push_back(
                        {login, result.Text(row, 1), result.Text(row, 2), result.Int(row, 3), {}});
                if (!result.IsNull(row, 4))
                    page.back().levels.push_back({static_cast<int>(result.Int(row, 4)),
                        result.Int(row, 5), result.Int(row, 6), result.Bytes(row, 7)});
            }
        }
        if (page.empty())
            return true;
        // The connection is back in the pool by now, so a slow visitor does not occupy it and may
        // use this storage itself.
        for (const AccountRecord& account : page) {
            if (!visit(account))
                return true;
        }
        after = page.back().login;
    }
}

// Writes one account with its levels inside the caller's transaction. Answers 1 when any row
// changed and 0 when none did, so an account with three new packs counts once.
int PostgresStorage::UpsertOne(PgConnection& db, const AccountRecord& account)
{
    // The WHERE clause leaves an identical account untouched, and an untouched row is not counted
    // as changed. That is how a repeated copy comes to report 0.
    PgResult written
        = db.Run("INSERT INTO accounts (login, verifier, app_id, created)"
                 " VALUES ($1::text, $2::text, $3::text, $4::bigint)"
                 " ON CONFLICT (login) DO UPDATE SET verifier = excluded.verifier,"
                 " app_id = excluded.app_id, created = excluded.created"
                 " WHERE (accounts.verifier, accounts.app_id, accounts.created)"
                 " IS DISTINCT FROM (excluded.verifier, excluded.app_id, excluded.created)",
            {account.login, account.verifier, account.appId, account.created});
    if (!written.IsOk())
        return -1;
    int64_t changed = written.Changed();
    for (const LevelRecord& level : account.levels) {
        auto bytes
            = std::span(reinterpret_cast<const uint8_t*>(level.data.data()), level.data.size());
        // Only a higher stamp replaces a pack, as in SaveLevel. One with an equal stamp but
        // different data stays as it is.
        PgResult saved = db.Run(
            "INSERT INTO levels (login, level, iter, data, updated)"
            " VALUES ($1::text, $2::integer, $3::bigint, $4::bytea, $5::bigint)"
            " ON CONFLICT (login, level) DO UPDATE SET iter = excluded.iter,"
            " data = excluded.data, updated = excluded.updated WHERE levels.iter < excluded.iter",
            {account.login, level.levelKey, level.iter, PgValue::Binary(bytes), level.updated});
        if (!saved.IsOk())
            return -1;
        changed += saved.Changed();
    }
    return changed > 0 ? 1 : 0;
}

// Writes the batch completely or not at all: returning early lets the transaction's destructor
// roll back. outChanged stays 0 unless the commit succeeded.
bool PostgresStorage::UpsertAccounts(std::span<const AccountRecord> accounts, int64_t& outChanged)
{
    outChanged = 0;
    auto db = pool_.Borrow();
    if (!db)
        return false;
    PgTransaction tx(*db);
    if (!tx.IsOpen())
        return false;
    int64_t changed = 0;
    for (const AccountRecord& account : accounts) {
        int rc = UpsertOne(*db, account);
        if (rc < 0)
            return false;
        changed += rc;
    }
    if (!tx.Commit())
        return false;
    outChanged = changed;
    return true;
}

// Describes the newest failures of a key after sinceMs, at most `keep` of them: their count, the
// earliest time and the latest. With keep 5 and eight failures, the count is 5 and the earliest is
// the fifth newest.
std::optional<FailureWindow> PostgresStorage::Failures(
    std::string_view scope, std::string_view key, int64_t sinceMs, int keep)
{
    auto db = pool_.Borrow();
    if (!db)
        return std::nullopt;
    // Without failures the aggregate still returns one row, and coalesce turns its null times into
    // 0, so a count of 0 is a normal answer and not an error.
    PgResult result
        = db->Run("SELECT count(*), coalesce(min(at), 0), coalesce(max(at), 0) FROM (SELECT at FROM"
                  " limit_failures WHERE scope = $1::text AND key = $2::text AND at > $3::bigint"
                  " ORDER BY at DESC LIMIT $4::integer) f",
            {scope, key, sinceMs, keep});
    if (!result.IsOk() || result.Rows() != 1)
        return std::nullopt;
    return FailureWindow{static_cast<int>(result.Int(0, 0)), result.Int(0, 1), result.Int(0, 2)};
}

bool PostgresStorage::AddFailure(
    std::string_view scope, std::string_view key, int64_t atMs, int64_t sinceMs)
{
    // Static, so it is shared by all threads and storage objects of the process; atomic because
    // requests count at the same time.
    static std::atomic<int> recorded{0};
    auto db = pool_.Borrow();
    if (!db)
        return false;
    // The expiry is atMs plus the window length, atMs - sinceMs: at 10000 with sinceMs 4000 the
    // row expires at 16000, when a window of that length no longer reaches it.
    bool ok = db->Run("INSERT INTO limit_failures (scope, key, at, expires)"
                      " VALUES ($1::text, $2::text, $3::bigint, 2 * $3::bigint - $4::bigint)",
                    {scope, key, atMs, sinceMs})
                  .IsOk();
    // Keys that are never tried again would otherwise keep their rows for good.
    if (ok && ++recorded % kSweepEvery == 0)
        db->Run("DELETE FROM limit_failures WHERE expires <= $1::bigint", {atMs});
    // The sweep's own outcome is left out: the failure is recorded either way, and expired rows
    // wait for a later sweep.
    return ok;
}

// True means the statement ran, even if the key had no failures to remove.
bool PostgresStorage::ClearFailures(std::string_view scope, std::string_view key)
{
    auto db = pool_.Borrow();
    if (!db)
        return false;
    return db
        ->Run("DELETE FROM limit_failures WHERE scope = $1::text AND key = $2::text", {scope, key})
        .IsOk();
}

bool PostgresStorage::AddKnownAddress(
    std::string_view login, std::string_view address, int64_t atMs, int keep)
{
    auto db = pool_.Borrow();
    if (!db)
        return false;
    // greatest keeps `seen` from moving backwards when an instance whose clock is behind records
    // the same address.
    bool ok = db->Run("INSERT INTO known_addresses (login, address, seen)"
                      " VALUES ($1::text, $2::text, $3::bigint) ON CONFLICT (login, address)"
                      " DO UPDATE SET seen = greatest(known_addresses.seen, excluded.seen)",
                    {login, address, atMs})
                  .IsOk();
    // A learner's few devices and networks; the oldest goes past them.
    return ok
        && db->Run("DELETE FROM known_addresses WHERE login = $1::text AND address NOT IN"
                   " (SELECT address FROM known_addresses WHERE login = $1::text"
                   " ORDER BY seen DESC LIMIT $2::integer)",
                 {login, keep})
               .IsOk();
}

// Answers 1 when the address was seen after sinceMs, otherwise 0. Age is judged here alone: no
// sweep removes old addresses, so an outdated row may still be in the table and must not count.
int PostgresStorage::IsKnownAddress(
    std::string_view login, std::string_view address, int64_t sinceMs)
{
    auto db = pool_.Borrow();
    if (!db)
        return -1;
    PgResult result = db->Run("SELECT 1 FROM known_addresses WHERE login = $1::text"
                              " AND address = $2::text AND seen > $3::bigint",
        {login, address, sinceMs});
    if (!result.IsOk())
        return -1;
    return result.Rows() > 0 ? 1 : 0;
}

} // namespace mirvella::server
