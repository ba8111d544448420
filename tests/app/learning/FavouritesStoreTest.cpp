// Main's favourites on a real store: changing one favourite and the stored text, reading it at
// the catalogue load, the favourites' progress and assembling the favourites lesson.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controller/Log.h"
#include "app/learning/CatalogueRules.h"
#include "app/persistence/Keys.h"
#include "tests/app/controller/MainFixture.h"

namespace mirvella {
namespace {

// Works on levels 0 and up of section 0. Tests that need stored favourites write the text before
// calling Catalogue, because the text is read there.
class FavouritesStoreTest : public testing::MainTest {
protected:
    // A started Main whose section 0 has `levels` levels in both languages (0 and 1).
    Main& Catalogue(int levels)
    {
        // The order counts here: the counts go in first, DictionaryLevels turns them into the
        // catalogue size, and FavReadStored then makes one list for each of those levels.
        // phrasesStates gets 30 blank pairs because adding a favourite takes its rating from
        // there.
        Main& m = Started();
        m.gameLangSrc = 1;
        m.gameLangDest = 0;
        for (int lang : {0, 1})
            prefs->WriteInt(persistence::LevelCountKey(lang, 0), levels);
        m.DictionaryLevels();
        m.FavReadStored();
        m.phrasesStates.assign(30, RatingPair{});
        return m;
    }

    // The fallback text tells a key that was never written from favourites that were all removed,
    // which are stored as a version with nothing after the equals sign.
    std::string FavText() { return prefs->ReadString(persistence::FavKey(0, 0, 0), "(none)"); }

