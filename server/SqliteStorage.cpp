/*
 * Keeps accounts, levels and reports in one SQLite file. Open creates the object, opens the
 * database and runs Migrate, so a caller only receives a store whose tables are up to date. Each
 * method takes a connection, the writer for changes and a reader for queries, and holds its lock
 * while its statements run. Changes of several statements go through a Transaction, and an early
 * return leaves it uncommitted. In the int results -1 means a database error, which is told from
 * "no such row" by whether the step ended in SQLITE_DONE.
 */
#include "server/SqliteStorage.h"

#include "server/ServerLog.h"

namespace mirvella::server {

namespace {

// The schema, one step per version; a file is brought up to the last step at start. Step 1 is
// the layout of files made before versions were counted, so those open as they are.
const std::vector<std::vector<const char*>>& Migrations()
{
    // The step at index i brings a file to version i + 1. Migrate skips steps a file has already
    // passed, so an edit to an old step never reaches such a file; a schema change needs a new
    // step at the end.
    static const std::vector<std::vector<const char*>> steps = {
        {
            "CREATE TABLE IF NOT EXISTS accounts ("
            " login TEXT PRIMARY KEY NOT NULL,"
            " verifier TEXT NOT NULL,"
            " app_id TEXT NOT NULL,"
            " created INTEGER NOT NULL)",
            "CREATE TABLE IF NOT EXISTS levels ("
            " login TEXT NOT NULL REFERENCES accounts(login) ON DELETE CASCADE,"
            " level INTEGER NOT NULL,"
            " iter INTEGER NOT NULL,"
            " data BLOB NOT NULL,"
            " updated INTEGER NOT NULL,"
            " PRIMARY KEY (login, level)) WITHOUT ROWID",
            "CREATE TABLE IF NOT EXISTS reports ("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " time INTEGER NOT NULL,"
            " text TEXT NOT NULL)",
        },
    };
    return steps;
}

constexpr int kPageSize = 500; // accounts per page when copying

} // namespace

std::unique_ptr<SqliteStorage> SqliteStorage::Open(
    const std::filesystem::path& file, std::string& outError)
{
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<SqliteStorage> storage(new SqliteStorage());
    storage->file_ = file;
    storage->db_ = Database::Open(file, outError);
    if (!storage->db_ || !storage->Migrate(outError))
        return nullptr;
    return storage;
}

bool SqliteStorage::Migrate(std::string& outError)
{
    Connection& db = db_->Writer();
    auto lock = db.Lock();
    if (!db.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) {
        outError = "cannot create the tables of " + file_.string();
        return false;
    }
    int64_t version = 0;
    {
        // The table gains one row per finished step, so the highest is the current version. A new
        // file has no rows, and coalesce turns the null maximum into 0, which makes every step
        // run.
        Query q(db, "SELECT coalesce(max(version), 0) FROM schema_version");
        if (q.Step() != SQLITE_ROW) {
            outError = "cannot read the schema version of " + file_.string();
            return false;
        }
        version = q.Int(0);
    }
    const auto& steps = Migrations();
    // A file written under a later schema is refused before anything but the version table has
    // been touched.
    if (version > static_cast<int64_t>(steps.size())) {
        outError = file_.string() + " has schema version " + std::to_string(version)
            + ", newer than this server's " + std::to_string(steps.size());
        return false;
    }
    // Each step commits together with its version row, so a failure in a later step keeps the
    // earlier ones and the next start resumes there. A file at version 0 runs steps[0] and records
    // 1; a file at version 1 finds nothing to do while there is one step.
    for (auto step = static_cast<size_t>(version); step < steps.size(); ++step) {
        Transaction tx(db);
        bool ok = tx.IsOpen();
        for (const char* sql : steps[step])
            ok = ok && db.Exec(sql);
        Query mark(db, "INSERT INTO schema_version (version) VALUES (?1)");
        // Once a statement has failed, ok stays false and the short circuit keeps the version row
        // from being written.
        ok = ok && mark.Bind(1, static_cast<int64_t>(step + 1)).Step() == SQLITE_DONE;
        if (!ok || !tx.Commit()) {
            outError = "cannot create the tables of " + file_.string();
            return false;
        }
    }
    return true;
}

int SqliteStorage::SchemaVersion()
{
    Connection& db = db_->Reader();
    auto lock = db.Lock();
    Query q(db, "SELECT coalesce(max(version), 0) FROM schema_version");
    return q.Step() == SQLITE_ROW ? static_cast<int>(q.Int(0)) : -1;
}

int64_t SqliteStorage::CountAccounts()
{
    Connection& db = db_->Reader();
    auto lock = db.Lock();
    Query q(db, "SELECT count(*) FROM accounts");
    return q.Step() == SQLITE_ROW ? q.Int(0) : -1;
}

int64_t SqliteStorage::CountLevels()
{
    Connection& db = db_->Reader();
    auto lock = db.Lock();
    Query q(db, "SELECT count(*) FROM levels");
    return q.Step() == SQLITE_ROW ? q.Int(0) : -1;
}

int SqliteStorage::FindVerifier(std::string_view login, std::string& outVerifier)
{
    Connection& db = db_->Reader();
    auto lock = db.Lock();
    Query q(db, "SELECT verifier FROM accounts WHERE login = ?1");
    int rc = q.Bind(1, login).Step();
    if (rc == SQLITE_ROW) {
        outVerifier = q.Text(0);
        return 1;
    }
    // Finishing without a row means the login is unknown; any other code is an error and must not
    // pass for a missing account.
    return rc == SQLITE_DONE ? 0 : -1;
}

int SqliteStorage::AddAccount(
    std::string_view login, std::string_view verifier, std::string_view appId, int64_t now)
{
    Connection& db = db_->Writer();
    auto lock = db.Lock();
    // The primary key decides whether the login is free, in the same statement that inserts it, so
    // no separate check can go stale in between.
    Query q(db,
        "INSERT INTO accounts (login, verifier, app_id, created) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT (login) DO NOTHING");
    if (q.Bind(1, login).Bind(2, verifier).Bind(3, appId).Bind(4, now).Step() != SQLITE_DONE)
        return -1;
    // A taken login is not an error for SQLite: the statement finishes with no row changed. The
    // count belongs to the last write on the connection, so it is read while the lock is still
    // held.
    return db_->Changes() == 0 ? 1 : 0;
}

int SqliteStorage::Levels(std::string_view login, std::vector<StoredLevel>& outLevels)
{
    outLevels.clear();
    Connection& db = db_->Reader();
    auto lock = db.Lock();
    // One read answers both whether the account exists and what it holds.
    Query q(db,
        "SELECT l.level, l.iter, length(l.data), l.updated FROM accounts a"
        " LEFT JOIN levels l ON l.login = a.login WHERE a.login = ?1 ORDER BY l.level");
    q.Bind(1, login);
    bool exists = false;
    int rc;
    // On an error midway the list may already hold some levels, so callers must look at the result
    // before using it.
    while ((rc = q.Step()) == SQLITE_ROW) {
        exists = true;
        // An account without levels still gives one row, with nulls from the left join. It sets
        // exists but adds no level, so the result is 1 with an empty list.
        if (!q.IsNull(0))
            outLevels.push_back({static_cast<int>(q.Int(0)), q.Int(1), q.Int(2), q.Int(3)});
    }
    if (rc != SQLITE_DONE)
        return -1;
    return exists ? 1 : 0;
}

int SqliteStorage::LoadLevel(std::string_view login, int levelKey, std::string& outArchive)
{
    Connection& db = db_->Reader();
    auto lock = db.Lock();
    Query q(db, "SELECT data FROM levels WHERE login = ?1 AND level = ?2");
    int rc = q.Bind(1, login).Bind(2, levelKey).Step();
    if (rc == SQLITE_ROW) {
        outArchive = q.Blob(0);
        return 1;
    }
    return rc == SQLITE_DONE ? 0 : -1;
}

int SqliteStorage::SaveLevel(std::string_view login, int levelKey, int64_t iter,
    std::span<const uint8_t> archive, int64_t now)
{
    Connection& db = db_->Writer();
    auto lock = db.Lock();
    // The two checks and the write share one transaction and one lock, so the account cannot
    // vanish and the stamp cannot rise between the check and the write through this connection.
    Transaction tx(db);
    if (!tx.IsOpen())
        return -1;
    {
        Query account(db, "SELECT 1 FROM accounts WHERE login = ?1");
        int rc = account.Bind(1, login).Step();
        if (rc == SQLITE_DONE)
            return 1;
        if (rc != SQLITE_ROW)
            return -1;
    }
    {
        // A pack that is not newer than the stored one would overwrite a device's later progress.
        Query stored(db, "SELECT iter FROM levels WHERE login = ?1 AND level = ?2");
        int rc = stored.Bind(1, login).Bind(2, levelKey).Step();
        // An equal stamp is refused too: with 7 stored, a save stamped 7 returns 1 and a save
        // stamped 8 goes on. No row at all means a first save, which also goes on.
        if (rc == SQLITE_ROW && stored.Int(0) >= iter)
            return 1;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return -1;
    }
    {
        // The update needs no stamp condition of its own because the check above has just ruled
        // out an equal or higher one.
        Query write(db,
            "INSERT INTO levels (login, level, iter, data, updated)"
            " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (login, level) DO UPDATE SET"
            " iter = excluded.iter, data = excluded.data, updated = excluded.updated");
        if (write.Bind(1, login)
                .Bind(2, levelKey)
                .Bind(3, iter)
                .BindBlob(4, archive)
                .Bind(5, now)
                .Step()
            != SQLITE_DONE)
            return -1;
    }
    return tx.Commit() ? 0 : -1;
}

std::optional<AccountSummary> SqliteStorage::Summary(std::string_view login)
{
    AccountSummary summary;
    {
        // This block ends the lock before Levels picks a reader and locks it itself. The two reads
        // are separate, so an account deleted in between makes Levels return 0 and the summary
        // std::nullopt.
        Connection& db = db_->Reader();
        auto lock = db.Lock();
        Query q(db, "SELECT app_id, created FROM accounts WHERE login = ?1");
        if (q.Bind(1, login).Step() != SQLITE_ROW)
            return std::nullopt;
        summary.appId = q.Text(0);
        summary.created = q.Int(1);
    }
    if (Levels(login, summary.levels) != 1)
        return std::nullopt;
    return summary;
}

int SqliteStorage::DeleteAccount(std::string_view login)
{
    Connection& db = db_->Writer();
    auto lock = db.Lock();
    int changed = 0;
    {
        // The transaction has its own block so that it is over before the checkpoint, which SQLite
        // does not run on a connection with a write transaction open.
        Transaction tx(db);
        if (!tx.IsOpen())
            return -1;
        // Levels go first because their rows refer to the account.
        Query levels(db, "DELETE FROM levels WHERE login = ?1");
        if (levels.Bind(1, login).Step() != SQLITE_DONE)
            return -1;
        Query account(db, "DELETE FROM accounts WHERE login = ?1");
        if (account.Bind(1, login).Step() != SQLITE_DONE)
            return -1;
        // Taken straight after the account's own delete, so the levels removed before it do not
        // count. It is 0 when there was no such login, and that gives the result 0.
        changed = db_->Changes();
        if (!tx.Commit())
            return -1;
    }
    // Deleted rows would otherwise stay readable in the write-ahead log until the next checkpoint.
    db_->Checkpoint();
    return changed > 0 ? 1 : 0;
}

bool SqliteStorage::AddReports(std::span<const Report> reports, int64_t maxKept)
{
    Connection& db = db_->Writer();
    auto lock = db.Lock();
    Transaction tx(db);
    if (!tx.IsOpen())
        return false;
    for (const Report& report : reports) {
        Query insert(db, "INSERT INTO reports (time, text) VALUES (?1, ?2)");
        if (insert.Bind(1, report.time).Bind(2, report.text).Step() != SQLITE_DONE)
            return false;
    }
    // Trimming goes by id, not by the report's time. With a highest id of 1200 and maxKept 1000,
    // ids up to 200 go and 201 to 1200 stay; gaps in the ids leave fewer. In an empty table the
    // maximum is null, the comparison matches nothing and no row is deleted.
    Query trim(db, "DELETE FROM reports WHERE id <= (SELECT max(id) FROM reports) - ?1");
    if (trim.Bind(1, maxKept).Step() != SQLITE_DONE)
        return false;
    return tx.Commit();
}

std::optional<std::vector<Report>> SqliteStorage::NewestReports(int64_t limit)
{
    Connection& db = db_->Reader();
    auto lock = db.Lock();
    // Newest means last inserted: the order is by id, whatever times the reports carry.
    Query q(db, "SELECT time, text FROM reports ORDER BY id DESC LIMIT ?1");
    q.Bind(1, limit);
    std::vector<Report> reports;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW)
        reports.push_back({q.Int(0), q.Text(1)});
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return reports;
}

