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

// Opens (creating with mode 0600 when missing) the database at `file` and checks it with
// PRAGMA integrity_check before anything is written to it. Returns nullptr with outError naming
// the file and the reason when it cannot be opened, is not a database or is damaged; the file is
// then untouched. ":memory:" opens a private in-memory database.
sqlite3* OpenCheckedDatabase(const std::filesystem::path& file, std::string& outError);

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
