// The two stores under the account store: database URLs, the schema version and its
// migrations at start (a file made before versions were counted opens as it is), stores that
// refuse a newer schema, copies that change nothing when run again, and passwords kept out of
// what is shown of a URL.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <future>

#include "server/PgConnection.h"
#include "server/Storage.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

struct UrlCase {
    const char* name;
    const char* url;
    std::optional<StorageKind> kind;
};

void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << c.name;
}

const UrlCase kUrlCases[] = {
    {"Empty", "", std::nullopt},
    {"SqliteWithoutAPath", "sqlite:", std::nullopt},
    {"AnotherEngine", "mysql://h/db", std::nullopt},
    {"BarePath", "/srv/server.sqlite", std::nullopt},
    {"SqliteFile", "sqlite:/srv/server.sqlite", StorageKind::Sqlite},
    {"SqliteRelativeFile", "sqlite:data/server.sqlite", StorageKind::Sqlite},
    {"Postgresql", "postgresql://m@db.example:5432/m", StorageKind::Postgresql},
    {"PostgresShortScheme", "postgres://db.example/m", StorageKind::Postgresql},
};

class DatabaseUrlTest : public ::testing::TestWithParam<UrlCase> { };

TEST_P(DatabaseUrlTest, MatchesTable)
{
    EXPECT_EQ(KindOfDatabaseUrl(GetParam().url), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Urls, DatabaseUrlTest, ::testing::ValuesIn(kUrlCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseUrlTest, APasswordIsNeverShown)
{
    EXPECT_EQ(DescribeDatabaseUrl("postgresql://mirvella:s3cret@db.example:5433/learners"),
        "postgresql://mirvella@db.example:5433/learners");
    EXPECT_EQ(DescribeDatabaseUrl("postgresql://db.example/learners?password=s3cret"),
        "postgresql://db.example/learners");
    EXPECT_EQ(DescribeDatabaseUrl("sqlite:/srv/server.sqlite"), "sqlite:/srv/server.sqlite");
}

// Runs SQL on a SQLite file directly, as an older server or another program would.
bool RunSql(const std::filesystem::path& file, const char* sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

TEST(SqliteStorageTest, AFileMadeBeforeSchemaVersionsOpensWithItsAccounts)
{
    TempDir dir;
    const auto file = dir.path / "server.sqlite";
    // The tables as servers made them before the schema was versioned.
    ASSERT_TRUE(RunSql(file,
        "CREATE TABLE accounts (login TEXT PRIMARY KEY NOT NULL, verifier TEXT NOT NULL,"
        " app_id TEXT NOT NULL, created INTEGER NOT NULL);"
        "CREATE TABLE levels (login TEXT NOT NULL REFERENCES accounts(login) ON DELETE CASCADE,"
        " level INTEGER NOT NULL, iter INTEGER NOT NULL, data BLOB NOT NULL,"
        " updated INTEGER NOT NULL, PRIMARY KEY (login, level)) WITHOUT ROWID;"
        "CREATE TABLE reports (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,"
        " text TEXT NOT NULL);"
        "INSERT INTO accounts VALUES ('ada', '$argon2id$v', 'app', 1700000000);"
        "INSERT INTO levels VALUES ('ada', 100, 57, x'0102', 1700000001);"
        "INSERT INTO reports (time, text) VALUES (1700000002, 'download_error_2');"));
    std::string error;
    auto store = OpenStorage("sqlite:" + file.string(), 1, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->SchemaVersion(), 1);
    std::vector<StoredLevel> levels;
    ASSERT_EQ(store->Levels("ada", levels), 1);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].iter, 57);
    EXPECT_EQ(levels[0].bytes, 2);
    auto reports = store->NewestReports(10);
    ASSERT_TRUE(reports);
    ASSERT_EQ(reports->size(), 1u);
    EXPECT_EQ(reports->front().text, "download_error_2");
    store.reset();
    // Opened again, nothing is migrated twice.
    store = OpenStorage("sqlite:" + file.string(), 1, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->SchemaVersion(), 1);
    EXPECT_EQ(store->CountAccounts(), 1);
}

// A fresh store of either kind; its URL in outUrl.
std::unique_ptr<Storage> FreshStore(Store kind, const TempDir& dir, std::string& outUrl)
{
    std::string error;
    if (kind == Store::Sqlite) {
        outUrl = "sqlite:" + (dir.path / "server.sqlite").string();
    } else {
        auto url = NewPostgresDatabase(error);
        if (!url) {
            ADD_FAILURE() << "no PostgreSQL for the test: " << error;
            return nullptr;
        }
        outUrl = *url;
    }
    auto store = OpenStorage(outUrl, 2, error);
    EXPECT_TRUE(store) << error;
    return store;
}

class StorageTest : public ::testing::TestWithParam<Store> {
protected:
    TempDir dir;
    std::string url;
};

TEST_P(StorageTest, ASchemaNewerThanTheServersIsRefused)
{
    auto store = FreshStore(GetParam(), dir, url);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->SchemaVersion(), 1);
    store.reset();
    if (GetParam() == Store::Sqlite) {
        ASSERT_TRUE(RunSql(url.substr(7), "INSERT INTO schema_version VALUES (2)"));
    } else {
        std::string error;
        auto db = PgConnection::Open(url, error);
        ASSERT_TRUE(db) << error;
        ASSERT_TRUE(db->Run("INSERT INTO schema_version VALUES (2)").IsOk());
    }
    std::string error;
    EXPECT_FALSE(OpenStorage(url, 1, error));
    EXPECT_NE(error.find("schema version 2"), std::string::npos) << error;
}