bool SqliteStorage::ReadPage(const std::string& after, std::vector<AccountRecord>& outPage)
{
    outPage.clear();
    Connection& db = db_->Reader();
    auto lock = db.Lock();
    // The limit sits in the inner select so that it counts accounts; on the joined rows it could
    // cut an account off between two of its levels. The outer order keeps the rows of one account
    // together, which the grouping below relies on.
    Query q(db,
        "SELECT a.login, a.verifier, a.app_id, a.created, l.level, l.iter, l.updated, l.data"
        " FROM (SELECT * FROM accounts WHERE login > ?1 ORDER BY login LIMIT ?2) a"
        " LEFT JOIN levels l ON l.login = a.login ORDER BY a.login, l.level");
    q.Bind(1, after).Bind(2, kPageSize);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        std::string login = q.Text(0);
        // A login that differs from the last one starts a new record; further rows of the same
        // login only add levels.
        if (outPage.empty() || outPage.back().login != login)
            outPage.push_back({login, q.Text(1), q.Text(2), q.Int(3), {}});
        // The values follow the field order of LevelRecord, where updated comes before data.
        if (!q.IsNull(4))
            outPage.back().levels.push_back(
                {static_cast<int>(q.Int(4)), q.Int(5), q.Int(6), q.Blob(7)});
    }
    return rc == SQLITE_DONE;
}

