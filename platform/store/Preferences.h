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

struct sqlite3;

namespace mirvella::store {

class Preferences {
public:
    // Opens or creates the store. Returns std::nullopt and leaves the file exactly as it was when
    // it cannot be opened, is not a database, or fails its integrity check; outError then names
    // the file and the reason. Use ":memory:" for a store that lives only as long as the object.
    static std::optional<Preferences> Open(
        const std::filesystem::path& file, std::string& outError);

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
