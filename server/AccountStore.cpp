/*
 * Keeps accounts and their level packs in two SQLite tables, reading through a per-thread
 * read-only connection and writing through the single writer. Each method locks its connection
 * before making a Query, so the Query is destroyed, and its cached statement reset, while the lock
 * is still held. SaveLevel and DeleteAccount wrap several statements in one Transaction, which
 * rolls back on an early return. Init has to succeed before the other methods can find their
 * tables.
 */
#include "server/AccountStore.h"

namespace mirvella::server {

// IF NOT EXISTS lets this run on every start. The cascade on levels works only on a connection
// with foreign_keys switched on, as Database::Open does for the writer.
bool AccountStore::Init()
{
    Connection& db = db_.Writer();
    auto lock = db.Lock();
    return db.Exec("CREATE TABLE IF NOT EXISTS accounts ("
                   " login TEXT PRIMARY KEY NOT NULL,"
                   " verifier TEXT NOT NULL,"
                   " app_id TEXT NOT NULL,"
                   " created INTEGER NOT NULL)")
        && db.Exec("CREATE TABLE IF NOT EXISTS levels ("
                   " login TEXT NOT NULL REFERENCES accounts(login) ON DELETE CASCADE,"
                   " level INTEGER NOT NULL,"
                   " iter INTEGER NOT NULL,"
                   " data BLOB NOT NULL,"
                   " updated INTEGER NOT NULL,"
                   " PRIMARY KEY (login, level)) WITHOUT ROWID");
}

int64_t AccountStore::CountAccounts()
{
    Connection& db = db_.Reader();
    auto lock = db.Lock();
    Query q(db, "SELECT count(*) FROM accounts");
    return q.Step() == SQLITE_ROW ? q.Int(0) : -1;
}

// The login is the primary key, so one Step settles the answer. outVerifier is left untouched
// unless the result is 1.
int AccountStore::FindVerifier(std::string_view login, std::string& outVerifier)
{
    Connection& db = db_.Reader();
    auto lock = db.Lock();
    Query q(db, "SELECT verifier FROM accounts WHERE login = ?1");
    int rc = q.Bind(1, login).Step();
    if (rc == SQLITE_ROW) {
        outVerifier = q.Text(0);
        return 1;
    }
    return rc == SQLITE_DONE ? 0 : -1;
}

int AccountStore::AddAccount(
    std::string_view login, std::string_view verifier, std::string_view appId, int64_t now)
{
    Connection& db = db_.Writer();
    auto lock = db.Lock();
    Query q(db,
        "INSERT INTO accounts (login, verifier, app_id, created) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT (login) DO NOTHING");
    if (q.Bind(1, login).Bind(2, verifier).Bind(3, appId).Bind(4, now).Step() != SQLITE_DONE)
        return -1;
    // A taken login is not an SQL error: DO NOTHING ends in SQLITE_DONE with zero rows changed.
    // The count belongs to the writer's last statement, so it must be read before the lock is
    // released.
    return db_.Changes() == 0 ? 1 : 0;
}

int AccountStore::Levels(std::string_view login, std::vector<StoredLevel>& outLevels)
{
    outLevels.clear();
    Connection& db = db_.Reader();
    auto lock = db.Lock();
    // One read answers both whether the account exists and what it holds.
    Query q(db,
        "SELECT l.level, l.iter, length(l.data), l.updated FROM accounts a"
        " LEFT JOIN levels l ON l.login = a.login WHERE a.login = ?1 ORDER BY l.level");
    q.Bind(1, login);
    bool exists = false;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        exists = true;
        // An account without levels still yields one row from the LEFT JOIN, with NULL in the
        // level columns. That row sets exists but adds nothing, so the result is 1 with an empty
        // list.
        if (!q.IsNull(0))
            outLevels.push_back({static_cast<int>(q.Int(0)), q.Int(1), q.Int(2), q.Int(3)});
    }
    // Rows read before the error stay in outLevels, so use the list only when the result is 1.
    if (rc != SQLITE_DONE)
        return -1;
    return exists ? 1 : 0;
}

int AccountStore::LoadLevel(std::string_view login, int levelKey, std::string& outArchive)
{
    Connection& db = db_.Reader();
    auto lock = db.Lock();
    Query q(db, "SELECT data FROM levels WHERE login = ?1 AND level = ?2");
    int rc = q.Bind(1, login).Bind(2, levelKey).Step();
    if (rc == SQLITE_ROW) {
        outArchive = q.Blob(0);
        return 1;
    }
    return rc == SQLITE_DONE ? 0 : -1;
}

int AccountStore::SaveLevel(std::string_view login, int levelKey, int64_t iter,
    std::span<const uint8_t> archive, int64_t now)
{
    Connection& db = db_.Writer();
    auto lock = db.Lock();
    // The transaction takes the write lock before the first read, so no other writer can change
    // the account or the stored stamp between the checks and the write. Each return before Commit
    // rolls back.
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
        // With iter 120 stored, an offer of 120 or 90 is refused and 121 goes on to the write.
        // SQLITE_DONE means no pack is stored yet, so any iter is accepted.
        int rc = stored.Bind(1, login).Bind(2, levelKey).Step();
        if (rc == SQLITE_ROW && stored.Int(0) >= iter)
            return 1;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return -1;
    }
    {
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

std::optional<AccountSummary> AccountStore::Summary(std::string_view login)
{
    // The inner block releases the reader's lock before Levels runs. Levels picks the same
    // connection on this thread, and its mutex is not recursive, so holding the lock across the
    // call would deadlock.
    AccountSummary summary;
    {
        Connection& db = db_.Reader();
        auto lock = db.Lock();
        Query q(db, "SELECT app_id, created FROM accounts WHERE login = ?1");
        if (q.Bind(1, login).Step() != SQLITE_ROW)
            return std::nullopt;
        summary.appId = q.Text(0);
        summary.created = q.Int(1);
    }
    // This is a second, separate read: an account deleted since the first one gives 0 here and so
    // no summary.
    if (Levels(login, summary.levels) != 1)
        return std::nullopt;
    return summary;
}

int AccountStore::DeleteAccount(std::string_view login)
{
    Connection& db = db_.Writer();
    auto lock = db.Lock();
    int changed = 0;
    {
        // The block ends the transaction and resets both statements before the checkpoint, which
        // SQLite refuses while its own connection has a transaction open.
        Transaction tx(db);
        if (!tx.IsOpen())
            return -1;
        Query levels(db, "DELETE FROM levels WHERE login = ?1");
        if (levels.Bind(1, login).Step() != SQLITE_DONE)
            return -1;
        Query account(db, "DELETE FROM accounts WHERE login = ?1");
        if (account.Bind(1, login).Step() != SQLITE_DONE)
            return -1;
        // Read straight after the accounts delete, so it counts the account row and not the levels
        // removed before it.
        changed = db_.Changes();
        if (!tx.Commit())
            return -1;
    }
    // Deleted rows would otherwise stay readable in the write-ahead log until the next checkpoint.
    db_.Checkpoint();
    return changed > 0 ? 1 : 0;
}

} // namespace mirvella::server
