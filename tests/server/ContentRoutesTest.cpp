// The routes that need no account: level files by level key, the info text, event reports.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "server/LevelFiles.h"
#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

// Checks the routes that work without an account by putting files into the test server's folders
// and fetching them back, and checks the parsing of level keys directly through ParseLevelKey.
// Settings such as the recheck time, the report limit and the base path are changed on
// server.config before Start, which is why some tests start the server themselves. Reports are
// sent over HTTP but read back through KeptReports, so these tests see both the answer and what
// was stored. This helper closes its file before returning, so the next request finds the full
// text.
void WriteFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// One row of the key table. The name becomes part of the Google Test case name, so it must be
// unique and hold only letters, digits or underscores. An empty expected value means the key must
// be refused.
struct KeyCase {
    const char* name;
    const char* text;
    FavouritesKeys favourites;
    std::optional<int> expected;
};

// Google Test finds this overload through the namespace of KeyCase and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

// A key is level * 100 + language, plus 100000 for phrases: 100502 is phrases, level 5, language
// 2, and 34909 is words, level 349, language 9. Both sides of a limit are listed, such as 34909
// and 35000 for words or 120904 and 121000 for phrases. Level 991 holds favourites, so 99101 is
// refused and 199104 accepted because of the mode given.
const KeyCase kKeyCases[] = {
    {"Empty", "", FavouritesKeys::Accepted, std::nullopt},
    {"Sign", "+100", FavouritesKeys::Accepted, std::nullopt},
    {"Negative", "-100", FavouritesKeys::Accepted, std::nullopt},
    {"LeadingZero", "0100", FavouritesKeys::Accepted, std::nullopt},
    {"TrailingText", "100a", FavouritesKeys::Accepted, std::nullopt},
    {"Spaces", " 100", FavouritesKeys::Accepted, std::nullopt},
    {"TooLong", "10000000", FavouritesKeys::Accepted, std::nullopt},
    {"LanguageTen", "110", FavouritesKeys::Accepted, std::nullopt},
    {"SectionTwo", "200000", FavouritesKeys::Accepted, std::nullopt},
    {"WordsLevel350", "35000", FavouritesKeys::Accepted, std::nullopt},
    {"PhrasesLevel210", "121000", FavouritesKeys::Accepted, std::nullopt},
    {"FavouritesRefused", "99101", FavouritesKeys::Refused, std::nullopt},
    {"Level992", "99200", FavouritesKeys::Accepted, std::nullopt},
    {"Zero", "0", FavouritesKeys::Refused, 0},
    {"WordsLevel349Language9", "34909", FavouritesKeys::Refused, 34909},
    {"PhrasesLevel5Language2", "100502", FavouritesKeys::Refused, 100502},
    {"PhrasesLevel209", "120904", FavouritesKeys::Refused, 120904},
    {"FavouritesAccepted", "199104", FavouritesKeys::Accepted, 199104},
};

class LevelKeyTest : public ::testing::TestWithParam<KeyCase> { };

TEST_P(LevelKeyTest, MatchesTable)
{
    // Both sides are optionals, so the key "0" must give a present 0, which is different from no
    // value.
    EXPECT_EQ(ParseLevelKey(GetParam().text, GetParam().favourites), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, LevelKeyTest, ::testing::ValuesIn(kKeyCases),
    [](const auto& info) { return std::string(info.param.name); });

class ContentRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(server.config.contentDir / "100502", "hola|buenas\nhasta luego\n");
        WriteFile(server.config.contentDir / "0", "hello\n");
        // The target of the ".." paths in BadLevelPathsAreNotFound; if one of them got through,
        // this text would come back instead of a 404.
        WriteFile(server.Root() / "outside", "secret\n");
        // With no wait between rechecks, a changed level file can be noticed on the very next
        // request, as ARebuiltLevelFileIsServedAnew needs.
        server.config.levelRecheck = std::chrono::milliseconds(0);
        ASSERT_TRUE(server.Start());
    }
    TestServer server;
};

TEST_F(ContentRoutesTest, LevelFilesAreServedByKey)
{
    EXPECT_EQ(server.Get("base/com.TambleStudios.Mirvella/100502"), "hola|buenas\nhasta luego\n");
    EXPECT_EQ(server.Get("base/com.TambleStudios.Mirvella/0"), "hello\n");
}

TEST_F(ContentRoutesTest, ARebuiltLevelFileIsServedAnew)
{
    // This first request makes the server read the old text, so the later one shows that it does
    // not go on serving it.
    ASSERT_EQ(server.Get("base/com.TambleStudios.Mirvella/0"), "hello\n");
    WriteFile(server.config.contentDir / "0", "hello|hi\n");
    EXPECT_EQ(server.Get("base/com.TambleStudios.Mirvella/0"), "hello|hi\n");
}

