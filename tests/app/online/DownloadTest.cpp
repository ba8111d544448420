// The level download against the real server: files land in the phrase service's folder, the
// section's counts grow level by level, the journal records the stages, and failures show their
// code and are reported.
#include "tests/app/online/OnlineFixture.h"
#include "tests/support/MessageProbe.h"

namespace mirvella::testing {
namespace {

constexpr int kSrc = 0;
constexpr int kDest = 2;

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without a server.
        ASSERT_TRUE(server.Start());
        device = std::make_unique<Device>(server.Certs(), server.SiteUrl());
        // The languages are stored before Started(), which is how the app comes up with the pair
        // that the keys below assume.
        device->prefs->WriteInt("0_src", kSrc);
        device->prefs->WriteInt("0_dest", kDest);
        device->Started();
    }

    // Level counts of the section on the device and the section's end for both languages.
    void Section(int nativeCount, int learnedCount, int limit)
    {
        // The counts go to the store first and DictionaryLevels() follows; the limits are then
        // written straight into gameLevelsMax, for section 0 only.
        device->SetLevelCount(kSrc, 0, nativeCount);
        device->SetLevelCount(kDest, 0, learnedCount);
        Main& main = *device->main;
        main.DictionaryLevels();
        main.gameLevelsMax[kSrc][0] = limit;
        main.gameLevelsMax[kDest][0] = limit;
    }

    // The download screen from its start handler until it leaves state 45.
    bool RunDownload()
    {
        // PartActionDownload() must have run before this, since it leaves the app in state 40 with
        // the list built. The result tells whether state 45 was left; the caller then checks which
        // state came next.
        Main& main = *device->main;
        EXPECT_EQ(main.state, 40);
        main.GameDownloadInit();
        EXPECT_EQ(main.state, 45);
        return device->RunUntil([&] { main.GameDownload(); }, [&] { return main.state != 45; });
    }

    // The last two digits of a key are the language and the rest is section and level: 202 becomes
    // 2 and 2, 1302 becomes 13 and 2.
    fs::path LevelFile(int key) const
    {
        return device->dir / "data" / device::PhraseService::LevelFileName(key / 100, key % 100);
    }

