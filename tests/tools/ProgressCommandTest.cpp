// mirvella-tool progress and level, run in-process on a temporary data directory with its own
// small resources folder: the JSON a learner's progress prints as, and packs that travel
// between two data directories.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/persistence/Keys.h"
#include "platform/codec/Nrbf.h"
#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/mirvella-tool/Commands.h"

namespace mirvella::tool {
namespace {

namespace fs = std::filesystem;

// Gives each test its own root with a resources folder and two data folders, a and b. The folders
// start empty: a store exists in one after Store() has been called for it, which lets a test also
// run a command on a folder without a store.
class ProgressCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TempFolder("mirvella-progress-test-");
        for (const char* lang : {"0", "1", "2"}) {
            fs::create_directories(root / "resources/Languages" / lang);
            std::ofstream(root / "resources/Languages" / lang / "interface") << "text\n";
        }
        fs::create_directories(root / "a");
        fs::create_directories(root / "b");
    }
    void TearDown() override { fs::remove_all(root); }

    // A store in folder `name` with the profile learning language 2 over 4 levels of section 0.
    store::Preferences Store(const std::string& name)
    {
        // Where the stored values matter, the test flushes the returned store and lets it go out
        // of scope before a command opens the same file by itself.
        std::string error;
        auto prefs = store::Preferences::Open(root / name / "prefs.sqlite", error);
        EXPECT_TRUE(prefs) << error;
        prefs->WriteInt("0_dest", 2);
        prefs->WriteInt(persistence::LevelCountKey(0, 0), 4);
        prefs->WriteInt(persistence::LevelCountKey(2, 0), 4);
        return std::move(*prefs);
    }

    std::string Dir(const std::string& name) { return (root / name).string(); }
    std::string Resources() { return (root / "resources").string(); }

    fs::path root;
};

