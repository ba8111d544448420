// The list screens walked in the mirvella program itself, headless, against the real server in
// the test's process: section → part → level → mode and back with the back key at every step,
// the favourites' mode list, and the download item fetching the levels the device lacks (the
// download view's bar is drawn by the messages work; here the download's run and result count).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/controller/Main.h"
#include "app/learning/CatalogueRules.h"
#include "app/persistence/Keys.h"
#include "platform/store/Preferences.h"
#include "tests/support/LocalServer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDevice.h"

namespace mirvella::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSrc = 0;       // English
constexpr int kDest = 2;      // Spanish
constexpr int kOnDevice = 22; // levels of section 0 already downloaded: the first two parts

using Outcome = ProgramOutcome;

class ListJourneyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The levels the device lacks, in both languages.
        for (int level = kOnDevice; level < 350; ++level)
            for (int lang : {kSrc, kDest})
                WriteFile(
                    server.config.contentDir / std::to_string(learning::LevelKey(0, level, lang)),
                    "phrase " + std::to_string(level) + "\nline two\n");
        ASSERT_TRUE(server.Start());
        fs::create_directories(data);
        std::string error;
        auto prefs = store::Preferences::Open(data / "prefs.sqlite", error);
        ASSERT_TRUE(prefs) << error;
        prefs->WriteInt("info_time", 1);
        prefs->WriteInt("ver", 2);
        prefs->WriteInt("0_src", kSrc);
        prefs->WriteInt("0_dest", kDest);
        prefs->WriteInt("0_help", 1); // the first-level hint seen: its message needs the hints
        for (int lang : {kSrc, kDest})
            prefs->WriteInt(persistence::LevelCountKey(lang, 0), kOnDevice);
        ASSERT_TRUE(prefs->Flush());
    }

    Outcome Run(const std::string& script) const
    {
        const HeadlessDevice device{dir.path, data, server.SiteUrl(), server.Certs().caFile, {}};
        return device.RunScript(script);
    }

    int StoredInt(const std::string& key)
    {
        std::string error;
        auto prefs = store::Preferences::Open(data / "prefs.sqlite", error);
        return prefs ? prefs->ReadInt(key, -1) : -2;
    }

    LocalServer server{2};
    TempDir dir;
    fs::path data = dir.path / "data";
};

TEST_F(ListJourneyTest, WalksDownToTheModesAndBackWithTheBackKeyAtEveryStep)
{
    const Outcome run = Run(R"(frame 1
wait 6
expect-state 95
expect-text Spanish
tap-text Words
wait 1
expect-state 105
expect-text Part 1
tap-text Part 1
wait 1
expect-state 115
expect-text Level 1
tap-text Level 1
wait 1
expect-state 125
expect-text Learn
back
frame 2
expect-state 115
back
wait 1
expect-state 105
tap-text Favourites
wait 1
expect-state 125
expect-text Favourites
back
frame 2
expect-state 105
back
frame 2
expect-state 95
back
frame 2
expect-state 95
)");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(ListJourneyTest, TheHeadButtonsClimbBackAsTheBackKeyDoes)
{
    const Outcome run = Run(R"(frame 1
wait 6
tap-text Words
wait 1
tap-text Part 1
wait 1
expect-state 115
expect-text Part 1
tap-text Level 1
wait 1
expect-state 125
tap-node Canvas/List/Head/ButtonTitleIcon
frame 2
expect-state 115
tap-node Canvas/List/Head/ButtonTitleIcon
frame 2
expect-state 105
tap-node Canvas/List/Head/ButtonTitleIcon
frame 2
expect-state 95
)");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(ListJourneyTest, TheDownloadItemFetchesTheMissingLevelsAndTheCatalogueReloads)
{
    const Outcome run = Run(R"(frame 1
wait 6
tap-text Words
wait 1
expect-state 105
expect-text Part 2
tap-text Download more levels
frame 100
expect-state 45
frame 1000
expect-state 45
wait 60
expect-state 105
)");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StoredInt(persistence::LevelCountKey(kSrc, 0)), 350);
    EXPECT_EQ(StoredInt(persistence::LevelCountKey(kDest, 0)), 350);

    // Every level is there now: the last part is listed and the download item is gone.
    const Outcome after = Run(R"(frame 1
wait 6
tap-text Words
wait 1
expect-state 105
expect-text Part 20
tap-text Download more levels
)");
    EXPECT_EQ(after.exitCode, 1) << after.output;
    EXPECT_NE(after.output.find("line 7"), std::string::npos) << after.output;
}

} // namespace
} // namespace mirvella::testing
