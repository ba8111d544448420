#include "platform/store/Credentials.h"

#include "platform/store/SqliteFile.h"

#include <sodium.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Each value is stored as nonce || secretbox(name length, name, secret). The name inside the box
// binds a value to its key, so a box copied under another key does not open. Every write is
// committed at once: secrets change rarely and the caller learns at once whether it was kept.

namespace mirvella::store {

namespace {

constexpr const char* kKeyFile = "credentials.key";
constexpr const char* kValuesFile = "credentials.sqlite";
constexpr const char* kSchema
    = "CREATE TABLE IF NOT EXISTS secrets(key TEXT PRIMARY KEY NOT NULL, box BLOB NOT NULL)";

// Fixed-size secret bytes that are wiped when they go out of scope.
struct KeyBytes {
    unsigned char bytes[crypto_secretbox_KEYBYTES];
    KeyBytes() { sodium_memzero(bytes, sizeof bytes); }
    ~KeyBytes() { sodium_memzero(bytes, sizeof bytes); }
};

// Plain text that is wiped before its memory is given back.
struct Wiped {
    std::vector<unsigned char> bytes;
    explicit Wiped(size_t size)
        : bytes(size)
    {
    }
    ~Wiped()
    {
        if (!bytes.empty())
            sodium_memzero(bytes.data(), bytes.size());
    }
};

std::string FileError(const std::filesystem::path& file, std::string_view reason)
{
    std::string text = "The credential key \"" + file.string() + "\" cannot be used: ";
    text.append(reason);
    return text;
}

// Returns false with outError set when the key file cannot be read or made. A new key is written
// to a file that only the user may read; an existing file is never rewritten, only narrowed to
// mode 0600 when others could read it.
bool LoadOrCreateKey(const std::filesystem::path& file, KeyBytes& key, std::string& outError)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            outError = FileError(file, std::strerror(errno));
            return false;
        }
        crypto_secretbox_keygen(key.bytes);
        bool written
            = ::write(fd, key.bytes, sizeof key.bytes) == static_cast<ssize_t>(sizeof key.bytes)
            && ::fsync(fd) == 0;
        int writeErrno = errno;
        ::close(fd);
        if (!written) {
            ::unlink(file.c_str()); // our own half-written file, not the user's
            outError = FileError(file, std::strerror(writeErrno));
            return false;
        }
        return true;
    }
    if (fd < 0) {
        outError = FileError(file, std::strerror(errno));
        return false;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        outError = FileError(file, "it is not a regular file");
        return false;
    }
    if ((info.st_mode & 077) != 0) {
        std::fprintf(stderr, "credentials: %s was readable by others; now 0600\n", file.c_str());
        ::fchmod(fd, 0600);
    }
    unsigned char extra = 0;
    ssize_t got = ::read(fd, key.bytes, sizeof key.bytes);
    ssize_t more = ::read(fd, &extra, 1);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof key.bytes) || more != 0) {
        outError = FileError(file, "it does not hold a key of the right size");
        return false;
    }
    return true;
}

// A new key is made only where no values file holds anything: beside one it would make every
// stored secret unreadable for good. Returns false with outError naming both files then.
bool KeyMayBeMade(const std::filesystem::path& keyFile, const std::filesystem::path& valuesFile,
    std::string& outError)
{
    struct stat info { };
    if (::lstat(keyFile.c_str(), &info) == 0 || errno != ENOENT)
        return true; // there is a key file (LoadOrCreateKey judges it) or it cannot be looked at
    if (::lstat(valuesFile.c_str(), &info) != 0 || info.st_size == 0)
        return true;
    outError = "The credential key \"" + keyFile.string()
        + "\" is missing but the credential store \"" + valuesFile.string()
        + "\" exists; a new key could not read what it holds. Put the key file back, or remove "
          "the credential store to start without the stored passwords";
    return false;
}

void PutLength(Wiped& plain, size_t at, uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        plain.bytes[at + static_cast<size_t>(i)] = static_cast<unsigned char>(length >> (8 * i));
}

} // namespace

struct Credentials::Impl {
    sqlite3* db = nullptr;
    KeyBytes key;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;

    ~Impl()
    {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_close(db);
    }

    // The stored box of a key, or nothing when missing.
    std::optional<std::vector<unsigned char>> Box(std::string_view name) const
    {
        Statement scope(select);
        sqlite3_bind_text(select, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        std::optional<std::vector<unsigned char>> box;
        if (sqlite3_step(select) == SQLITE_ROW) {
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(select, 0));
            int size = sqlite3_column_bytes(select, 0);
            box.emplace(bytes, bytes + size);
        }
        return box;
    }
};

Credentials::Credentials(std::unique_ptr<Impl> impl)
    : impl(std::move(impl))
{
}
Credentials Credentials::Unopened()
{
    return Credentials(nullptr);
}
Credentials::Credentials(Credentials&&) noexcept = default;
Credentials& Credentials::operator=(Credentials&&) noexcept = default;
Credentials::~Credentials() = default;

