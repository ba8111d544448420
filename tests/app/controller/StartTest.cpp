/*
 * Checks what a start of the app sets up: the time grid, the clock, the current profile, the
 * leftover service level and the conversion of old records. A test first writes preferences or
 * fields on main, then calls Started, which runs the start and returns the Main to inspect. Open
 * stands for a new run on the same folder, so what is read after it has to come from the store.
 */
#include "app/controller/Main.h"

#include "tests/app/controller/MainFixture.h"

namespace mirvella::testing {
namespace {

class StartTest : public MainTest { };

// Entry n is 3600 * n * (n + 1) / 2 seconds, so the steps grow by an hour each time: entry 2 is 3
// hours, 10800, and entry 24 is 300 hours, 1080000.
TEST_F(StartTest, FillsTheTimeGridWithTriangularHours)
{
    Main& m = Started();
    EXPECT_EQ(m.dictTimeIntervals[0], 0);
    EXPECT_EQ(m.dictTimeIntervals[1], 3600);
    EXPECT_EQ(m.dictTimeIntervals[2], 10800);
    EXPECT_EQ(m.dictTimeIntervals[24], 1080000);
    EXPECT_EQ(m.dictTimeIntervals[127], 29260800);
}

// The seconds since start are cut to whole numbers, not rounded: 2.7 takes 2 off the clock of
// 300000000, and 12.9 later adds 12, so Now gives 300000010.
TEST_F(StartTest, GlobalTimeIsTheAppClockAtTheMomentTheAppStarted)
{
    main->realTimeSinceStart = 2.7;
    Main& m = Started();
    EXPECT_EQ(m.globalTime, 300000000 - 2);
    m.realTimeSinceStart = 12.9;
    EXPECT_EQ(m.Now(), 300000000 - 2 + 12);
}

// 1005 selects section 1. The key is removed during the start, so the next run does not find it
// again.
TEST_F(StartTest, StoredServiceLevelSelectsItsSectionAndIsForgotten)
{
    prefs->WriteInt("service", 1005);
    Main& m = Started();
    EXPECT_EQ(m.serviceLevel, 1005);
    EXPECT_EQ(m.gameSection, 1);
    EXPECT_FALSE(prefs->Exists("service"));
    EXPECT_EQ(m.serviceState, 0);
}

TEST_F(StartTest, WithoutServiceLevelTheSectionStaysZero)
{
    Main& m = Started();
    EXPECT_EQ(m.serviceLevel, -1);
    EXPECT_EQ(m.gameSection, 0);
}

TEST_F(StartTest, FirstStartStoresInfoTimeAndLaterStartsKeepIt)
{
    Main& m = Started();
    EXPECT_EQ(prefs->ReadInt("info_time", 0), m.globalTime);
    prefs->WriteInt("info_time", 1234);
    // A fresh Main takes over here, so m from the first start is not used again. The stored 1234
    // would be replaced if the second start wrote its own time.
    Open();
    Started();
    EXPECT_EQ(prefs->ReadInt("info_time", 0), 1234);
}

// "user" has no prefix because it decides which prefix the other keys are read with.
TEST_F(StartTest, ReadsTheCurrentProfileAndItsSettings)
{
    prefs->WriteInt("user", 3);
    prefs->WriteInt("3_scale", 5);
    prefs->WriteInt("3_dest", 4);
    prefs->WriteInt("3_iter", 77);
    Main& m = Started();
    EXPECT_EQ(m.gameUser, 3);
    EXPECT_EQ(m.gameScale, 5);
    EXPECT_EQ(m.gameLangDest, 4);
    EXPECT_EQ(m.gameIter, 77);
    EXPECT_EQ(m.phrasesInterface[0], "name-of-4-in-0");
}

// The fields are dirtied first, so the checks show a real reset. No question is -1 and not 0.
TEST_F(StartTest, ResetsTheStateFields)
{
    main->state = 55;
    main->questionId = 4;
    main->gameTime = 9.0f;
    main->helpMess = true;
    Main& m = Started();
    EXPECT_EQ(m.state, 0);
    EXPECT_EQ(m.questionId, -1);
    EXPECT_EQ(m.gameTime, 0.0f);
    EXPECT_FALSE(m.helpMess);
}

TEST_F(StartTest, ConvertsOldProgressOnceAndMarksTheStoreVersion)
{
    phraseState old;
    old.questionIter = 5;
    old.answerIter = 6;
    // An old entry is a time in seconds, doubled, with a flag in the lowest bit; this one lies
    // 5000 seconds before the clock.
    old.learn = {(300000000 - 5000) * 2 + 1};
    old.state = 0x101;
    prefs->WriteString(Key(0), codec::ObjectToString(std::vector<phraseState>{old}));
    prefs->Flush();

    Main& m = Started();
    EXPECT_EQ(prefs->ReadInt("ver", 0), 2);
    auto records = StoredRecords(Key(0));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].questionIter, 5);
    EXPECT_EQ(records[0].answerIter, 6);
    // The new entry keeps the flag but replaces the time by a step of the time grid. An age of
    // 5000 seconds lies between step 1 (3600) and step 2 (10800) and becomes step 1, so the byte
    // is 3.
    EXPECT_EQ(records[0].learn, (std::vector<uint8_t>{1 * 2 + 1}));
    EXPECT_EQ(records[0].state, 1);
    EXPECT_EQ(records[0].btime, m.Now());
}

TEST_F(StartTest, StartWritesDurably)
{
    Started();
    Open(); // a new run sees what the first start stored
    EXPECT_EQ(prefs->ReadInt("ver", 0), 2);
    EXPECT_NE(prefs->ReadInt("info_time", 0), 0);
}

} // namespace
} // namespace mirvella::testing
