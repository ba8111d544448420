#pragma once
// Opening one SQLite file of the store safely: a new file is created readable only by the user,
// and a file that is not a sound database is reported and left exactly as it was.

#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;

namespace mirvella::store {

// Opens (creating with mode 0600 when missing) the database at `file` and checks it with
// PRAGMA integrity_check before anything is written to it. Returns nullptr with outError naming
// the file and the reason when it cannot be opened, is not a database or is damaged; the file is
// then untouched. ":memory:" opens a private in-memory database.
sqlite3* OpenCheckedDatabase(const std::filesystem::path& file, std::string& outError);

// Runs SQL without results. Returns false and sets outError to SQLite's message on failure.
bool ExecSql(sqlite3* db, const char* sql, std::string& outError);

} // namespace mirvella::store