bool SqliteStorage::ForEachAccount(const std::function<bool(const AccountRecord&)>& visit)
{
    std::string after;
    std::vector<AccountRecord> page;
    while (true) {
        // Each page is a read of its own and visit runs with no lock held, so accounts changed
        // during the walk may appear in either state. Going on after the last login, not by an
        // offset, keeps deletions from shifting the pages. With 1200 accounts the pages hold 500,
        // 500 and 200, and a fourth, empty one ends the walk.
        if (!ReadPage(after, page))
            return false;
        if (page.empty())
            return true;
        for (const AccountRecord& account : page) {
            // Stopping early is the visitor's choice and counts as success; false is kept for
            // database errors.
            if (!visit(account))
                return true;
        }
        after = page.back().login;
    }
}

// Takes no lock and opens no transaction: the caller must hold both on the writer, as
// UpsertAccounts does. Levels that the store has but the record lacks are left alone.
int SqliteStorage::UpsertOne(const AccountRecord& account)
{
    Connection& db = db_->Writer();
    // The WHERE skips the update when all fields match, so an identical account changes no row and
    // copying the same data twice reports nothing changed.
    Query write(db,
        "INSERT INTO accounts (login, verifier, app_id, created) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT (login) DO UPDATE SET verifier = excluded.verifier,"
        " app_id = excluded.app_id, created = excluded.created"
        " WHERE (verifier, app_id, created)"
        " IS NOT (excluded.verifier, excluded.app_id, excluded.created)");
    if (write.Bind(1, account.login)
            .Bind(2, account.verifier)
            .Bind(3, account.appId)
            .Bind(4, account.created)
            .Step()
        != SQLITE_DONE)
        return -1;
    int changed = db_->Changes();
    for (const LevelRecord& level : account.levels) {
        // An existing level is replaced only by a higher stamp; an equal or lower one leaves the
        // row and adds 0 to the count.
        Query save(db,
            "INSERT INTO levels (login, level, iter, data, updated) VALUES (?1, ?2, ?3, ?4, ?5)"
            " ON CONFLICT (login, level) DO UPDATE SET iter = excluded.iter,"
            " data = excluded.data, updated = excluded.updated WHERE iter < excluded.iter");
        auto bytes
            = std::span(reinterpret_cast<const uint8_t*>(level.data.data()), level.data.size());
        if (save.Bind(1, account.login)
                .Bind(2, level.levelKey)
                .Bind(3, level.iter)
                .BindBlob(4, bytes)
                .Bind(5, level.updated)
                .Step()
            != SQLITE_DONE)
            return -1;
        changed += db_->Changes();
    }
    // The row count shrinks to a flag, so an account with three new levels still counts once in
    // the caller's total.
    return changed > 0 ? 1 : 0;
}

bool SqliteStorage::UpsertAccounts(std::span<const AccountRecord> accounts, int64_t& outChanged)
{
    outChanged = 0;
    Connection& db = db_->Writer();
    auto lock = db.Lock();
    Transaction tx(db);
    if (!tx.IsOpen())
        return false;
    // Counted apart from outChanged, which stays 0 until the commit has succeeded, so a failed
    // call never reports accounts that were not written.
    int64_t changed = 0;
    for (const AccountRecord& account : accounts) {
        int rc = UpsertOne(account);
        if (rc < 0)
            return false;
        changed += rc;
    }
    if (!tx.Commit())
        return false;
    outChanged = changed;
    return true;
}

} // namespace mirvella::server
