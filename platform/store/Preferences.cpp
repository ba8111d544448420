#include "platform/store/Preferences.h"

#include "platform/store/SqliteFile.h"

#include <sqlite3.h>

#include <cstdio>
#include <limits>

// Durability: writes go into one transaction per frame that Flush() commits (WAL, synchronous
// FULL, so a flushed frame survives a power cut as well as a crash). Committing every write
// instead would cost one fsync per write; a frame that saves a level and its keys writes several.
// bench/StoreBench.cpp measures both.

namespace mirvella::store {

namespace {

constexpr const char* kSchema = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value)";
// A read-only view of an empty file: the same statements, over a table that holds nothing.
constexpr const char* kEmptyView = "CREATE TEMP TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value)";

void BindKey(sqlite3_stmt* statement, std::string_view key)
{
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

// Returns 1 when the schema holds the prefs table, 0 when the database is empty, -1 when it holds
// other tables only (someone else's database, which is not ours to change) or cannot be read.
int SchemaState(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
            "SELECT count(*), count(*) FILTER (WHERE name = 'prefs' AND type = 'table') "
            "FROM sqlite_schema",
            -1, &statement, nullptr)
        != SQLITE_OK)
        return -1;
    int state = -1;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        sqlite3_int64 all = sqlite3_column_int64(statement, 0);
        sqlite3_int64 ours = sqlite3_column_int64(statement, 1);
        state = ours == 1 ? 1 : (all == 0 ? 0 : -1);
    }
    sqlite3_finalize(statement);
    return state;
}

} // namespace

struct Preferences::Impl {
    sqlite3* db = nullptr;
    std::filesystem::path file;
    std::string lastError;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* beginWrite = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    bool inTransaction = false; // a BEGIN of ours is open
    bool hasWrites = false;     // ... and it holds writes that Flush() commits
    bool writeFailed = false;   // a write since the last Flush() was lost
    bool readOnly = false;      // opened with StoreAccess::ReadOnly
    bool damaged = false;       // SQLite met a damaged page: nothing is written any more
    int readDepth = 0;          // open ReadBatch objects

