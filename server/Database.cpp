/*
 * Wraps SQLite in connections with cached statements, short-lived queries and transactions that
 * roll back by default. Database::Open sets up the writer first and then the read-only
 * connections. A caller locks a connection, makes a Query on it, binds values, steps, and reads
 * columns while the row is current. SQLite's own connection mutex is switched off, so the lock
 * from Connection::Lock is what keeps threads apart.
 */
#include "server/Database.h"

#include <sys/stat.h>

#include <functional>
#include <string>
#include <thread>

#include "server/ServerLog.h"

namespace mirvella::server {

namespace {

sqlite3* OpenHandle(const std::filesystem::path& file, int flags, std::string& outError)
{
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(file.c_str(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        outError = "cannot open " + file.string() + ": "
            + (handle ? sqlite3_errmsg(handle) : "out of memory");
        // SQLite can hand back a handle even when opening fails, so it is closed here, after its
        // message was read. Closing nullptr does nothing.
        sqlite3_close(handle);
        return nullptr;
    }
    // Waits up to five seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(handle, 5000);
    return handle;
}

} // namespace

Connection::~Connection()
{
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

bool Connection::Exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        ServerLog(std::string("database: ") + (message ? message : "error") + " in " + sql);
        sqlite3_free(message);
        return false;
    }
    return true;
}

sqlite3_stmt* Connection::Prepare(const char* sql)
{
    // The lookup compares pointers, not text, so `sql` must be a literal or otherwise stay
    // unchanged at its address. A reused buffer would get the statement of its earlier content.
    // Failures are not cached, so the next call tries again.
    auto found = statements_.find(sql);
    if (found != statements_.end())
        return found->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        LogError(sql);
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

void Connection::LogError(std::string_view what) const
{
    ServerLog("database: " + std::string(sqlite3_errmsg(db_)) + " in " + std::string(what));
}

std::unique_ptr<Database> Database::Open(const std::filesystem::path& file, std::string& outError)
{
    std::unique_ptr<Database> db(new Database());
    sqlite3* writer = OpenHandle(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, outError);
    if (!writer)
        return nullptr;
    db->writer_ = std::make_unique<Connection>(writer);
    // The log and index files SQLite makes next take this file's mode.
    ::chmod(file.c_str(), 0600);
    // Full sync in WAL mode makes every commit durable before it returns; secure_delete overwrites
    // what a learner deletes instead of leaving it in free pages.
    const char* setup[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
        "PRAGMA secure_delete=ON", "PRAGMA foreign_keys=ON"};
    for (const char* sql : setup) {
        if (!db->writer_->Exec(sql)) {
            outError = "cannot set up " + file.string() + ": " + sqlite3_errmsg(writer);
            return nullptr;
        }
    }
    // Readers come after the writer because a read-only open cannot create the file. If one fails,
    // destroying `db` closes the connections opened so far.
    for (size_t i = 0; i < kReaders; ++i) {
        sqlite3* reader = OpenHandle(file, SQLITE_OPEN_READONLY, outError);
        if (!reader)
            return nullptr;
        db->readers_.push_back(std::make_unique<Connection>(reader));
    }
    return db;
}

Connection& Database::Reader()
{
    // A thread gets the same slot each time, but two threads can hash to one slot, so the
    // connection still needs its lock.
    size_t slot = std::hash<std::thread::id>{}(std::this_thread::get_id()) % readers_.size();
    return *readers_[slot];
}

bool Database::Checkpoint()
{
    // TRUNCATE has to wait for readers still using the log, within the busy timeout, and fails if
    // they do not finish.
    if (sqlite3_wal_checkpoint_v2(
            writer_->Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr)
        != SQLITE_OK) {
        writer_->LogError("checkpoint");
        return false;
    }
    return true;
}

// The statement is shared through the cache, so two live queries with the same literal on one
// connection would disturb each other.
Query::Query(Connection& connection, const char* sql)
    : connection_(connection)
    , stmt_(connection.Prepare(sql))
{
}

Query::~Query()
{
    if (stmt_) {
        // Reset ends the statement's read, which would otherwise hold an old snapshot open and
        // block a full checkpoint. It keeps bound values, so those are cleared separately.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

// A failed bind is remembered and makes Step return an error, so calls can be chained without
// checking each one. Parameter indexes start at 1, column indexes at 0.
Query& Query::Bind(int index, int64_t value)
{
    if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        hasBindError_ = true;
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer need not outlive the call.
// A view whose data pointer is null binds NULL, not empty text.
Query& Query::Bind(int index, std::string_view text)
{
    if (stmt_
        && sqlite3_bind_text(
               stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT)
            != SQLITE_OK)
        hasBindError_ = true;
    return *this;
}

Query& Query::BindBlob(int index, std::span<const uint8_t> bytes)
{
    if (stmt_
        && sqlite3_bind_blob(
               stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT)
            != SQLITE_OK)
        hasBindError_ = true;
    return *this;
}

int Query::Step()
{
    if (!stmt_ || hasBindError_)
        return SQLITE_ERROR;
    int rc = sqlite3_step(stmt_);
    // sqlite3_sql gives the text with its ?1 placeholders, so bound values such as logins do not
    // come from it into the log.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        connection_.LogError(sqlite3_sql(stmt_));
    return rc;
}

bool Query::IsNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t Query::Int(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

std::string Query::Text(int column) const
{
    // The text is fetched before its length because fetching may convert the value and change the
    // byte count. The result is copied, since SQLite's pointer dies with the next step or reset.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
               static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
}

std::string Query::Blob(int column) const
{
    const void* blob = sqlite3_column_blob(stmt_, column);
    return blob ? std::string(static_cast<const char*>(blob),
               static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
}

Transaction::Transaction(Connection& writer)
    : writer_(writer)
{
    // IMMEDIATE takes the write lock now. A plain BEGIN would take it at the first write, which
    // can fail after the reads have already been done.
    isOpen_ = writer_.Exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (isOpen_)
        writer_.Exec("ROLLBACK");
}

bool Transaction::Commit()
{
    if (!isOpen_)
        return false;
    if (!writer_.Exec("COMMIT")) {
        // A failed COMMIT can leave the transaction open, and the next BEGIN on the shared writer
        // would then fail. Clearing isOpen_ keeps the destructor from rolling back a second time.
        writer_.Exec("ROLLBACK");
        isOpen_ = false;
        return false;
    }
    isOpen_ = false;
    return true;
}

} // namespace mirvella::server