    static int Locator(int level, int phrase) { return learning::PhraseLocator(0, level, phrase); }
};

TEST_F(FavouritesStoreTest, LevelsSevenAndTwelveAreStoredAsTheExample)
{
    Main& m = Catalogue(20);
    m.gameIter = 431;
    // Naming std::pair in the first element fixes the element type of the list, so the others can
    // be plain braces.
    for (auto [level, phrase] : {std::pair{7, 0}, {7, 2}, {7, 25}, {12, 1}})
        m.FavUpdateList(Locator(level, phrase), 1);
    // The version is gameIter at the change, followed by one item per level: three digits and a
    // letter for each phrase, A for 0, C for 2, Z for 25.
    EXPECT_EQ(FavText(), "431=007ACZ,012B");
    EXPECT_EQ(prefs->ReadInt(persistence::PersonalKey(0, "iter"), -1), 431);

    m.gameIter = 440;
    m.FavUpdateList(Locator(12, 1), 0);
    // Removing the last favourite of level 12 drops its whole item. Once level 7 is empty too,
    // only the version remains, so the removal itself is still recorded.
    EXPECT_EQ(FavText(), "440=007ACZ");
    m.gameIter = 441;
    for (int phrase : {2, 0, 25})
        m.FavUpdateList(Locator(7, phrase), 0);
    EXPECT_EQ(FavText(), "441=");
}

TEST_F(FavouritesStoreTest, AChangeThatChangesNothingIsNotStored)
{
    Main& m = Catalogue(20);
    m.gameIter = 10;
    m.FavUpdateList(Locator(3, 4), 1);
    m.gameIter = 50;
    m.FavUpdateList(Locator(3, 4), 1); // already a favourite
    m.FavUpdateList(Locator(3, 5), 0); // not a favourite
    m.FavUpdateList(Locator(3, 5), 7); // any act but 1 removes
    // The version staying at 10 shows that none of the three calls at iteration 50 wrote anything;
    // a needless write would have raised both the text's version and the stored iteration.
    EXPECT_EQ(FavText(), "10=003E");
    EXPECT_EQ(prefs->ReadInt(persistence::PersonalKey(0, "iter"), -1), 10);
}

TEST_F(FavouritesStoreTest, PhrasesOutsideTheCatalogueOrTheLevelAreRefused)
{
    Main& m = Catalogue(20);
    // Twenty levels are numbered 0–19 and thirty phrases 0–29, so both values are the first ones
    // out of range.
    m.FavUpdateList(Locator(20, 0), 1); // level beyond the catalogue
    m.FavUpdateList(Locator(3, 30), 1); // the words section has 30 phrases a level
    m.FavUpdateList(-5, 1);
    EXPECT_EQ(FavText(), "(none)");
    for (const auto& level : m.favLevels)
        EXPECT_TRUE(level.empty());
}

TEST_F(FavouritesStoreTest, ANewFavouriteTakesItsCurrentRatingPair)
{
    Main& m = Catalogue(20);
    // The pair is taken from phrasesStates at the phrase's own index, so that list has to hold the
    // ratings of the favourite's level when it is added.
    m.phrasesStates[6] = {0.4f, 0.2f};
    m.FavUpdateList(Locator(2, 6), 1);
    ASSERT_EQ(m.favStates[2].size(), 1u);
    EXPECT_EQ(m.favStates[2][0], (RatingPair{0.4f, 0.2f}));
}

TEST_F(FavouritesStoreTest, StoredTextIsReadIntoOneListPerCatalogueLevel)
{
    // Level 15 lies beyond the 13 levels of this catalogue, so its item is dropped while the other
    // two are read.
    prefs->WriteString(persistence::FavKey(0, 0, 0), "431=007ACZ,012B,015A");
    Main& m = Catalogue(13);
    ASSERT_EQ(m.favLevels.size(), 13u);
    ASSERT_EQ(m.favStates.size(), 13u);
    EXPECT_EQ(m.favLevels[7], (std::vector<int>{0, 2, 25}));
    EXPECT_EQ(m.favLevels[12], (std::vector<int>{1}));
    // The text holds no ratings. The pairs start blank, one per favourite, and are filled in by
    // the catalogue load.
    EXPECT_EQ(m.favStates[7], std::vector<RatingPair>(3));
}

TEST_F(FavouritesStoreTest, UnreadableTextLeavesEmptyListsAndIsLogged)
{
    prefs->WriteString(persistence::FavKey(0, 0, 0), "x=007A");
    std::vector<std::string> logged;
    // The sink writes into a local vector, so it is taken away again before the first ASSERT,
    // which could leave the test early and destroy the vector.
    SetLogSink([&](std::string_view line) { logged.emplace_back(line); });
    Main& m = Catalogue(13);
    SetLogSink({});
    ASSERT_EQ(m.favLevels.size(), 13u);
    EXPECT_TRUE(m.favLevels[7].empty());
    ASSERT_EQ(logged.size(), 1u);
    // The log line names the key, so a reader of the log can find the text that could not be read.
    EXPECT_NE(logged[0].find("0_0_fav_0"), std::string::npos);
}

TEST_F(FavouritesStoreTest, OtherSectionsAndLanguagesHaveTheirOwnFavourites)
{
    // Each of these keys differs from the one the test's Main reads in just one argument, so a
    // mixed-up argument would show as a favourite.
    prefs->WriteString(persistence::FavKey(0, 0, 1), "5=001A");
    prefs->WriteString(persistence::FavKey(0, 1, 0), "5=002A");
    Main& m = Catalogue(13);
    for (const auto& level : m.favLevels)
        EXPECT_TRUE(level.empty());
}

TEST_F(FavouritesStoreTest, CatalogueLoadFillsTheFavouritesRatings)
{
    std::vector<phraseState2> records(30);
    records[2].state = 1; // marked known: rates (1, 1)
    StoreRecords(Key(4), records);
    prefs->WriteString(persistence::FavKey(0, 0, 0), "9=004CA");
    Main& m = Catalogue(6);
    m.GameLoadInit();
    // The load runs in steps, one per call, and state stays at 55 until it has finished.
    while (m.state == 55)
        m.GameLoad();
    ASSERT_EQ(m.favStates[4].size(), 2u);
    // The text lists C before A, so the known phrase 2 comes first and the blank phrase 0 second;
    // the ratings follow that order, not the phrase numbers.
    EXPECT_EQ(m.favStates[4][0], (RatingPair{1.0f, 1.0f}));
    EXPECT_EQ(m.favStates[4][1], (RatingPair{0.0f, 0.0f}));

    m.FavProgress();
    // The mean of (1, 1) and (0, 0) is 0.5 for both parts, and the total is the mean of the two
    // parts as a percentage.
    EXPECT_FLOAT_EQ(m.favState.progressX, 0.5f);
    EXPECT_FLOAT_EQ(m.favState.progressY, 0.5f);
    EXPECT_EQ(m.favState.total, 50);
}

struct ProgressCase {
    const char* name;
    std::vector<std::vector<RatingPair>> favStates;
    float x;
    float y;
    int total;
};

void PrintTo(const ProgressCase& c, std::ostream* os)
{
    *os << c.name;
}

// The mean runs over favourites, not levels: in the third row x is (1.0 + 0.5) / 2 = 0.75 and y is
// (1.0 + 0.3) / 2 = 0.65, giving a total of 70, and the empty level in between adds nothing. With
// no favourites the result is 0, so there is no division by zero.
const ProgressCase kProgressCases[] = {
    {"NoFavouritesIsZero", {{}, {}}, 0.0f, 0.0f, 0},
    {"OneFavouriteIsItsPair", {{}, {{0.5f, 0.3f}}}, 0.5f, 0.3f, 40},
    {"MeanOverEveryLevel", {{{1.0f, 1.0f}}, {}, {{0.5f, 0.3f}}}, 0.75f, 0.65f, 70},
    {"TextOnlyCountsHalf", {{{1.0f, 0.0f}}, {{1.0f, 0.0f}}}, 1.0f, 0.0f, 50},
    {"AllKnownIsOneHundred", {{{1.0f, 1.0f}, {1.0f, 1.0f}}}, 1.0f, 1.0f, 100},
};

class FavouritesProgressTest : public testing::MainTest,
                               public ::testing::WithParamInterface<ProgressCase> { };

TEST_P(FavouritesProgressTest, AveragesEveryFavouritesPair)
{
    const auto& c = GetParam();
    Main& m = Started();
    m.favStates = c.favStates;
    // FavProgress may change the two progress values and the total but must leave state as it
    // finds it.
    m.favState.state = 7; // not the favourites' concern
    m.FavProgress();
    EXPECT_FLOAT_EQ(m.favState.progressX, c.x);
    EXPECT_FLOAT_EQ(m.favState.progressY, c.y);
    EXPECT_EQ(m.favState.total, c.total);
    EXPECT_EQ(m.favState.state, 7);
}

INSTANTIATE_TEST_SUITE_P(FavouritesStore, FavouritesProgressTest,
    ::testing::ValuesIn(kProgressCases), [](const auto& info) { return info.param.name; });

TEST_F(FavouritesStoreTest, FavouritesLessonTakesLevelThreeThenLevelNine)
{
    std::vector<phraseState2> level3(30);
    std::vector<phraseState2> level9(30);
    for (int i = 0; i < 30; ++i) {
        // Every record carries a number that shows its level and phrase, so the checks below can
        // tell where each lesson record came from.
        level3[i].questionIter = 300 + i;
        level9[i].questionIter = 900 + i;
    }
    StoreRecords(Key(3), level3);
    StoreRecords(Key(9), level9);
    prefs->WriteString(persistence::FavKey(0, 0, 0), "5=009A,003EB");
    Main& m = Catalogue(20);
    m.DictionaryLoadFavState();
    // The levels are taken in ascending order although the text names 9 first, while within level
    // 3 the stored order E, B is kept: 3004 before 3001.
    EXPECT_EQ(m.phrasesLoc, (std::vector<int>{3004, 3001, 9000}));
    ASSERT_EQ(m.dictState.size(), 3u);
    EXPECT_EQ(m.dictState[0].questionIter, 304);
    EXPECT_EQ(m.dictState[1].questionIter, 301);
    EXPECT_EQ(m.dictState[2].questionIter, 900);
    EXPECT_EQ(m.phrasesStates.size(), 3u);
}

TEST_F(FavouritesStoreTest, AnswersOfAFavouritesLessonGoBackIntoTheirLevels)
{
    prefs->WriteString(persistence::FavKey(0, 0, 0), "5=003E,009A");
    Main& m = Catalogue(20);
    m.GameLoadInit();
    while (m.state == 55)
        m.GameLoad();
    // This level value stands for the favourites lesson, whose phrases come from several levels,
    // so saving has to go by the locators.
    m.gameLevel = kFavouritesLevel;
    m.gameMode = 4; // reading: text questions only
    m.gameReverseTask = 0;
    m.DictionaryLoadFavState();
    ASSERT_EQ(m.phrasesLoc, (std::vector<int>{3004, 9000}));
    m.primaryIter = m.gameIter;
    // Two rounds are expected to ask both phrases once each, which is why each ends up with one
    // answer.
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(m.DictionaryGenerate());
        m.DictionaryPhraseState(m.gameQuestion, true);
    }
    m.DictionarySaveLevels();

