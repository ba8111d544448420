#pragma once
// The app's key–value store: 32-bit ints and strings under string keys, kept in one SQLite file
// (WAL). A key keeps the kind it was written with. Writes are batched per frame and become
// durable when Flush() returns; the frame loop calls it at the end of every frame.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/SqliteFile.h"

struct sqlite3;

namespace mirvella::store {

class Preferences {
public:
    // Opens or creates the store (ReadOnly: opens an existing file and never writes it; an empty
    // file reads as a store without keys). Returns std::nullopt and leaves the file exactly as
    // it was when it cannot be opened, is not a database, fails its checks, or (ReadWrite) may
    // not be written; outError then names the file and the reason. The cost of opening does not
    // grow with the store; damage that only a full check would find is caught by SQLite's own
    // codes on the read that meets it (see IsDamaged()). Use ":memory:" for a store that lives
    // only as long as the object.
    static std::optional<Preferences> Open(const std::filesystem::path& file, std::string& outError,
        StoreAccess access = StoreAccess::ReadWrite);

    Preferences(Preferences&&) noexcept;
    Preferences& operator=(Preferences&&) noexcept;
    ~Preferences(); // flushes pending writes

    bool Exists(std::string_view key) const;
    int ReadInt(std::string_view key, int def) const; // def when missing or a string
    std::string ReadString(
        std::string_view key, std::string_view def) const; // def when missing or an int
    void WriteInt(std::string_view key, int value);
    void WriteString(std::string_view key, std::string_view value);
    void Delete(std::string_view key);

    // Commits the writes made since the last flush in one transaction. Returns false when the
    // commit failed; the writes are then lost and the reason is in LastError().
    bool Flush();

    // Every key with its kind, for tools: "int" or "string".
    struct Entry {
        std::string key;
        std::string kind;
        std::string text; // the value in decimal for ints
    };
    std::vector<Entry> List() const;
    // One key with its kind, by one indexed read; std::nullopt when missing or unreadable.
    std::optional<Entry> Find(std::string_view key) const;

    // True once a read or write met a damaged page. From then on every write is refused, the
    // pending ones are dropped, and the file and its log are left as they are.
    bool IsDamaged() const;
    bool IsReadOnly() const; // opened with StoreAccess::ReadOnly: every write is refused

    // Holds one read transaction open for its lifetime, so that a run of reads (a catalogue load
    // reading hundreds of levels) shares it instead of paying for one each. Reads inside it see
    // the store's own unflushed writes; writes and Flush() inside it work as usual. Batches nest;
    // the store must outlive the batch.
    class ReadBatch {
    public:
        explicit ReadBatch(const Preferences& prefs);
        ~ReadBatch();
        ReadBatch(const ReadBatch&) = delete;
        ReadBatch& operator=(const ReadBatch&) = delete;

    private:
        const Preferences& prefs;
    };

    const std::string& LastError() const;
    const std::filesystem::path& File() const;

private:
    struct Impl;
    explicit Preferences(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

} // namespace mirvella::store
