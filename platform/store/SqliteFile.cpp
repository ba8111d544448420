#include "platform/store/SqliteFile.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvella::store {

namespace {

constexpr size_t kHeaderBytes = 100;

uint32_t BigEndian(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Checks the header of an existing file of `size` bytes. Returns false with outReason set when
// it is not a database or is shorter than the pages its header counts. A header that does not
// vouch for its page count (written by an old library) passes on to SQLite's own checks.
bool HeaderIsSound(const unsigned char* head, ssize_t got, off_t size, std::string& outReason)
{
    static constexpr char kMagic[16]
        = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (got < 16 || std::memcmp(head, kMagic, sizeof kMagic) != 0) {
        outReason = "it is not a database";
        return false;
    }
    if (got < static_cast<ssize_t>(kHeaderBytes)) {
        outReason = "it is cut short";
        return false;
    }
    uint32_t pageSize = BigEndian(head + 16, 2);
    pageSize = pageSize == 1 ? 65536 : pageSize;
    const uint32_t changeCounter = BigEndian(head + 24, 4);
    const uint32_t pageCount = BigEndian(head + 28, 4);
    const uint32_t validFor = BigEndian(head + 92, 4);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        outReason = "it is damaged (its page size is not one SQLite writes)";
        return false;
    }
    const auto expected = static_cast<off_t>(pageSize) * static_cast<off_t>(pageCount);
    if (validFor == changeCounter && pageCount > 0 && size < expected) {
        outReason = "it is cut short (" + std::to_string(size) + " of " + std::to_string(expected)
            + " bytes)";
        return false;
    }
    return true;
}

// 0: the file is missing and was created empty with mode 0600; 1: it exists and starts like a
// database (or is empty); -1: it cannot be used, outReason says why. Nothing is written to an
// existing file, and a read-only open never creates one.
int PrepareFile(const std::filesystem::path& file, StoreAccess access, std::string& outReason)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && access == StoreAccess::ReadWrite) {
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
    unsigned char head[kHeaderBytes] = {};
    ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got == 0)
        return 1; // an empty file is a database without tables
    return HeaderIsSound(head, got, info.st_size, outReason) ? 1 : -1;
}

// Whether a log beside the file holds frames: the last run did not close the store, or another
// connection has it open.
bool HasLeftLog(const std::filesystem::path& file)
{
    for (const char* suffix : {"-wal", "-journal"}) {
        struct stat info { };
        std::string log = file.string() + suffix;
        if (::stat(log.c_str(), &info) == 0 && info.st_size > 0)
            return true;
    }
    return false;
}

// The verdict of one statement that returns a single text (PRAGMA integrity_check) or a count
// (the schema read): "ok" when sound, SQLite's message otherwise. outCode is SQLite's result.
std::string Verdict(sqlite3* db, const char* sql, int& outCode)
{
    sqlite3_stmt* statement = nullptr;
    outCode = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    std::string verdict;
    if (outCode == SQLITE_OK) {
        outCode = sqlite3_step(statement);
        if (outCode == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            verdict = text ? reinterpret_cast<const char*>(text) : "";
            outCode = SQLITE_OK;
        }
    }
    if (outCode != SQLITE_OK)
        verdict = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return verdict;
}

// The URI of a file that no connection writes: SQLite then reads it without the shared-memory
// index of its log, which a user who may not write the folder could not make.
std::string ImmutableUri(const std::filesystem::path& file)
{
    std::string uri = "file:";
    for (char c : std::filesystem::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Empty when the database may be used; otherwise why not. outCode is SQLite's result.
std::string CheckOpened(sqlite3* db, bool fullCheck, int& outCode)
{
    int& rc = outCode;
    rc = SQLITE_OK;
    if (fullCheck) {
        std::string verdict = Verdict(db, "PRAGMA integrity_check(1)", rc);
        if (verdict == "ok")
            return {};
        if (rc == SQLITE_OK || IsDamageCode(rc))
            return verdict.empty() ? "it failed its integrity check"
                                   : "it is damaged (" + verdict + ")";
        return verdict;
    }
    std::string verdict = Verdict(db, "SELECT count(*) FROM sqlite_schema", rc);
    if (rc == SQLITE_OK)
        return {};
    return IsDamageCode(rc) ? "it is damaged (" + verdict + ")" : verdict;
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

namespace {

// A connection with extended result codes that will not checkpoint on close (a damaged store
// must be left as found, so that only comes back on once the checks have passed). nullptr with
// outError set when SQLite cannot open the file.
sqlite3* OpenConnection(
    const std::filesystem::path& file, StoreAccess access, bool immutable, std::string& outError)
{
    int flags = access == StoreAccess::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    std::string name = file.string();
    if (immutable) {
        flags |= SQLITE_OPEN_URI;
        name = ImmutableUri(file);
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        outError = StoreError(file, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return db;
}

} // namespace

bool IsDamageCode(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

sqlite3* OpenCheckedDatabase(
    const std::filesystem::path& file, StoreAccess access, std::string& outError)
{
    const bool inMemory = file == ":memory:";
    std::string reason;
    if (!inMemory && PrepareFile(file, access, reason) < 0) {
        outError = StoreError(file, reason);
        return nullptr;
    }
    const bool fullCheck = !inMemory && HasLeftLog(file);
    sqlite3* db = OpenConnection(file, access, false, outError);
    if (!db)
        return nullptr;
    int rc = SQLITE_OK;
    if (access == StoreAccess::ReadWrite && sqlite3_db_readonly(db, "main") == 1)
        reason = "it is read-only: this user may not write it";
    else
        reason = CheckOpened(db, fullCheck, rc);
    const int primary = rc & 0xff;
    if (access == StoreAccess::ReadOnly && !inMemory && !fullCheck
        && (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN)) {
        // No log beside the file, so no one writes it, and the log's index could not be made
        // (a folder this user may not write): read it as the unchanging file it is.
        sqlite3_close(db);
        db = OpenConnection(file, access, true, outError);
        if (!db)
            return nullptr;
        reason = CheckOpened(db, false, rc);
    }
    if (!reason.empty()) {
        outError = StoreError(file, reason);
        sqlite3_close(db);
        return nullptr;
    }
    if (access == StoreAccess::ReadWrite)
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(db, 2000); // a tool may briefly hold the file while the app runs
    return db;
}

} // namespace mirvella::store