TEST_F(ContentRoutesTest, BadLevelPathsAreNotFound)
{
    // Besides the missing file, these cover a leading zero, a level out of range, a favourites
    // key, plain and encoded ways out of the folder, a suffix, another app, and a missing app or
    // key.
    for (const char* path :
        {"base/com.TambleStudios.Mirvella/100503", // no such file
            "base/com.TambleStudios.Mirvella/0100502", "base/com.TambleStudios.Mirvella/35000",
            "base/com.TambleStudios.Mirvella/99100", "base/com.TambleStudios.Mirvella/..%2Foutside",
            "base/com.TambleStudios.Mirvella/../outside",
            "base/com.TambleStudios.Mirvella/100502.dat", "base/com.example.Other/100502",
            "base/100502", "base/com.TambleStudios.Mirvella/"}) {
        EXPECT_EQ(server.Get(path), "HTTP 404") << path;
    }
}

TEST_F(ContentRoutesTest, OnlyTheBasePathIsServed)
{
    auto client = server.Client();
    // The client is used directly because server.Get puts the configured base path in front of its
    // argument.
    auto result = client->Get("/other/base/com.TambleStudios.Mirvella/0");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
}

TEST_F(ContentRoutesTest, InfoTextIsServedAsTheOperatorEditsIt)
{
    std::string starter = server.Get("info/0/0");
    // rfind with position 0 can match only at the start, so this tests for the prefix "# ". The
    // text is there before the test has written any info.txt.
    EXPECT_EQ(starter.rfind("# ", 0), 0u) << "a starter line the app ignores";
    WriteFile(server.config.dataDir / "info.txt", "base|7|100,201\nadvert|3|Hi|Privet\n");
    EXPECT_EQ(server.Get("info/6/2"), "base|7|100,201\nadvert|3|Hi|Privet\n");
    EXPECT_EQ(server.Get("info/x/2"), "HTTP 404");
    EXPECT_EQ(server.Get("info/6"), "HTTP 404");
    // Edits and removal both take effect while the server runs, without a restart.
    std::filesystem::remove(server.config.dataDir / "info.txt");
    EXPECT_EQ(server.Get("info/6/2"), "HTTP 404");
}

class ReportsRouteTest : public ::testing::TestWithParam<Store> {
protected:
    TestServer server{GetParam()};
};

TEST_P(ReportsRouteTest, ReportsAreKeptAndTheOldestDropped)
{
    // With room for 3, sending reports 1 to 5 drops 1 and 2; the rest are listed newest first as
    // 5, 4, 3.
    server.config.maxReports = 3;
    ASSERT_TRUE(server.Start());
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(server.Get("log.php?log=download_error_" + std::to_string(i)), "0");
    EXPECT_EQ(server.KeptReports(),
        (std::vector<std::string>{"download_error_5", "download_error_4", "download_error_3"}));
}

TEST_P(ReportsRouteTest, OnlyShortTextsOfLettersDigitsAndUnderscoreAreKept)
{
    ASSERT_TRUE(server.Start());
    for (const std::string& bad :
        std::vector<std::string>{"log.php", "log.php?log=", "log.php?log=a-b", "log.php?log=a%20b",
            "log.php?log=%27%3B--", "log.php?log=" + std::string(65, 'a'), "log.php?log=a&log=b"}) {
        EXPECT_EQ(server.Get(bad), "HTTP 400") << bad;
    }
    // Exactly 64 characters are accepted, while the 65 above are refused. The final list also
    // shows that no refused text was stored.
    EXPECT_EQ(server.Get("log.php?log=" + std::string(64, 'a')), "0");
    EXPECT_EQ(server.Get("log.php?log=download_stuck_127"), "0");
    EXPECT_EQ(server.KeptReports(),
        (std::vector<std::string>{"download_stuck_127", std::string(64, 'a')}));
}

INSTANTIATE_TEST_SUITE_P(Stores, ReportsRouteTest, ::testing::ValuesIn(kStores), StoreCaseName);

TEST(BasePathTest, AnotherBasePathMovesEveryRoute)
{
    TestServer server;
    server.config.basePath = "/apps/mirvella/";
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the server starts.
    std::ofstream(server.config.contentDir / "0") << "hello\n";
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.Get("base/com.TambleStudios.Mirvella/0"), "hello\n");
    auto result = server.Client()->Get("/mirvella/base/com.TambleStudios.Mirvella/0");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
}

} // namespace
} // namespace mirvella::server::testing
