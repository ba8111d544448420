#include "server/Database.h"

#include <string>

#include "server/ServerLog.h"

namespace mirvella::server {

std::unique_ptr<Database> Database::Open(const std::filesystem::path& file, std::string& outError)
{
    sqlite3* handle = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        outError = "cannot open " + file.string() + ": " +
                   (handle ? sqlite3_errmsg(handle) : "out of memory");
        sqlite3_close(handle);
        return nullptr;
    }
    std::unique_ptr<Database> db(new Database(handle));
    sqlite3_busy_timeout(handle, 5000);
    // Full sync in WAL mode makes every commit durable before it returns; secure_delete overwrites
    // what a learner deletes instead of leaving it in free pages.
    const char* setup[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                           "PRAGMA secure_delete=ON", "PRAGMA foreign_keys=ON"};
    for (const char* sql : setup) {
        if (!db->Exec(sql)) {
            outError = "cannot set up " + file.string() + ": " + sqlite3_errmsg(handle);
            return nullptr;
        }
    }
    return db;
}

Database::~Database()
{
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

bool Database::Exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        ServerLog(std::string("database: ") + (message ? message : "error") + " in " + sql);
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Database::Checkpoint()
{
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
        SQLITE_OK) {
        LogError("checkpoint");
        return false;
    }
    return true;
}

sqlite3_stmt* Database::Prepare(const char* sql)
{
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

void Database::LogError(std::string_view what) const
{
    ServerLog("database: " + std::string(sqlite3_errmsg(db_)) + " in " + std::string(what));
}

Query::Query(Database& db, const char* sql) : db_(db), stmt_(db.Prepare(sql)) {}

Query::~Query()
{
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

Query& Query::Bind(int index, int64_t value)
{
    if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        hasBindError_ = true;
    return *this;
}

Query& Query::Bind(int index, std::string_view text)
{
    if (stmt_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT) != SQLITE_OK)
        hasBindError_ = true;
    return *this;
}

Query& Query::BindBlob(int index, std::span<const uint8_t> bytes)
{
    if (stmt_ && sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                                   SQLITE_TRANSIENT) != SQLITE_OK)
        hasBindError_ = true;
    return *this;
}

int Query::Step()
{
    if (!stmt_ || hasBindError_)
        return SQLITE_ERROR;
    int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        db_.LogError(sqlite3_sql(stmt_));
    return rc;
}

int64_t Query::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Query::Text(int column) const
{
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

Transaction::Transaction(Database& db) : db_(db) { isOpen_ = db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction()
{
    if (isOpen_)
        db_.Exec("ROLLBACK");
}

bool Transaction::Commit()
{
    if (!isOpen_)
        return false;
    if (!db_.Exec("COMMIT")) {
        db_.Exec("ROLLBACK");
        isOpen_ = false;
        return false;
    }
    isOpen_ = false;
    return true;
}

} // namespace mirvella::server
