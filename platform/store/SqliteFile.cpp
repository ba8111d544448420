#include "platform/store/SqliteFile.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvella::store {

namespace {

// 0: the file is missing and was created empty with mode 0600; 1: it exists and starts like a
// database (or is empty); -1: it cannot be used, outReason says why. Nothing is written to an
// existing file.
int PrepareFile(const std::filesystem::path& file, std::string& outReason)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            outReason = std::strerror(errno);
            return -1;
        }
        ::close(fd);
        return 0;
    }
    if (fd < 0) {
        outReason = std::strerror(errno);
        return -1;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        outReason = "it is not a regular file";
        return -1;
    }
    static constexpr char kMagic[16]
        = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char head[16] = {};
    ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got == 0)
        return 1; // an empty file is a database without tables
    if (got != static_cast<ssize_t>(sizeof head) || std::memcmp(head, kMagic, sizeof head) != 0) {
        outReason = "it is not a database";
        return -1;
    }
    return 1;
}

} // namespace

std::string StoreError(const std::filesystem::path& file, std::string_view reason)
{
    std::string text = "The store \"";
    text += file.string();
    text += "\" cannot be used: ";
    text += reason;
    return text;
}

bool PrepareStatements(
    sqlite3* db, std::initializer_list<StatementSlot> statements, std::string& outError)
{
    for (const StatementSlot& s : statements) {
        if (sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr)
            != SQLITE_OK) {
            outError = sqlite3_errmsg(db);
            return false;
        }
    }
    return true;
}

Statement::~Statement()
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

bool ExecSql(sqlite3* db, const char* sql, std::string& outError)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    outError = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

sqlite3* OpenCheckedDatabase(const std::filesystem::path& file, std::string& outError)
{
    const bool inMemory = file == ":memory:";
    std::string reason;
    if (!inMemory && PrepareFile(file, reason) < 0) {
        outError = StoreError(file, reason);
        return nullptr;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        outError = StoreError(file, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Closing a connection checkpoints the write-ahead log into the main file; a damaged store
    // must be left as found, so that only comes back on once the check has passed.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check, 0);
            verdict = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK)
        verdict = sqlite3_errmsg(db);
    sqlite3_finalize(check);
    if (verdict != "ok") {
        outError = StoreError(file,
            verdict.empty() ? "it failed its integrity check" : "it is damaged (" + verdict + ")");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(db, 2000); // a tool may briefly hold the file while the app runs
    return db;
}

} // namespace mirvella::store