    // Binary mode keeps line ends as they arrived. A missing file reads as an empty string, so a
    // match with real text also proves that the file exists.
    std::string FileText(int key) const
    {
        std::ifstream in(LevelFile(key), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Members are destroyed in reverse order, so the device goes before the server it talks to.
    OnlineServer server;
    std::unique_ptr<Device> device;
};

TEST_F(DownloadTest, TheListFollowsTheNativeLanguageFirst)
{
    Section(10, 12, 15);
    device->main->PartActionDownload(0);
    EXPECT_EQ(device->main->downloadData.levels,
        (std::vector<int>{1000, 1100, 1200, 1202, 1300, 1302, 1400, 1402}));
    // The journal opens with its two lowest bits set, before the download screen has started.
    EXPECT_EQ(device->prefs->ReadInt("log", 0), 3);
    EXPECT_EQ(device->main->state, 40);
}

TEST_F(DownloadTest, MoreLevelsArriveAndAreCounted)
{
    // Language 0 has levels 0 and 1, language 2 only level 0, so level 1 is needed for language 2
    // and level 2 for both.
    Section(2, 1, 3);
    for (int key : {102, 200, 202})
        server.SetLevelFile(key, "phrase of " + std::to_string(key) + "\nsecond|variant\n");
    Main& main = *device->main;
    main.PartActionDownload(0);
    ASSERT_EQ(main.downloadData.levels, (std::vector<int>{102, 200, 202}));
    ASSERT_TRUE(RunDownload());
    EXPECT_EQ(main.state, 50) << "the catalogue is loaded again";
    EXPECT_FLOAT_EQ(main.downloadBar, 1.0f);
    for (int key : {102, 200, 202})
        EXPECT_EQ(FileText(key), "phrase of " + std::to_string(key) + "\nsecond|variant\n");
    EXPECT_EQ(device->prefs->ReadInt(persistence::LevelCountKey(kSrc, 0), 0), 3);
    EXPECT_EQ(device->prefs->ReadInt(persistence::LevelCountKey(kDest, 0), 0), 3);
    EXPECT_FALSE(device->prefs->Exists("log"));
}

TEST_F(DownloadTest, TheSameNativeAndLearnedLanguageFetchesAndCountsEachLevelOnce)
{
    Main& main = *device->main;
    // Only the running app is changed; the store still names language 0 as the native one.
    main.gameLangSrc = kDest;
    device->SetLevelCount(kDest, 0, 1);
    main.DictionaryLevels();
    main.gameLevelsMax[kDest][0] = 3;
    for (int key : {102, 202})
        server.SetLevelFile(key, "phrase of " + std::to_string(key) + "\n");
    main.PartActionDownload(0);
    ASSERT_EQ(main.downloadData.levels, (std::vector<int>{102, 202}));
    ASSERT_TRUE(RunDownload());
    EXPECT_EQ(main.state, 50);
    EXPECT_EQ(FileText(202), "phrase of 202\n");
    // Each file counts once: 1 + 2 gives 3, where counting for both roles would go beyond the
    // limit.
    EXPECT_EQ(device->prefs->ReadInt(persistence::LevelCountKey(kDest, 0), 0), 3);
    EXPECT_EQ(main.gameLangLevels[kDest], 3);
}

// The list never holds such a file today; the count's own rule is what keeps the levels
// gapless, so it is tested without the list in front of it.
TEST_F(DownloadTest, AFileThatIsNotItsLanguagesNextLevelLeavesTheCount)
{
    Section(1, 1, 3);
    for (int key : {102, 202})
        server.SetLevelFile(key, "phrase of " + std::to_string(key) + "\n");
    Main& main = *device->main;
    main.PartActionDownload(0);
    main.downloadData.levels = {202, 102}; // level 2 before the missing level 1
    ASSERT_TRUE(RunDownload());
    EXPECT_EQ(main.state, 50);
    EXPECT_EQ(FileText(202), "phrase of 202\n");
    // 202 arrives while level 1 is due, so it is stored but not counted. 102 then raises the count
    // from 1 to 2, and the earlier 202 is not looked at again.
    EXPECT_EQ(device->prefs->ReadInt(persistence::LevelCountKey(kDest, 0), 0), 2);
    EXPECT_EQ(device->prefs->ReadInt(persistence::LevelCountKey(kSrc, 0), 0), 1);
}

TEST_F(DownloadTest, TheJournalHoldsEveryStageUntilTheDownloadEnds)
{
    Section(0, 1, 2);
    for (int key : {0, 100, 102})
        server.SetLevelFile(key, "x\n");
    Main& main = *device->main;
    main.PartActionDownload(0);
    main.GameDownloadInit();
    std::vector<int> seen;
    int r = 0;
    ASSERT_TRUE(device->RunUntil(
        [&] {
            // Download() is driven directly because GameDownload() removes the journal at the
            // finish, before its last value could be read.
            r = main.Download();
            int log = device->prefs->ReadInt("log", 0);
            // Only changes are kept, so neighbouring entries of seen differ.
            if (seen.empty() || seen.back() != log)
                seen.push_back(log);
        },
        [&] { return r != 0; }));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(seen.back(), 255) << "every stage of a more-levels download";
    // Each value must contain the bits of the one before it: 7 after 3 would pass, as 7 & 3 is 3,
    // but 4 after 3 would fail, as 4 & 3 is 0.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i] & seen[i - 1], seen[i - 1]) << "bits are only ever added";
    main.GameDownload(); // finished: the journal goes
    EXPECT_FALSE(device->prefs->Exists("log"));
}

TEST_F(DownloadTest, AnEmptyListFinishesAtOnceWithAFullBar)
{
    Section(5, 5, 5);
    Main& main = *device->main;
    main.PartActionDownload(0);
    EXPECT_TRUE(main.downloadData.levels.empty());
    ASSERT_TRUE(RunDownload());
    EXPECT_EQ(main.state, 50);
    EXPECT_FLOAT_EQ(main.downloadBar, 1.0f);
    EXPECT_EQ(device->http->Running(), 0u) << "nothing was requested";
    EXPECT_FALSE(device->prefs->Exists("log"));
}

// The server publishes its levels one by one: a level it does not have yet, after some arrived,
// ends the download as done with what came.
TEST_F(DownloadTest, ALevelTheServerLacksEndsTheDownloadWithWhatArrived)
{
    Section(2, 1, 3);
    server.SetLevelFile(102, "first\n"); // 200 and 202 are missing on the server
    Main& main = *device->main;
    main.PartActionDownload(0);
    ASSERT_TRUE(RunDownload());
    EXPECT_EQ(main.state, 50);
    EXPECT_EQ(main.stateMessage, 0) << "no failure is shown";
    EXPECT_EQ(FileText(102), "first\n");
    EXPECT_FALSE(fs::exists(LevelFile(200))) << "an error body reached the data folder";
    // Only 102 arrived, so language 2 goes from 1 to 2 and language 0 keeps its 2 levels.
    EXPECT_EQ(device->prefs->ReadInt(persistence::LevelCountKey(kDest, 0), 0), 2);
    EXPECT_EQ(device->prefs->ReadInt(persistence::LevelCountKey(kSrc, 0), 0), 2);
    EXPECT_FLOAT_EQ(main.downloadBar, 1.0f);
    EXPECT_FALSE(device->prefs->Exists("log")) << "the download finished";
    // The device has to settle first, or an empty list could just mean that a report is still
    // under way.
    ASSERT_TRUE(device->Settle());
    EXPECT_TRUE(server.Reports().empty());
}

// When not even the first file is there, nothing new came (or the address is wrong): a failure.
TEST_F(DownloadTest, AMissingFirstFileStopsTheDownloadWithItsMessage)
{
    Section(2, 1, 3); // 102, 200 and 202 are all missing on the server
    Main& main = *device->main;
    main.PartActionDownload(0);
    ASSERT_TRUE(RunDownload());
    EXPECT_EQ(main.state, 49);
    EXPECT_FALSE(fs::exists(LevelFile(102))) << "an error body reached the data folder";
    EXPECT_EQ(device->prefs->ReadInt(persistence::LevelCountKey(kDest, 0), 0), 1);
    EXPECT_EQ(device->prefs->ReadInt(persistence::LevelCountKey(kSrc, 0), 0), 2);
    ASSERT_TRUE(testing::MessageText(main));
    // The number in brackets is the failure code; the report below carries the same one.
    EXPECT_EQ(*testing::MessageText(main), "[2] " + main.InterfaceText(127));
    EXPECT_TRUE(device->prefs->Exists("log")) << "the next intro reports it";
    ASSERT_TRUE(device->Settle());
    EXPECT_EQ(server.Reports(), (std::vector<std::string>{"download_error_2"}));
    ASSERT_EQ(testing::MessageButtons(main).size(), 1u);
    EXPECT_EQ(testing::MessageButtons(main)[0], main.InterfaceText(54));
    testing::PressMessageButton(main, 0);
    EXPECT_EQ(main.state, 50);
    EXPECT_EQ(main.stateMessage, 0);
}

TEST_F(DownloadTest, AFileOverItsDeadlineFailsWithEleven)
{
    // Both languages lack level 0, so the list is 0 and then 2; the deadline is missed on the
    // first.
    Section(0, 0, 1);
    server.SetLevelFile(0, "x\n");
    Main& main = *device->main;
    main.PartActionDownload(0);
    main.GameDownloadInit();
    main.GameDownload(); // the list is taken
    main.GameDownload(); // the first file is asked for
    // State 2 shows that the request is out. The clock is moved only after that, so that the jump
    // falls within the wait for this file.
    ASSERT_EQ(main.downloadData.state, 2);
    main.realTimeSinceStart += 181.0;
    main.GameDownload(); // polled before the answer could have been read
    ASSERT_TRUE(device->RunUntil([&] { main.GameDownload(); }, [&] { return main.state != 45; }));
    EXPECT_EQ(main.state, 49);
    ASSERT_TRUE(testing::MessageText(main));
    EXPECT_EQ(*testing::MessageText(main), "[11] " + main.InterfaceText(127));
    ASSERT_TRUE(device->Settle());
    EXPECT_EQ(server.Reports(), (std::vector<std::string>{"download_error_11"}));
}

TEST_F(DownloadTest, AnUnreachableServerFailsWithOne)
{
    Section(0, 0, 1);
    device->main->siteUrl = ClosedSiteUrl();
    device->main->PartActionDownload(0);
    ASSERT_TRUE(RunDownload());
    EXPECT_EQ(device->main->state, 49);
    EXPECT_EQ(*testing::MessageText(*device->main), "[1] " + device->main->InterfaceText(127));
}

TEST_F(DownloadTest, ADataUpdateReplacesChangedLevelsWithoutCounting)
{
    // Both languages have levels 0 to 2. Of the ids below, 100 and 202 fall inside, while 500 and
    // 600 are levels 5 and 6 and are left out.
    Section(3, 3, 350);
    Main& main = *device->main;
    // The folder is made by hand because the old file is placed before any download has run.
    fs::create_directories(LevelFile(100).parent_path());
    WriteFile(LevelFile(100), "old\n");
    server.SetLevelFile(100, "new\n");
    server.SetLevelFile(202, "new too\n");
    main.infoData.siteBaseIds = "100,202,500,600";
    main.infoData.siteBaseVersion = 7;
    main.infoData.siteBaseVersionNew = 8;
    main.PartActionDownload(1);
    EXPECT_EQ(main.downloadData.levels, (std::vector<int>{100, 202}));
    ASSERT_TRUE(RunDownload());
    EXPECT_EQ(main.state, 90);
    EXPECT_EQ(FileText(100), "new\n");
    EXPECT_EQ(FileText(202), "new too\n");
    EXPECT_EQ(device->prefs->ReadInt("base_ver", 0), 8);
    EXPECT_EQ(main.infoData.siteBaseVersion, 8);
    // The replaced levels were already counted, so both counts stay at 3.
    EXPECT_EQ(device->prefs->ReadInt(persistence::LevelCountKey(kSrc, 0), 0), 3);
    EXPECT_EQ(device->prefs->ReadInt(persistence::LevelCountKey(kDest, 0), 0), 3);
}

TEST_F(DownloadTest, ADataUpdateOfLevelsTheDeviceLacksStillStoresTheVersion)
{
    Section(2, 2, 350);
    Main& main = *device->main;
    // 500 and 502 are level 5, beyond the two levels on the device, and 100500 is level 5 of
    // section 1, so the list comes out empty.
    main.infoData.siteBaseIds = "500,502,100500";
    main.infoData.siteBaseVersionNew = 9;
    main.PartActionDownload(1);
    EXPECT_TRUE(main.downloadData.levels.empty());
    ASSERT_TRUE(RunDownload());
    EXPECT_EQ(main.state, 90);
    EXPECT_FLOAT_EQ(main.downloadBar, 1.0f);
    // The version is stored although nothing was fetched; otherwise the server's version would
    // stay newer than the device's own.
    EXPECT_EQ(device->prefs->ReadInt("base_ver", 0), 9);
    EXPECT_EQ(device->http->Running(), 0u);
}

TEST_F(DownloadTest, AFailedDataUpdateReturnsToTheSectionList)
{
    Section(2, 2, 350);
    Main& main = *device->main;
    // The server has no file for 100, so the first request already fails.
    main.infoData.siteBaseIds = "100";
    main.infoData.siteBaseVersionNew = 9;
    main.PartActionDownload(1);
    ASSERT_TRUE(RunDownload());
    EXPECT_EQ(main.state, 49);
    EXPECT_EQ(device->prefs->ReadInt("base_ver", 0), 0)
        << "the version stays until its levels arrive";
    testing::PressMessageButton(main, 0);
    // After a failure, a data update leads back to state 90, while a more-levels download goes to
    // 50.
    EXPECT_EQ(main.state, 90);
}

} // namespace
} // namespace mirvella::testing