std::optional<Credentials> Credentials::Open(
    const std::filesystem::path& dataDir, std::string& outError)
{
    if (sodium_init() < 0) {
        outError = "The credential store cannot be used: the crypto library did not start";
        return std::nullopt;
    }
    std::error_code dirError;
    if (!std::filesystem::exists(dataDir, dirError)) {
        // A first run: the data directory is private to the user, like everything in it.
        std::filesystem::create_directories(dataDir, dirError);
        if (!dirError)
            std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all,
                std::filesystem::perm_options::replace, dirError);
        if (dirError) {
            outError = "The data directory \"" + dataDir.string()
                + "\" cannot be made: " + dirError.message();
            return std::nullopt;
        }
    }
    auto impl = std::make_unique<Impl>();
    const std::filesystem::path keyFile = dataDir / kKeyFile;
    const std::filesystem::path valuesFile = dataDir / kValuesFile;
    if (!KeyMayBeMade(keyFile, valuesFile, outError)
        || !LoadOrCreateKey(keyFile, impl->key, outError))
        return std::nullopt;
    impl->db = OpenCheckedDatabase(valuesFile, StoreAccess::ReadWrite, outError);
    if (!impl->db)
        return std::nullopt;
    std::string error;
    if (!ExecSql(impl->db, "PRAGMA synchronous=FULL", error)
        || !ExecSql(impl->db, "PRAGMA secure_delete=ON", error)
        || !ExecSql(impl->db, kSchema, error)
        || !PrepareStatements(impl->db,
            {
                {&impl->select, "SELECT box FROM secrets WHERE key = ?1"},
                {&impl->upsert,
                    "INSERT INTO secrets(key, box) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET "
                    "box = excluded.box"},
                {&impl->remove, "DELETE FROM secrets WHERE key = ?1"},
            },
            error)) {
        outError = StoreError(valuesFile, error);
        return std::nullopt;
    }
    return Credentials(std::move(impl));
}

bool Credentials::Exists(std::string_view key) const
{
    return impl && impl->Box(key).has_value();
}

std::optional<std::string> Credentials::Read(std::string_view key) const
{
    if (!impl)
        return std::nullopt;
    auto box = impl->Box(key);
    constexpr size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!box || box->size() < kOverhead + 4)
        return std::nullopt;
    Wiped plain(box->size() - kOverhead);
    if (crypto_secretbox_open_easy(plain.bytes.data(), box->data() + crypto_secretbox_NONCEBYTES,
            box->size() - crypto_secretbox_NONCEBYTES, box->data(), impl->key.bytes)
        != 0)
        return std::nullopt; // wrong key or tampered data
    uint32_t nameLength = 0;
    for (int i = 0; i < 4; ++i)
        nameLength |= uint32_t{plain.bytes[static_cast<size_t>(i)]} << (8 * i);
    if (nameLength > plain.bytes.size() - 4
        || std::string_view(reinterpret_cast<const char*>(plain.bytes.data()) + 4, nameLength)
            != key)
        return std::nullopt; // a box moved here from another key
    size_t at = 4 + nameLength;
    return std::string(
        reinterpret_cast<const char*>(plain.bytes.data()) + at, plain.bytes.size() - at);
}

bool Credentials::Write(std::string_view key, std::string_view secret)
{
    if (!impl || key.size() > 0xFFFF || secret.size() > (1u << 20))
        return false;
    Wiped plain(4 + key.size() + secret.size());
    PutLength(plain, 0, static_cast<uint32_t>(key.size()));
    std::memcpy(plain.bytes.data() + 4, key.data(), key.size());
    if (!secret.empty())
        std::memcpy(plain.bytes.data() + 4 + key.size(), secret.data(), secret.size());

    std::vector<unsigned char> box(
        crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.bytes.size());
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, plain.bytes.data(),
        plain.bytes.size(), box.data(), impl->key.bytes);

    Statement scope(impl->upsert);
    sqlite3_bind_text(impl->upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_blob(impl->upsert, 2, box.data(), static_cast<int>(box.size()), SQLITE_STATIC);
    bool ok = sqlite3_step(impl->upsert) == SQLITE_DONE;
    if (!ok) // the key name is not a secret; the value never appears here
        std::fprintf(stderr, "credentials: cannot store \"%.*s\": %s\n",
            static_cast<int>(key.size()), key.data(), sqlite3_errmsg(impl->db));
    return ok;
}

void Credentials::Delete(std::string_view key)
{
    if (!impl)
        return;
    Statement scope(impl->remove);
    sqlite3_bind_text(impl->remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(impl->remove) != SQLITE_DONE)
        std::fprintf(stderr, "credentials: cannot delete \"%.*s\": %s\n",
            static_cast<int>(key.size()), key.data(), sqlite3_errmsg(impl->db));
}

} // namespace mirvella::store
