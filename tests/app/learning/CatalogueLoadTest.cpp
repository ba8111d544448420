/*
 * Runs the loading of the level catalogue and checks what it leaves in main: the state, total and
 * remaining amount of each level, the favourites, and the screen that follows. The load takes its
 * input from the preferences, so a test first stores level counts and phrase records, then calls
 * RunLoad, then reads the results. Loading is state 55; it ends in 100, the part list, or in 120,
 * a level's mode list, when serviceLevel names a level that can be reopened. Opening a level also
 * writes to the preferences, which several tests check.
 */
#include "app/controller/Main.h"

#include "app/persistence/Keys.h"
#include "tests/app/controller/MainFixture.h"

namespace mirvella::testing {
namespace {

constexpr int kSrc = 0;
constexpr int kDest = 2;

class CatalogueLoadTest : public MainTest {
protected:
    // The base class goes first, since prefs is used right after it. The language pair is stored
    // before Started() so that the program starts with a pair already chosen.
    void SetUp() override
    {
        MainTest::SetUp();
        prefs->WriteInt("0_src", kSrc);
        prefs->WriteInt("0_dest", kDest);
        Started();
    }

    // Writes the same count for both languages, because the catalogue takes the smaller of the
    // two.
    void SetLevelCounts(int count, int section = 0)
    {
        prefs->WriteInt(persistence::LevelCountKey(kSrc, section), count);
        prefs->WriteInt(persistence::LevelCountKey(kDest, section), count);
    }

    // 30 records of which `known` are known and `partial` hold one right text answer from now:
    // the level's total is (100 × known + 10 × partial) / 30.
    std::vector<phraseState2> Level(int known, int partial)
    {
        // Callers keep known + partial at 30 or below; more would index past the end of the
        // records.
        std::vector<phraseState2> records(30);
        for (int i = 0; i < known; ++i)
            records[static_cast<size_t>(i)].state = 1;
        for (int i = known; i < known + partial; ++i) {
            records[static_cast<size_t>(i)].learn = {1};
            records[static_cast<size_t>(i)].btime = main->Now();
        }
        return records;
    }

