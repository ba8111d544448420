#pragma once
// The server's one SQLite file, shared by the account store and the event reports. WAL with full
// sync, so a commit that has returned is on disk. Writes go through one connection behind a
// mutex; reads spread over a few read-only connections so that request threads do not queue
// behind each other. Statements are prepared once per connection and reused.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mirvella::server {

// One SQLite connection with its cache of prepared statements. Used under its mutex only.
class Connection {
public:
    explicit Connection(sqlite3* db)
        : db_(db)
    {
    }
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
    // Runs SQL without results. false on error, logged.
    bool Exec(const char* sql);
    // The cached statement for `sql`; nullptr when it does not prepare (logged).
    sqlite3_stmt* Prepare(const char* sql);
    void LogError(std::string_view what) const;
    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_; // keyed by the literal's address
};

// One use of a cached prepared statement. The caller holds the connection's lock for its
// lifetime; the destructor resets the statement for the next use.
class Query {
public:
    Query(Connection& connection, const char* sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(int index, int64_t value);
    Query& Bind(int index, std::string_view text);
    Query& BindBlob(int index, std::span<const uint8_t> bytes);
    // SQLITE_ROW, SQLITE_DONE, or an error code (logged once).
    int Step();
    bool IsNull(int column) const;
    int64_t Int(int column) const;
    std::string Text(int column) const;
    std::string Blob(int column) const;

private:
    Connection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
    bool hasBindError_ = false;
};

class Database {
public:
    static constexpr size_t kReaders = 8;

    // Opens or creates the file. nullptr with outError set when it cannot be opened or set up.
    static std::unique_ptr<Database> Open(const std::filesystem::path& file, std::string& outError);

    // The connection every write (and every read inside a write) goes through.
    Connection& Writer() { return *writer_; }
    // A read-only connection for this thread; lock it around its queries.
    Connection& Reader();
    // Rows changed by the writer's last statement.
    int Changes() const { return sqlite3_changes(writer_->Handle()); }
    // Folds the write-ahead log back into the main file and truncates it, so deleted rows do not
    // linger in the log. The caller holds the writer's lock. false on error, logged.
    bool Checkpoint();

private:
    Database() = default;

    std::unique_ptr<Connection> writer_;
    std::vector<std::unique_ptr<Connection>> readers_;
};

// One write transaction on the writer; rolled back unless Commit succeeds. The caller holds the
// writer's lock.
class Transaction {
public:
    explicit Transaction(Connection& writer);
    ~Transaction();
    bool IsOpen() const { return isOpen_; }
    // false when the commit failed (the transaction is then rolled back).
    bool Commit();

private:
    Connection& writer_;
    bool isOpen_ = false;
};

} // namespace mirvella::server
