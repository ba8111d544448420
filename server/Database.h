#pragma once
// The server's one SQLite file, shared by the account store and the event reports. WAL with full
// sync, so a commit that has returned is on disk; one connection behind a mutex, with statements
// prepared once and reused.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mirvella::server {

class Database;

// One use of a cached prepared statement. The caller holds the database's lock for its lifetime;
// the destructor resets the statement for the next use.
class Query {
public:
    Query(Database& db, const char* sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool IsValid() const { return stmt_ != nullptr; }
    Query& Bind(int index, int64_t value);
    Query& Bind(int index, std::string_view text);
    Query& BindBlob(int index, std::span<const uint8_t> bytes);
    // SQLITE_ROW, SQLITE_DONE, or an error code (logged once).
    int Step();
    int64_t Int(int column) const;
    std::string Text(int column) const;
    std::string Blob(int column) const;

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool hasBindError_ = false;
};

class Database {
public:
    // Opens or creates the file. nullptr with outError set when it cannot be opened or set up.
    static std::unique_ptr<Database> Open(const std::filesystem::path& file, std::string& outError);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Every statement runs under this lock.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
    // Runs SQL without results. false on error, logged.
    bool Exec(const char* sql);
    // Folds the write-ahead log back into the main file and truncates it, so deleted rows do not
    // linger in the log. false on error, logged.
    bool Checkpoint();
    // Rows changed by the last statement.
    int Changes() const { return sqlite3_changes(db_); }

private:
    friend class Query;
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3_stmt* Prepare(const char* sql);
    void LogError(std::string_view what) const;

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// One transaction; rolled back unless Commit succeeds. The caller holds the lock.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    bool IsOpen() const { return isOpen_; }
    // false when the commit failed (the transaction is then rolled back).
    bool Commit();

private:
    Database& db_;
    bool isOpen_ = false;
};

} // namespace mirvella::server