    // Runs the load frame by frame; returns the number of frames it took.
    int RunLoad()
    {
        main->GameLoadInit();
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this method returns an int.
        EXPECT_EQ(main->state, 55);
        int frames = 0;
        // The cap ends the loop when a load never leaves state 55, so the test does not hang.
        while (main->state == 55 && frames < 10000) {
            main->frameTime = 1.0f / 31;
            main->GameLoad();
            frames += 1;
        }
        return frames;
    }
};

struct OpeningCase {
    const char* name;
    int known;
    int partial;
    int level2Total;
    int level3State;
};

void PrintTo(const OpeningCase& c, std::ostream* os)
{
    *os << c.name;
}

// Both sides of the 20 percent threshold: 5 known and 7 partial give (500 + 70) / 30 = 19, and 6
// known give 600 / 30 = 20.
const OpeningCase kOpeningCases[] = {
    {"NineteenPercentKeepsLevelThreeLocked", 5, 7, 19, 0},
    {"TwentyPercentOpensLevelThree", 6, 0, 20, 1},
};

class CatalogueOpeningTest : public CatalogueLoadTest,
                             public ::testing::WithParamInterface<OpeningCase> { };

TEST_P(CatalogueOpeningTest, ALevelWithoutRecordOpensBehindAnOpenLevelAtTwenty)
{
    SetLevelCounts(6);
    StoreRecords(Key(0, kDest), Level(30, 0));
    StoreRecords(Key(1, kDest), Level(10, 0));
    StoreRecords(Key(2, kDest), Level(GetParam().known, GetParam().partial));
    RunLoad();

    ASSERT_EQ(main->levelStates.size(), 6u);
    EXPECT_EQ(main->levelStates[2].total, GetParam().level2Total);
    EXPECT_EQ(main->levelStates[3].state, GetParam().level3State);
    // Opening a level stores an empty record and an iteration of 0 for it; a locked level gets no
    // key at all. The fallbacks "x" and -1 tell a missing key from these stored values.
    EXPECT_EQ(prefs->Exists(Key(3, kDest)), GetParam().level3State == 1);
    if (GetParam().level3State == 1) {
        EXPECT_EQ(prefs->ReadString(Key(3, kDest), "x"), "");
        EXPECT_EQ(prefs->ReadInt(persistence::IterKey(Key(3, kDest)), -1), 0);
    }
    // Level 4 stays locked in both rows: even when level 3 has just opened, its own total is 0.
    // The amount is still 30, since a locked level's phrases all count as not yet known.
    EXPECT_EQ(main->levelStates[4].state, 0);
    EXPECT_EQ(main->levelStates[4], (levelState{0, 0, 0, 0}));
    EXPECT_EQ(main->levelAmount[4], 30);
    EXPECT_FALSE(prefs->Exists(Key(4, kDest)));
    EXPECT_EQ(main->state, 100);
}

INSTANTIATE_TEST_SUITE_P(CatalogueLoad, CatalogueOpeningTest, ::testing::ValuesIn(kOpeningCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueLoadTest, TheFirstLevelIsOpenWithoutAnyRecord)
{
    SetLevelCounts(3);
    RunLoad();
    ASSERT_EQ(main->levelStates.size(), 3u);
    EXPECT_EQ(main->levelStates[0].state, 1);
    EXPECT_EQ(main->levelStates[1].state, 0);
    // The first level needs no stored record to be open, and unlike a level opened behind another
    // it is not given one.
    EXPECT_FALSE(prefs->Exists(Key(0, kDest)));
}

TEST_F(CatalogueLoadTest, TheCatalogueHasTheSmallerLevelCountOfTheTwoLanguages)
{
    prefs->WriteInt(persistence::LevelCountKey(kSrc, 0), 7);
    prefs->WriteInt(persistence::LevelCountKey(kDest, 0), 12);
    RunLoad();
    // The smaller of 7 and 12. The three lists run in parallel, one element for each level, so
    // their sizes must agree.
    EXPECT_EQ(main->levelStates.size(), 7u);
    EXPECT_EQ(main->levelAmount.size(), 7u);
    EXPECT_EQ(main->favLevels.size(), 7u);
}

TEST_F(CatalogueLoadTest, FavouritesTakeTheRatingsOfTheirPhrases)
{
    SetLevelCounts(3);
    StoreRecords(Key(1, kDest), Level(2, 3));
    prefs->WriteString(persistence::FavKey(0, kDest, 0), "9=001CA");
    RunLoad();
    // Level(2, 3) makes phrases 0 and 1 known and 2 to 4 partial. Favourite 2 is therefore partly
    // learned, with 0.2 in x, and favourite 0 is known, with 1 in both ratings.
    ASSERT_EQ(main->favLevels[1], (std::vector<int>{2, 0}));
    EXPECT_NEAR(main->favStates[1][0].x, 0.2f, 1e-6);
    EXPECT_EQ(main->favStates[1][1], (RatingPair{1, 1}));
}

TEST_F(CatalogueLoadTest, ReturnsToTheModeListOfTheBackgroundPlayersLevel)
{
    // The stored number holds section and level together: 1005 leads to section 1 and level 5,
    // just as the record keys below start at 1000. Open() comes after the write so that the new
    // start finds it.
    prefs->WriteInt("service", 1005);
    Open();
    prefs->WriteInt("0_src", kSrc);
    Started();
    ASSERT_EQ(main->gameSection, 1);
    SetLevelCounts(12, 1);
    // Filling levels 0 to 5 makes sure level 5 is open, as a locked one would lead to the part
    // list.
    for (int level = 0; level < 6; ++level)
        StoreRecords(Key(1000 + level, kDest), Level(30, 0));
    prefs->WriteInt("0_dest", kDest);
    // The learned language is stored only after the start here, so the running program is given it
    // directly.
    main->gameLangDest = kDest;
    RunLoad();
    EXPECT_EQ(main->state, 120);
    EXPECT_EQ(main->gameLevel, 5);
    EXPECT_EQ(main->gamePart, 0);
    // The background level is used up by one load, so a later load does not jump there again.
    EXPECT_EQ(main->serviceLevel, -1);
}

TEST_F(CatalogueLoadTest, ABackgroundLevelThatIsLockedGoesToThePartList)
{
    // No records are stored, so only level 0 is open and level 9 is locked. The number is cleared
    // all the same.
    main->serviceLevel = 9;
    SetLevelCounts(12);
    RunLoad();
    EXPECT_EQ(main->state, 100);
    EXPECT_EQ(main->serviceLevel, -1);
}

struct LastLevelCase {
    const char* name;
    int serviceLevel; // in a catalogue of 12 open levels
    int state;
    int gameLevel;
};

void PrintTo(const LastLevelCase& c, std::ostream* os)
{
    *os << c.name;
}

const LastLevelCase kLastLevelCases[] = {
    {"OnePastTheLastLevelGoesToThePartList", 12, 100, -1},
    {"TheLastLevelReopensItsModeList", 11, 120, 11},
};

class CatalogueLastLevelTest : public CatalogueLoadTest,
                               public ::testing::WithParamInterface<LastLevelCase> { };

TEST_P(CatalogueLastLevelTest, ABackgroundLevelAtTheCataloguesEnd)
{
    // A catalogue of 13 open levels first, then the same section with 12: the slot behind the
    // last level still holds the old thirteenth, open, so a look one past the end would find an
    // open level there.
    SetLevelCounts(13);
    for (int level = 0; level < 13; ++level)
        StoreRecords(Key(level, kDest), Level(30, 0));
    RunLoad();
    ASSERT_EQ(main->levelStates.size(), 13u);
    ASSERT_EQ(main->levelStates[12].state, 1);
    // Cleared so that the -1 expected in the first row shows that the second load chose no level.
    main->gameLevel = -1;

    SetLevelCounts(12);
    main->serviceLevel = GetParam().serviceLevel;
    RunLoad();
    ASSERT_EQ(main->levelStates.size(), 12u);
    EXPECT_EQ(main->state, GetParam().state);
    EXPECT_EQ(main->gameLevel, GetParam().gameLevel);
    EXPECT_EQ(main->serviceLevel, -1);
}

INSTANTIATE_TEST_SUITE_P(CatalogueLoad, CatalogueLastLevelTest,
    ::testing::ValuesIn(kLastLevelCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueLoadTest, AStoredFavouritesLevelReopensTheFavouritesModeList)
{
    // 991 is no index into this catalogue of two levels, yet it must not be turned away as past
    // the end: it stands for the favourites and becomes gameLevel unchanged.
    main->serviceLevel = 991;
    SetLevelCounts(2);
    RunLoad();
    EXPECT_EQ(main->state, 120);
    EXPECT_EQ(main->gameLevel, 991);
}

TEST_F(CatalogueLoadTest, AWholeSectionOf350LevelsLoadsOverFramesWithEveryStateAndTotal)
{
    SetLevelCounts(350);
    // Level i holds k known and m partly learned phrases; levels 0–339 have records, some with
    // stored states, some the empty string; 340 opens behind 339 and the rest stay locked.
    struct Expected {
        int state;
        int total;
        int amount;
    };
    std::vector<Expected> expected(350);
    for (int i = 0; i < 350; ++i) {
        int known = (i * 7) % 31;
        // The divisor is at least 1, since known is at most 30, and the remainder keeps known +
        // partial within the 30 records that Level() makes.
        int partial = (i * 3) % (31 - known);
        std::string key = Key(i, kDest);
        // An empty record string still means an open level, with nothing learned: state 1, total 0
        // and all 30 phrases left.
        if (i < 340 && i % 50 == 25) {
            prefs->WriteString(key, "");
            expected[static_cast<size_t>(i)] = {1, 0, 30};
            continue;
        }
        if (i >= 340) {
            // Level 340 opens behind the full 339, but its own total is 0, so 341 and those after
            // it stay locked.
            expected[static_cast<size_t>(i)] = {i == 340 ? 1 : 0, 0, 30};
            continue;
        }
        if (i == 339) { // ends the stored run at full
            known = 30;
            partial = 0;
        }
        StoreRecords(key, Level(known, partial));
        int state = 1;
        // A stored state has to come through the load as it is; a level with records but no stored
        // state counts as 1.
        if (i % 9 == 4) {
            state = 100 * (i % 3) + 2;
            prefs->WriteInt(persistence::StateKey(key), state);
        }
        int tenths = 100 * known + 10 * partial; // total × 30, never a half
        // Adding 15 before dividing by 30 rounds to the nearest whole. For level 5, with 4 known
        // and 15 partial, tenths is 550, the total (550 + 15) / 30 = 18 and the amount 26.
        expected[static_cast<size_t>(i)] = {state, (tenths + 15) / 30, 30 - known};
    }
    prefs->Flush();

    int frames = RunLoad();
    // 350 levels at 100 a frame need four frames, so fewer would mean that one frame did too much.
    EXPECT_GE(frames, 4); // at most 100 levels per frame
    ASSERT_EQ(main->levelStates.size(), 350u);
    ASSERT_EQ(main->levelAmount.size(), 350u);
    for (size_t i = 0; i < 350; ++i) {
        EXPECT_EQ(main->levelStates[i].state, expected[i].state) << "level " << i;
        EXPECT_EQ(main->levelStates[i].total, expected[i].total) << "level " << i;
        EXPECT_EQ(main->levelAmount[i], expected[i].amount) << "level " << i;
    }
    EXPECT_TRUE(prefs->Exists(Key(340, kDest)));
    EXPECT_FALSE(prefs->Exists(Key(341, kDest)));
    EXPECT_EQ(main->state, 100);
}

} // namespace
} // namespace mirvella::testing