    ~Impl()
    {
        for (sqlite3_stmt* statement :
            {select, upsert, remove, list, begin, beginWrite, commit, rollback})
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    // Returns false when SQLite refused the statement; lastError then holds its message.
    bool Run(sqlite3_stmt* statement)
    {
        Statement scope(statement);
        int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return true;
        lastError = sqlite3_errmsg(db);
        NoteFailure(rc);
        return false;
    }

    // Reacts to a failed step: a damaged file stops every later write, drops the pending ones
    // and keeps the log out of the main file, so what was found stays as it was.
    void NoteFailure(int rc)
    {
        if (damaged || !IsDamageCode(rc))
            return;
        damaged = true;
        lastError = StoreError(file, "it is damaged (" + std::string(sqlite3_errmsg(db)) + ")");
        std::fprintf(stderr, "prefs: %s\n", lastError.c_str());
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        writeFailed = writeFailed || hasWrites;
        inTransaction = false;
        hasWrites = false;
    }

    // Why no write is possible at all; empty when writes may be tried.
    std::string Refusal() const
    {
        if (readOnly)
            return "it is open read-only";
        if (damaged)
            return "it is damaged";
        return {};
    }

    void LoseWrite(std::string_view key)
    {
        std::string reason = lastError;
        lastError = "Cannot write \"";
        lastError.append(key);
        lastError += "\" to the store \"" + file.string() + "\": " + reason;
        if (!readOnly) // a read-only store's owner asked for that and reports it once
            std::fprintf(stderr, "prefs: %s\n", lastError.c_str());
        writeFailed = true;
        if (inTransaction && sqlite3_get_autocommit(db)) {
            // SQLite rolled the whole transaction back (disk full, I/O error): the frame is lost.
            inTransaction = false;
            hasWrites = false;
        }
    }

    // Makes sure a write transaction is open. Returns false when none could be begun.
    bool BeginWrite()
    {
        if (inTransaction && hasWrites)
            return true;
        if (inTransaction) {
            // A read batch holds a read transaction; upgrading it could fail when another
            // connection wrote since it began, so it is swapped for a fresh write transaction.
            Run(commit);
            inTransaction = false;
        }
        if (!Run(beginWrite))
            return false;
        inTransaction = true;
        hasWrites = true;
        return true;
    }

    void Write(std::string_view key, sqlite3_stmt* statement)
    {
        Statement scope(statement);
        if (std::string refusal = Refusal(); !refusal.empty()) {
            lastError = refusal;
            LoseWrite(key);
            return;
        }
        if (!BeginWrite()) {
            LoseWrite(key);
            return;
        }
        BindKey(statement, key);
        if (int rc = sqlite3_step(statement); rc != SQLITE_DONE) {
            lastError = sqlite3_errmsg(db);
            NoteFailure(rc);
            LoseWrite(key);
        }
    }

    // The stored value's type with the statement positioned on it; SQLITE_NULL when missing or
    // unreadable.
    int Find(const Statement& statement, std::string_view key)
    {
        BindKey(*statement, key);
        int rc = sqlite3_step(*statement);
        if (rc == SQLITE_ROW)
            return sqlite3_column_type(*statement, 0);
        if (rc != SQLITE_DONE) { // the caller gets its default; the reason goes to the log
            std::fprintf(stderr, "prefs: cannot read \"%.*s\" from \"%s\": %s\n",
                static_cast<int>(key.size()), key.data(), file.c_str(), sqlite3_errmsg(db));
            NoteFailure(rc);
        }
        return SQLITE_NULL;
    }
};

Preferences::Preferences(std::unique_ptr<Impl> impl)
    : impl(std::move(impl))
{
}
Preferences::Preferences(Preferences&&) noexcept = default;
Preferences& Preferences::operator=(Preferences&& other) noexcept
{
    if (this != &other) {
        if (impl)
            Flush();
        impl = std::move(other.impl);
    }
    return *this;
}

Preferences::~Preferences()
{
    if (impl)
        Flush();
}

std::optional<Preferences> Preferences::Open(
    const std::filesystem::path& file, std::string& outError, StoreAccess access)
{
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->readOnly = access == StoreAccess::ReadOnly;
    impl->db = OpenCheckedDatabase(file, access, outError);
    if (!impl->db)
        return std::nullopt;
    auto fail = [&](std::string_view reason) -> std::optional<Preferences> {
        outError = StoreError(file, reason);
        return std::nullopt;
    };

    int schema = SchemaState(impl->db);
    if (schema < 0)
        return fail("it is a database of another kind");
    std::string error;
    // The page cache holds a catalogue's worth of stored levels (350 of 7.6 KB), so a catalogue
    // load reads them from memory rather than from the file: about twice as fast.
    if (!ExecSql(impl->db, "PRAGMA cache_size=-8192", error))
        return fail(error);
    if (impl->readOnly) {
        if (schema == 0 && !ExecSql(impl->db, kEmptyView, error))
            return fail(error);
    } else if (!ExecSql(impl->db, "PRAGMA journal_mode=WAL", error)
        || !ExecSql(impl->db, "PRAGMA synchronous=FULL", error)
        || (schema == 0 && !ExecSql(impl->db, kSchema, error))) {
        return fail(error);
    }

    if (!PrepareStatements(impl->db,
            {
                {&impl->select, "SELECT value FROM prefs WHERE key = ?1"},
                {&impl->upsert,
                    "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
                {&impl->remove, "DELETE FROM prefs WHERE key = ?1"},
                {&impl->list, "SELECT key, value FROM prefs ORDER BY key"},
                {&impl->begin, "BEGIN"},
                {&impl->beginWrite, "BEGIN IMMEDIATE"},
                {&impl->commit, "COMMIT"},
                {&impl->rollback, "ROLLBACK"},
            },
            error))
        return fail(error);
    return Preferences(std::move(impl));
}

bool Preferences::Exists(std::string_view key) const
{
    if (!impl)
        return false;
    Statement statement(impl->select);
    return impl->Find(statement, key) != SQLITE_NULL;
}

int Preferences::ReadInt(std::string_view key, int def) const
{
    if (!impl)
        return def;
    Statement statement(impl->select);
    if (impl->Find(statement, key) != SQLITE_INTEGER)
        return def;
    sqlite3_int64 value = sqlite3_column_int64(*statement, 0);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return def; // written by something else than this store
    return static_cast<int>(value);
}

std::string Preferences::ReadString(std::string_view key, std::string_view def) const
{
    if (!impl)
        return std::string(def);
    Statement statement(impl->select);
    if (impl->Find(statement, key) != SQLITE_TEXT)
        return std::string(def);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(*statement, 0));
    int length = sqlite3_column_bytes(*statement, 0);
    return text ? std::string(text, static_cast<size_t>(length)) : std::string();
}

void Preferences::WriteInt(std::string_view key, int value)
{
    if (!impl)
        return;
    sqlite3_bind_int64(impl->upsert, 2, value);
    impl->Write(key, impl->upsert);
}

void Preferences::WriteString(std::string_view key, std::string_view value)
{
    if (!impl)
        return;
    // An empty view may carry a null pointer, which SQLite would store as NULL.
    sqlite3_bind_text(impl->upsert, 2, value.empty() ? "" : value.data(),
        static_cast<int>(value.size()), SQLITE_STATIC);
    impl->Write(key, impl->upsert);
}

void Preferences::Delete(std::string_view key)
{
    if (!impl)
        return;
    impl->Write(key, impl->remove);
}

bool Preferences::Flush()
{
    if (!impl)
        return false;
    bool ok = !impl->writeFailed;
    if (impl->inTransaction && impl->hasWrites) {
        if (!impl->Run(impl->commit)) {
            std::string reason = impl->lastError;
            impl->lastError = "Cannot save the store \"" + impl->file.string() + "\": " + reason;
            std::fprintf(stderr, "prefs: %s\n", impl->lastError.c_str());
            if (!sqlite3_get_autocommit(impl->db))
                impl->Run(impl->rollback);
            ok = false;
        }
        impl->inTransaction = false;
        impl->hasWrites = false;
        if (impl->readDepth > 0)
            impl->inTransaction = impl->Run(impl->begin);
    }
    impl->writeFailed = false;
    return ok;
}

namespace {

// The value in the statement's column `at` as an entry's kind and text; false for a kind this
// store does not write.
bool ReadEntryValue(sqlite3_stmt* statement, int at, Preferences::Entry& out)
{
    int type = sqlite3_column_type(statement, at);
    if (type != SQLITE_INTEGER && type != SQLITE_TEXT)
        return false;
    out.kind = type == SQLITE_INTEGER ? "int" : "string";
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, at));
    out.text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, at)));
    return true;
}

} // namespace

