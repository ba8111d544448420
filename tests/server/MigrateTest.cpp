// `mirvella-server migrate`: a small SQLite file copied into PostgreSQL twice, the second run
// changing nothing and saying so, and a server on the copy answering every account as the old
// one did; and the mistakes it refuses before touching anything.

#include <gtest/gtest.h>

#include <map>

#include "server/Migrate.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/TestServer.h"
#include "tests/support/ProgramRun.h"

namespace mirvella::server::testing {
namespace {

using ::mirvella::testing::BuiltProgram;
using ::mirvella::testing::RunCommandLine;
using ::mirvella::testing::ShellQuoted;

// An account to be made on the old server. Level keys from 99000 to 99999 stand for a favourites
// pack, other keys for a level archive; see Pack.
struct Learner {
    std::string login;
    std::string password;
    std::vector<std::pair<int, int>> levels; // level key, stamp
};

// Three accounts and 2 + 0 + 3 = 5 packs, the numbers the verified line must report. bob has no
// packs and the third login is not ASCII, so an empty account and UTF-8 bytes are both carried
// across.
const std::vector<Learner> kLearners = {
    {"ada", "pw1", {{100, 57}, {100502, 812}}},
    {"bob", "pw2", {}},
    {"\xc3\xa9mile", "pw3", {{100, 3}, {99101, 4}, {200, 9}}},
};

std::string Pack(int level, int stamp)
{
    // Integer division picks the kind: 99101 / 1000 is 99 and gives favourites, while 100502 /
    // 1000 is 100 and gives a level archive.
    return level / 1000 == 99 ? AsString(FavouritesArchive(std::to_string(stamp) + "="))
                              : AsString(LevelArchive(2, stamp));
}

// Runs the built program from a command line, hence the quoting: the PostgreSQL URL holds &, which
// a shell would take as the end of a command.
std::string Migrate(const std::string& from, const std::string& to, int* outExit)
{
    auto run = RunCommandLine(BuiltProgram("server/mirvella-server") + " migrate --from "
        + ShellQuoted(from) + " --to " + ShellQuoted(to));
    *outExit = run.exitCode;
    return run.output;
}

TEST(MigrateTest, ASqliteFileIsCopiedOnceAndServedFromPostgresql)
{
    TestServer old;
    ASSERT_TRUE(old.Start());
    std::map<std::string, std::string> packs; // login and level: the archive as uploaded
    for (const Learner& learner : kLearners) {
        ASSERT_EQ(old.AddAccount(learner.login, learner.password), "0");
        for (auto [level, stamp] : learner.levels) {
            std::string pack = Pack(level, stamp);
            packs[learner.login + "/" + std::to_string(level)] = pack;
            ASSERT_EQ(old.PostParts("user/save",
                          SaveParts(learner.login, learner.password, std::to_string(level),
                              std::to_string(stamp), pack)),
                "0");
        }
    }
    // The answers are taken while the old server still runs, as they are the yardstick for the
    // copy below.
    std::map<std::string, std::string> states;
    for (const Learner& learner : kLearners)
        states[learner.login] = old.AccountState(learner.login, learner.password);
    // The server is stopped before its file is copied, but the object lives on: its database URL
    // and the secret in its data folder are needed further down.
    old.Stop();

    std::string error;
    auto target = NewPostgresDatabase(error);
    ASSERT_TRUE(target) << error;
    int exitCode = -1;
    std::string first = Migrate(old.DatabaseUrl(), *target, &exitCode);
    EXPECT_EQ(exitCode, 0) << first;
    EXPECT_NE(first.find("copied 3 of 3 accounts (3 changed)"), std::string::npos) << first;
    EXPECT_NE(first.find("verified: 3 accounts and 5 packs on both"), std::string::npos) << first;
    // The same copy again: all three accounts are gone through, yet none differs from what the
    // target holds, so the changed count is 0.
    std::string second = Migrate(old.DatabaseUrl(), *target, &exitCode);
    EXPECT_EQ(exitCode, 0) << second;
    EXPECT_NE(second.find("copied 3 of 3 accounts (0 changed)"), std::string::npos) << second;
    EXPECT_NE(second.find("nothing changed"), std::string::npos) << second;
    EXPECT_NE(second.find("verified: 3 accounts and 5 packs on both"), std::string::npos) << second;

    // A server on the copy, with the old one's secret, answers as the old one did.
    TestServer copy(Store::Sqlite);
    // Set before Start, so that the server opens the migrated PostgreSQL database although the
    // object was made with Store::Sqlite.
    copy.config.database = *target;
    copy.config.secretFile = old.config.dataDir / "server.secret";
    ASSERT_TRUE(copy.Start());
    for (const Learner& learner : kLearners) {
        EXPECT_EQ(copy.AccountState(learner.login, learner.password), states[learner.login]);
        // A wrong password must still fail, or the equal answers above could come from a server
        // that checks nothing.
        EXPECT_EQ(copy.AccountState(learner.login, "wrong"), "denied");
        for (auto [level, stamp] : learner.levels) {
            EXPECT_EQ(copy.PostForm("user/load",
                          {{"login", learner.login}, {"token", TokenOf(learner.password)},
                              {"level", std::to_string(level)}}),
                packs[learner.login + "/" + std::to_string(level)])
                << learner.login << " " << level;
        }
    }
}

TEST(MigrateTest, APostgresTargetThatDiffersFromTheSourceFailsTheVerification)
{
    TestServer old;
    ASSERT_TRUE(old.Start());
    ASSERT_EQ(old.AddAccount("ada", "pw1"), "0");
    old.Stop();
    std::string error;
    auto target = NewPostgresDatabase(error);
    ASSERT_TRUE(target) << error;
    {
        // The target already holds a learner the source does not.
        auto store = OpenStorage(*target, 1, error);
        ASSERT_TRUE(store) << error;
        // zed is in the target alone. With ada copied in beside it the target holds two accounts
        // against one in the source, and the verification has to notice.
        ASSERT_EQ(store->AddAccount("zed", "$argon2id$z", "app", 1), 0);
    }
    std::string migrated;
    auto tally = RunMigrate(
        {old.DatabaseUrl(), *target}, [&](const std::string& line) { migrated += line + "\n"; },
        error);
    EXPECT_FALSE(tally);
    EXPECT_NE(error.find("verification failed: the source holds 1 accounts"), std::string::npos)
        << error;
}

TEST(MigrateTest, ProgressIsToldAfterEveryBatchAndTheLastPartialOne)
{
    TempDir dir;
    const std::string from = "sqlite:" + (dir.path / "from.sqlite").string();
    const std::string to = "sqlite:" + (dir.path / "to.sqlite").string();
    std::string error;
    {
        auto source = OpenStorage(from, 1, error);
        ASSERT_TRUE(source) << error;
        std::vector<AccountRecord> accounts;
        // 501 is one more than the batch of 500 seen in the progress lines below, so the last
        // batch holds a single account.
        for (int i = 0; i < 501; ++i)
            accounts.push_back({"learner" + std::to_string(i), "$argon2id$v", "app", i, {}});
        int64_t changed = 0;
        ASSERT_TRUE(source->UpsertAccounts(accounts, changed));
    }
    std::vector<std::string> lines;
    auto tally = RunMigrate(
        {from, to}, [&](const std::string& line) { lines.push_back(line); }, error);
    ASSERT_TRUE(tally) << error;
    EXPECT_EQ(tally->accounts, 501);
    EXPECT_EQ(tally->changed, 501);
    std::vector<std::string> progress;
    for (const std::string& line : lines) {
        if (line.starts_with("copied "))
            progress.push_back(line);
    }
    // The counts are running totals: the second line says 501, not the 1 of its own batch.
    EXPECT_EQ(progress,
        (std::vector<std::string>{"copied 500 of 501 accounts (500 changed)",
            "copied 501 of 501 accounts (501 changed)"}));
}

struct MigrateArgsCase {
    const char* name;
    std::vector<std::string_view> args;
    const char* errorPart; // nullptr: parses
};

void PrintTo(const MigrateArgsCase& c, std::ostream* os)
{
    *os << c.name;
}

// The UnknownFlag and MissingValue rows also lack --to, so a bad flag or a missing value has to be
// reported ahead of the absent target.
const MigrateArgsCase kMigrateArgsCases[] = {
    {"NoTarget", {"--from", "sqlite:a"}, "--to is required"},
    {"NoSource", {"--to", "postgresql://h/m"}, "--from is required"},
    {"MissingValue", {"--from"}, "missing value after --from"},
    {"UnknownFlag", {"--from", "sqlite:a", "--into", "postgresql://h/m"}, "unknown flag --into"},
    {"NotADatabase", {"--from", "a.sqlite", "--to", "postgresql://h/m"}, "--from takes"},
    {"TheSameDatabase", {"--from", "sqlite:a", "--to", "sqlite:a"}, "the same database"},
    {"SqliteToPostgresql", {"--from", "sqlite:a", "--to", "postgresql://h/m"}, nullptr},
};

class MigrateArgsTest : public ::testing::TestWithParam<MigrateArgsCase> { };

TEST_P(MigrateArgsTest, MatchesTable)
{
    const auto& c = GetParam();
    std::string error;
    auto request = ParseMigrateArgs(c.args, error);
    if (c.errorPart) {
        EXPECT_FALSE(request);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    } else {
        EXPECT_TRUE(request) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Args, MigrateArgsTest, ::testing::ValuesIn(kMigrateArgsCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MigrateTest, AMissingSourceFileIsRefusedAndNotMade)
{
    TempDir dir;
    const auto missing = dir.path / "typo.sqlite";
    int exitCode = -1;
    std::string output
        = Migrate("sqlite:" + missing.string(), "sqlite:" + (dir.path / "b").string(), &exitCode);
    EXPECT_EQ(exitCode, 1) << output;
    EXPECT_NE(output.find("does not exist"), std::string::npos) << output;
    // SQLite by default creates a file it is asked to open, so a mistyped path could leave an
    // empty database behind and be copied as if it were real.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
} // namespace mirvella::server::testing
