#pragma once
// Opening one SQLite file of the store safely: a new file is created readable only by the user,
// and a file that is not a sound database is reported and left exactly as it was.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace mirvella::store {

// How a store file is opened. A read-only store is never created, written or checkpointed.
enum class StoreAccess { ReadWrite, ReadOnly };

// Opens the database at `file` (ReadWrite creates it with mode 0600 when missing) without ever
// writing to a file that is not sound. A file that was closed cleanly gets the checks that cost
// the same for any size: its header, its length against the page count the header gives, and
// its schema. A file left with a write-ahead or rollback log (a run that ended without closing
// it, or another program that has it open) is checked in full by PRAGMA integrity_check before
// anything is written, since recovering the log would write to it. Returns nullptr with
// outError naming the file and the reason when it cannot be opened, is not a database, is
// damaged, or (ReadWrite) may not be written; the file is then untouched. ":memory:" opens a
// private in-memory database.
sqlite3* OpenCheckedDatabase(
    const std::filesystem::path& file, StoreAccess access, std::string& outError);

// Whether an SQLite result code says the file itself is damaged.
bool IsDamageCode(int rc);

// Runs SQL without results. Returns false and sets outError to SQLite's message on failure.
bool ExecSql(sqlite3* db, const char* sql, std::string& outError);

// The message of a store file that cannot be used: "The store "FILE" cannot be used: REASON".
std::string StoreError(const std::filesystem::path& file, std::string_view reason);

// A statement to prepare and the place that keeps it.
struct StatementSlot {
    sqlite3_stmt** slot;
    const char* sql;
};
// Prepares each statement for the life of the connection. Returns false with outError set to
// SQLite's message at the first one that fails; the caller finalizes what was prepared.
bool PrepareStatements(
    sqlite3* db, std::initializer_list<StatementSlot> statements, std::string& outError);

// A prepared statement that resets itself and drops its bindings when the scope ends, so a
// failed step never leaves it holding a read lock.
class Statement {
public:
    explicit Statement(sqlite3_stmt* statement)
        : statement(statement)
    {
    }
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* operator*() const { return statement; }

private:
    sqlite3_stmt* statement;
};

} // namespace mirvella::store