std::vector<Preferences::Entry> Preferences::List() const
{
    std::vector<Entry> entries;
    if (!impl)
        return entries;
    Statement statement(impl->list);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(*statement)) == SQLITE_ROW) {
        Entry entry;
        if (!ReadEntryValue(*statement, 1, entry))
            continue; // not a kind this store writes
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(*statement, 0));
        entry.key.assign(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(*statement, 0)));
        entries.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "prefs: cannot list \"%s\": %s\n", impl->file.c_str(),
            sqlite3_errmsg(impl->db));
        impl->NoteFailure(rc);
    }
    return entries;
}

std::optional<Preferences::Entry> Preferences::Find(std::string_view key) const
{
    if (!impl)
        return std::nullopt;
    Statement statement(impl->select);
    Entry entry;
    if (impl->Find(statement, key) == SQLITE_NULL || !ReadEntryValue(*statement, 0, entry))
        return std::nullopt;
    entry.key = std::string(key);
    return entry;
}

bool Preferences::IsDamaged() const
{
    return impl && impl->damaged;
}

bool Preferences::IsReadOnly() const
{
    return impl && impl->readOnly;
}

Preferences::ReadBatch::ReadBatch(const Preferences& prefs)
    : prefs(prefs)
{
    Impl* impl = prefs.impl.get();
    if (!impl)
        return;
    if (impl->readDepth++ == 0 && !impl->inTransaction)
        impl->inTransaction = impl->Run(impl->begin);
}

Preferences::ReadBatch::~ReadBatch()
{
    Impl* impl = prefs.impl.get();
    if (!impl)
        return;
    if (--impl->readDepth == 0 && impl->inTransaction && !impl->hasWrites) {
        impl->Run(impl->commit);
        impl->inTransaction = false;
    }
}

const std::string& Preferences::LastError() const
{
    static const std::string kNone;
    return impl ? impl->lastError : kNone;
}

const std::filesystem::path& Preferences::File() const
{
    static const std::filesystem::path kNone;
    return impl ? impl->file : kNone;
}

} // namespace mirvella::store