AccountRecord Account(const std::string& login, int64_t iter, const std::string& data)
{
    return {login, "$argon2id$" + login, "app", 1700000000, {{100, iter, 1700000001, data}}};
}

TEST_P(StorageTest, CopiedAccountsChangeNothingTheSecondTimeAndNeverLowerAStamp)
{
    auto store = FreshStore(GetParam(), dir, url);
    ASSERT_TRUE(store);
    std::vector<AccountRecord> accounts
        = {Account("ada", 57, std::string("\0\x01\xff", 3)), Account("bob", 3, "pack")};
    int64_t changed = -1;
    ASSERT_TRUE(store->UpsertAccounts(accounts, changed));
    EXPECT_EQ(changed, 2);
    ASSERT_TRUE(store->UpsertAccounts(accounts, changed));
    EXPECT_EQ(changed, 0);
    // An older copy of ada's level does not replace the stored one; a newer one does.
    std::vector<AccountRecord> older = {Account("ada", 56, "older")};
    ASSERT_TRUE(store->UpsertAccounts(older, changed));
    EXPECT_EQ(changed, 0);
    std::string archive;
    ASSERT_EQ(store->LoadLevel("ada", 100, archive), 1);
    EXPECT_EQ(archive, std::string("\0\x01\xff", 3));
    std::vector<AccountRecord> newer = {Account("ada", 58, "newer")};
    ASSERT_TRUE(store->UpsertAccounts(newer, changed));
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(store->LoadLevel("ada", 100, archive), 1);
    EXPECT_EQ(archive, "newer");
}

TEST_P(StorageTest, AccountsAreReadBackInBytewiseLoginOrderAcrossPages)
{
    auto store = FreshStore(GetParam(), dir, url);
    ASSERT_TRUE(store);
    // More than one page, with logins whose order differs between bytes and a language's rules.
    std::vector<AccountRecord> accounts;
    for (int i = 0; i < 1203; ++i)
        accounts.push_back(Account("user" + std::to_string(i), i, "p"));
    accounts.push_back(Account("Zoe", 1, "p"));
    accounts.push_back(Account("\xc3\xa9mile", 1, "p"));
    int64_t changed = 0;
    ASSERT_TRUE(store->UpsertAccounts(accounts, changed));
    std::vector<std::string> seen;
    ASSERT_TRUE(store->ForEachAccount([&](const AccountRecord& account) {
        seen.push_back(account.login);
        EXPECT_EQ(account.levels.size(), 1u) << account.login;
        return true;
    }));
    ASSERT_EQ(seen.size(), accounts.size());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "bytewise order";
    EXPECT_EQ(seen.front(), "Zoe");
    EXPECT_EQ(seen.back(), "\xc3\xa9mile");
}

INSTANTIATE_TEST_SUITE_P(Stores, StorageTest, ::testing::ValuesIn(kStores), StoreCaseName);

TEST(PostgresStorageTest, InstancesStartingTogetherMigrateOnce)
{
    std::string error;
    auto url = NewPostgresDatabase(error);
    ASSERT_TRUE(url) << error;
    std::vector<std::future<bool>> opened;
    for (int i = 0; i < 3; ++i) {
        opened.push_back(std::async(std::launch::async, [&] {
            std::string why;
            auto store = OpenStorage(*url, 1, why);
            EXPECT_TRUE(store) << why;
            return store && store->SchemaVersion() == 1;
        }));
    }
    for (auto& result : opened)
        EXPECT_TRUE(result.get());
    auto db = PgConnection::Open(*url, error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->Run("SELECT count(*) FROM schema_version").Int(0, 0), 1);
}

TEST(PostgresStorageTest, ARestartedDatabaseIsTakenUpAgainWithoutALostRequest)
{
    std::string error;
    auto url = NewPostgresDatabase(error);
    ASSERT_TRUE(url) << error;
    auto store = OpenStorage(*url, 1, error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->AddAccount("ada", "$argon2id$a", "app", 1), 0);
    std::string verifier;
    ASSERT_EQ(store->FindVerifier("ada", verifier), 1); // the pool's one connection is open
    ASSERT_TRUE(RestartPostgres(error)) << error;
    EXPECT_EQ(store->FindVerifier("ada", verifier), 1) << "the first request after the restart";
    EXPECT_EQ(verifier, "$argon2id$a");
}

TEST(PostgresStorageTest, AnUnreachableDatabaseSaysWhy)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(
        OpenStorage("postgresql:///m?host=" + dir.path.string() + "&password=s3cret", 1, error));
    EXPECT_NE(error.find("cannot connect to postgresql://"), std::string::npos) << error;
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

} // namespace
} // namespace mirvella::server::testing