TEST_F(ProgressCommandTest, PrintsEveryLevelAndTheFavouritesAfterTheAppsOwnLoad)
{
    {
        // Six of 30 records have state 1, which is 6 / 30 = 20 %. The command should therefore
        // print a total of 20 and a levelAmount of 30 - 6 = 24 for level 0, and level 1 should
        // turn from closed (0, as level 2 still is) to state 1.
        auto prefs = Store("a");
        std::vector<phraseState2> records(30);
        for (int i = 0; i < 6; ++i)
            records[static_cast<size_t>(i)].state = 1; // 20 %: level 1 opens
        prefs.WriteString(persistence::RecordKey(0, 2, 0), codec::ObjectToString(records));
        prefs.WriteInt(persistence::StateKey(persistence::RecordKey(0, 2, 0)), 102);
        prefs.WriteString(persistence::FavKey(0, 2, 0), "7=000AG");
        prefs.Flush();
    }
    Output result = RunGroup(ProgressCommand, {"--data-dir", Dir("a"), "--resources", Resources()});
    ASSERT_EQ(result.code, kExitOk) << result.err;
    auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["lang"], 2);
    ASSERT_EQ(json["levels"].size(), 4u);
    EXPECT_EQ(json["levels"][0]["state"], 102);
    EXPECT_EQ(json["levels"][0]["stars"], 1);
    EXPECT_EQ(json["levels"][0]["status"], 2);
    EXPECT_EQ(json["levels"][0]["total"], 20);
    EXPECT_EQ(json["levels"][0]["levelAmount"], 24);
    EXPECT_EQ(json["levels"][1]["state"], 1);
    EXPECT_EQ(json["levels"][2]["state"], 0);
    ASSERT_EQ(json["favourites"].size(), 1u);
    EXPECT_EQ(json["favourites"][0]["phrases"], (std::vector<int>{0, 6}));
    EXPECT_EQ(json["favourites"][0]["ratings"][0], (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(json["favState"]["total"], 50);

    // The load opened level 1 in the store, as the app would.
    std::string error;
    auto prefs = store::Preferences::Open(root / "a" / "prefs.sqlite", error);
    EXPECT_TRUE(prefs->Exists(persistence::RecordKey(0, 2, 1)));
}

// One command line that must fail. A word such as "@a" stands for that folder under the test's
// root, whose path is not known until SetUp has run. Malformed or incomplete words expect
// kExitUsage; well-formed words that cannot be carried out expect kExitFailed.
struct UsageCase {
    const char* name;
    std::vector<std::string> words;
    int code;
};

void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<UsageCase> UsageCases()
{
    return {
        {"NoDataDir", {}, kExitUsage},
        {"SectionTwo", {"--data-dir", "@a", "--section", "2"}, kExitUsage},
        {"LanguageNotANumber", {"--data-dir", "@a", "--lang", "x"}, kExitUsage},
        {"StrayArgument", {"--data-dir", "@a", "extra"}, kExitUsage},
        {"NoStoreInTheDirectory", {"--data-dir", "@b"}, kExitFailed},
        {"LanguageTheAppDoesNotHave", {"--data-dir", "@a", "--lang", "7"}, kExitFailed},
    };
}

// The base fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class ProgressCommandUsageTest : public ProgressCommandTest,
                                 public ::testing::WithParamInterface<UsageCase> { };

TEST_P(ProgressCommandUsageTest, FailsWithAMessageAndNoOutput)
{
    // Folder a gets a store in every case, so a failure there comes from the words under test; b
    // stays without one for NoStoreInTheDirectory.
    Store("a");
    std::vector<std::string> words;
    for (const std::string& word : GetParam().words)
        words.push_back(word.rfind("@", 0) == 0 ? Dir(word.substr(1)) : word);
    words.push_back("--resources");
    words.push_back(Resources());
    Output result = RunGroup(ProgressCommand, words);
    EXPECT_EQ(result.code, GetParam().code);
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find("mirvella-tool"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(ProgressCommand, ProgressCommandUsageTest,
    ::testing::ValuesIn(UsageCases()),
    [](const auto& info) { return std::string(info.param.name); });

// Packs a level from a, unpacks it into b through stdin, then offers b the same pack again. The
// second attempt must fail and leave the stored values alone.
TEST_F(ProgressCommandTest, ALevelPackTravelsToAnotherDataDirectoryOnce)
{
    std::vector<phraseState2> records(2);
    records[0].questionIter = 40;
    records[0].learn = {1, 3};
    records[0].btime = 300000000;
    {
        auto prefs = Store("a");
        // The level number joins section and level as 1 * 1000 + 3 = 1003. The command's key
        // appends two digits for the language: 1003 * 100 + 2 = 100302.
        prefs.WriteString(persistence::RecordKey(0, 2, 1003), codec::ObjectToString(records));
        prefs.Flush();
        // The receiving store is created with its level counts but without records for this level,
        // so the first unpack has nothing in its way.
        Store("b").Flush();
    }
    const std::string key = "100302"; // section 1, level 3, language 2
    Output pack = RunGroup(LevelCommand,
        {"pack", "--data-dir", Dir("a"), "--level-key", key, "--resources", Resources()});
    ASSERT_EQ(pack.code, kExitOk) << pack.err;
    Output unpack = RunGroup(LevelCommand,
        {"unpack", "--data-dir", Dir("b"), "--level-key", key, "--resources", Resources()},
        pack.out);
    ASSERT_EQ(unpack.code, kExitOk) << unpack.err;
    EXPECT_EQ(unpack.out, "stored\n");
    Output again = RunGroup(LevelCommand,
        {"unpack", "--data-dir", Dir("b"), "--level-key", key, "--resources", Resources()},
        pack.out);
    EXPECT_EQ(again.code, kExitFailed);

    std::string error;
    auto prefs = store::Preferences::Open(root / "b" / "prefs.sqlite", error);
    auto list = codec::StringToObject(prefs->ReadString(persistence::RecordKey(0, 2, 1003), ""));
    ASSERT_TRUE(list);
    EXPECT_EQ(std::get<std::vector<phraseState2>>(*list), records);
    // The count equals the questionIter of 40 in the pack. It is read after the refused second
    // unpack, so a pack counted twice would show here as 80.
    EXPECT_EQ(prefs->ReadInt("0_iter", 0), 40);
}

// Key 502 is level 5 in language 2, for which nothing was written. Stdout must stay empty as well,
// so that a failed pack leaves no partial data in a pipe.
TEST_F(ProgressCommandTest, ALevelWithoutRecordsHasNoPack)
{
    Store("a").Flush();
    Output pack = RunGroup(LevelCommand,
        {"pack", "--data-dir", Dir("a"), "--level-key", "502", "--resources", Resources()});
    EXPECT_EQ(pack.code, kExitFailed);
    EXPECT_TRUE(pack.out.empty());
}

TEST_F(ProgressCommandTest, CommandsWithoutSecretsNeverMakeOrTouchCredentialFiles)
{
    {
        auto prefs = Store("a");
        // Three default records at level 5 are enough for key 502 to have something to pack, so
        // the pack command below can succeed.
        prefs.WriteString(
            persistence::RecordKey(0, 2, 5), codec::ObjectToString(std::vector<phraseState2>(3)));
        prefs.Flush();
    }
    // Runs progress, pack and unpack on folder a. The unpack gets text that is no archive and must
    // fail, so the failing path is covered too. It is called twice: first with no credential
    // files, then with a credential store whose key was deleted.
    auto runAll = [&] {
        const std::vector<std::string> level
            = {"--data-dir", Dir("a"), "--level-key", "502", "--resources", Resources()};
        std::vector<std::string> pack = level, unpack = level;
        // The verb has to come before the options, so it is inserted at the front of each copy.
        pack.insert(pack.begin(), "pack");
        unpack.insert(unpack.begin(), "unpack");
        EXPECT_EQ(
            RunGroup(ProgressCommand, {"--data-dir", Dir("a"), "--resources", Resources()}).code,
            kExitOk);
        EXPECT_EQ(RunGroup(LevelCommand, pack).code, kExitOk);
        EXPECT_EQ(RunGroup(LevelCommand, unpack, "not an archive").code, kExitFailed);
    };
    runAll();
    EXPECT_FALSE(fs::exists(root / "a" / "credentials.key"));
    EXPECT_FALSE(fs::exists(root / "a" / "credentials.sqlite"));

    // A credential store whose key is gone stays as it is: no new key is made beside it.
    {
        std::string error;
        // The inner block closes the credential store before its key is removed and its file is
        // read, so the bytes compared later are those of a closed store.
        auto credentials = store::Credentials::Open(root / "a", error);
        ASSERT_TRUE(credentials) << error;
        ASSERT_TRUE(credentials->Write("0_pass", "secret"));
    }
    fs::remove(root / "a" / "credentials.key");
    const std::string values = Slurp(root / "a" / "credentials.sqlite");
    runAll();
    EXPECT_FALSE(fs::exists(root / "a" / "credentials.key"));
    // EXPECT_TRUE on the comparison keeps a failure from printing the binary content of both
    // files, as EXPECT_EQ would.
    EXPECT_TRUE(Slurp(root / "a" / "credentials.sqlite") == values);
}

// A failing command line and a part of the text it must write to stderr; "@a" and "@b" stand for
// folders as in UsageCase.
struct LevelMessageCase {
    const char* name;
    std::vector<std::string> words;
    std::string message;
};

void PrintTo(const LevelMessageCase& c, std::ostream* os)
{
    *os << c.name;
}

// 200000 is the first number outside the range, and 102 is a valid key (level 1, language 2)
// without records. The last case names folder b as resources: it exists but has no Languages
// folder. Its expected message starts in the middle of a path because the part before it differs
// on each run.
std::vector<LevelMessageCase> LevelMessageCases()
{
    return {
        {"KeyNotANumber", {"pack", "--data-dir", "@a", "--level-key", "abc"},
            "--level-key needs a number from 0 to 199999"},
        {"KeyOnePastTheLast", {"pack", "--data-dir", "@a", "--level-key", "200000"},
            "--level-key needs a number from 0 to 199999"},
        {"NoKey", {"pack", "--data-dir", "@a"}, "level needs --level-key K"},
        {"NoRecords", {"pack", "--data-dir", "@a", "--level-key", "102"},
            "level key 102 of profile 0 has no records to pack"},
        {"ResourcesWithoutLanguages",
            {"pack", "--data-dir", "@a", "--level-key", "102", "--resources", "@b"},
            "/Languages/0/interface\"; name the app's resources folder with --resources DIR"},
    };
}

class LevelMessageTest : public ProgressCommandTest,
                         public ::testing::WithParamInterface<LevelMessageCase> { };

TEST_P(LevelMessageTest, SaysWhatIsWrongOnce)
{
    Store("a").Flush();
    std::vector<std::string> words;
    for (const std::string& word : GetParam().words)
        words.push_back(word.rfind("@", 0) == 0 ? Dir(word.substr(1)) : word);
    // The test's own resources are added just when the case does not name a folder, so
    // ResourcesWithoutLanguages keeps its "@b".
    if (std::find(words.begin(), words.end(), "--resources") == words.end()) {
        words.push_back("--resources");
        words.push_back(Resources());
    }
    Output result = RunGroup(LevelCommand, words);
    EXPECT_NE(result.code, kExitOk);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // Counts how often the program's prefix occurs, moving on one character after each hit.
    // Exactly one means the error was not reported a second time on its way out.
    size_t errors = 0;
    for (size_t at = result.err.find("mirvella-tool: "); at != std::string::npos;
         at = result.err.find("mirvella-tool: ", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << result.err;
}

INSTANTIATE_TEST_SUITE_P(ProgressCommand, LevelMessageTest,
    ::testing::ValuesIn(LevelMessageCases()),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::tool
