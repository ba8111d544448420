/*
 * Picks the store from the form of the database URL. KindOfDatabaseUrl makes that decision for
 * both the description and the opening.
 */
#include "server/Storage.h"

#include <algorithm>

#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"

namespace mirvella::server {

namespace {

constexpr size_t kMaxConnections = 16; // per instance: three share a default server's 100

} // namespace

std::optional<StorageKind> KindOfDatabaseUrl(std::string_view url)
{
    constexpr std::string_view kSqlite = "sqlite:";
    // A bare "sqlite:" without a path is no database URL.
    if (url.starts_with(kSqlite) && url.size() > kSqlite.size())
        return StorageKind::Sqlite;
    if (url.starts_with("postgresql://") || url.starts_with("postgres://"))
        return StorageKind::Postgresql;
    return std::nullopt;
}

std::string DescribeDatabaseUrl(std::string_view url)
{
    if (KindOfDatabaseUrl(url) == StorageKind::Postgresql)
        return DescribePgUrl(std::string(url));
    return std::string(url);
}

std::unique_ptr<Storage> OpenStorage(std::string_view url, int workers, std::string& outError)
{
    auto kind = KindOfDatabaseUrl(url);
    if (!kind) {
        outError = "the database must be sqlite:PATH or postgresql://…";
        return nullptr;
    }
    // Only the first colon splits the URL, so later ones stay in the path: "sqlite:C:/data.db"
    // opens "C:/data.db".
    if (*kind == StorageKind::Sqlite)
        return SqliteStorage::Open(std::string(url.substr(url.find(':') + 1)), outError);
    // The lower bound is applied before the cast, as a negative int would become a huge size_t. So
    // 0 workers give 1 connection, 8 give 8 and 40 give 16.
    size_t connections
        = std::clamp<size_t>(static_cast<size_t>(std::max(workers, 1)), 1, kMaxConnections);
    return PostgresStorage::Open(std::string(url), connections, outError);
}

} // namespace mirvella::server