    const std::vector<phraseState2> level3 = StoredRecords(Key(3));
    const std::vector<phraseState2> level9 = StoredRecords(Key(9));
    // Nothing was stored for these levels before, yet the save writes complete lists of 30, not
    // just the answered record.
    ASSERT_EQ(level3.size(), 30u);
    ASSERT_EQ(level9.size(), 30u);
    EXPECT_EQ(level3[4].learn.size(), 1u);
    EXPECT_EQ(level9[0].learn.size(), 1u);
    EXPECT_GT(level3[4].questionIter, 0);
    EXPECT_TRUE(level3[0].learn.empty());
    // The favourites' ratings follow the save.
    EXPECT_FLOAT_EQ(m.favStates[3][0].x, 0.2f);
    EXPECT_FLOAT_EQ(m.favStates[9][0].x, 0.2f);
}

TEST_F(FavouritesStoreTest, FavouritesLessonStopsAtTheFirstLevelMissingInALanguage)
{
    prefs->WriteString(persistence::FavKey(0, 0, 0), "5=001A,004B,008C");
    Main& m = Catalogue(10);
    // The count is lowered after Catalogue, so the favourite of level 8 has been read and it is
    // the lesson itself that leaves it out.
    m.gameLangLevels[1] = 6; // the native language has levels 0–5 only
    m.DictionaryLoadFavState();
    EXPECT_EQ(m.phrasesLoc, (std::vector<int>{1000, 4001}));
}

TEST_F(FavouritesStoreTest, FavouriteBeyondAShortStoredLevelIsLeftOut)
{
    StoreRecords(Key(2), std::vector<phraseState2>(10)); // an older, shorter record list
    prefs->WriteString(persistence::FavKey(0, 0, 0), "5=002BZ");
    Main& m = Catalogue(5);
    m.DictionaryLoadFavState();
    // Only phrases 0–9 have a record, so Z, phrase 25, has nothing to load and B remains. The
    // three lists keep the same length this way.
    EXPECT_EQ(m.phrasesLoc, (std::vector<int>{2001}));
    EXPECT_EQ(m.dictState.size(), 1u);
}

TEST_F(FavouritesStoreTest, NoFavouritesGiveAnEmptyLesson)
{
    Main& m = Catalogue(5);
    // Leftover locators from an earlier lesson must be cleared even when there is nothing to load.
    m.phrasesLoc = {1, 2};
    m.DictionaryLoadFavState();
    EXPECT_TRUE(m.phrasesLoc.empty());
    EXPECT_TRUE(m.dictState.empty());
    EXPECT_TRUE(m.phrasesStates.empty());
}

} // namespace
} // namespace mirvella
