/*
 * Follows an answer from the loaded lists into the stored level and on to what a save sets off.
 * LoadLevel stores a made-up level and loads it, so dictState and phrasesStates start from known
 * values; a test then answers, marks or restores phrases and reads the result back from the
 * preferences. Saving one level refreshes its total, the favourites' ratings and the opening of
 * the next level, while saving a lesson spreads its records over their levels and can also
 * complete them. Tests that save size levelStates themselves first.
 */
#include "app/controller/Main.h"

#include "app/persistence/Keys.h"
#include "tests/app/controller/MainFixture.h"

namespace mirvella::testing {
namespace {

class HistoriesTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        Started();
        // Must match the language 2 in the keys used below, or the save would go to a different
        // key than the one the tests read.
        main->gameLangDest = 2;
    }

    // A loaded level of `count` records in which `known` are marked known and `partial` hold
    // one right text answer from now: total = (100 × known + 10 × partial) / count.
    void LoadLevel(int level, int known, int partial, int count = 30)
    {
        std::vector<phraseState2> records(static_cast<size_t>(count));
        for (int i = 0; i < known; ++i)
            records[static_cast<size_t>(i)].state = 1;
        for (int i = known; i < known + partial; ++i) {
            // One right text answer rates (0.2, 0), whose mean is 0.1, so such a record adds 10 to
            // the sum in the formula above.
            records[static_cast<size_t>(i)].learn = {1};
            records[static_cast<size_t>(i)].btime = main->Now();
        }
        StoreRecords(Key(level, 2), records);
        int num = 0;
        main->DictionaryLoadLevelState(level, 2, num);
    }
};

TEST_F(HistoriesTest, AnAnswerGoesIntoTheHistoryOfTheQuestionKind)
{
    LoadLevel(0, 0, 0);
    main->gameQuestionMode = 0;
    main->DictionaryPhraseState(3, true);
    main->gameQuestionMode = 1;
    main->DictionaryPhraseState(3, false);
    main->gameQuestionMode = 2;
    main->DictionaryPhraseState(3, true);
    // Mode 0 goes into learn and mode 1 into listen. The answer in mode 2 leaves both as they
    // were, so each still holds a single entry.
    EXPECT_EQ(main->dictState[3].learn, (std::vector<uint8_t>{1}));
    EXPECT_EQ(main->dictState[3].listen, (std::vector<uint8_t>{0}));
    EXPECT_EQ(main->dictState[3].btime, main->Now());
    EXPECT_NEAR(main->phrasesStates[3].x, 0.2f, 1e-6);
    // A wrong answer is kept in the history but adds nothing to the rating.
    EXPECT_EQ(main->phrasesStates[3].y, 0.0f);
}

TEST_F(HistoriesTest, AnswerRebasesOlderEntriesToNow)
{
    LoadLevel(0, 0, 1);
    main->realTimeSinceStart = 7200.5; // two hours later
    main->gameQuestionMode = 0;
    main->DictionaryPhraseState(0, true);
    // An entry holds the right or wrong mark in its lowest bit and its age step above that. The
    // older answer goes from 1 to 3, still right but one step older, because btime moves to now
    // and ages are counted from there. Both still count 0.2.
    EXPECT_EQ(main->dictState[0].learn, (std::vector<uint8_t>{2 * 1 + 1, 1}));
    EXPECT_EQ(main->dictState[0].btime, main->Now());
    EXPECT_NEAR(main->phrasesStates[0].x, 0.4f, 1e-6);
}

TEST_F(HistoriesTest, AKnownPhraseKeepsItsFullRatingWhenAnswered)
{
    LoadLevel(0, 1, 0);
    main->gameQuestionMode = 0;
    // The wrong answer would lower an ordinary rating, but the known mark overrides the history.
    main->DictionaryPhraseState(0, false);
    EXPECT_EQ(main->phrasesStates[0], (RatingPair{1.0f, 1.0f}));
}

TEST_F(HistoriesTest, MarkingAPhraseKnownWritesStraightIntoTheStoredLevel)
{
    main->gameLevel = 4;
    main->gameIter = 57;
    main->phrasesDest.assign(30, "x");
    // No level was loaded or stored before, yet the call writes a full list of 30 and puts the
    // current iteration on the phrase, the level and the overall counter.
    main->DictionaryUpdatePhraseState(6, 1);
    auto stored = StoredRecords(Key(4, 2));
    ASSERT_EQ(stored.size(), 30u);
    EXPECT_EQ(stored[6].state, 1);
    EXPECT_EQ(stored[6].questionIter, 57);
    EXPECT_EQ(prefs->ReadInt("0_iter", 0), 57);
    EXPECT_EQ(prefs->ReadInt(persistence::IterKey(Key(4, 2)), 0), 57);
}

// nextKeyStored tells whether this save wrote the next level's key, which is separate from whether
// that level is open.
struct OpeningCase {
    const char* name;
    int known;
    int partial;
    int nextState;
    int expectedTotal;
    int expectedNextState;
    bool nextKeyStored;
};

void PrintTo(const OpeningCase& c, std::ostream* os)
{
    *os << c.name;
}

// The limit is a total of 20: (5 × 100 + 7 × 10) / 30 = 19 stays below it and 6 × 100 / 30 = 20
// meets it. Only a next level in state 0 is opened, so a completed one at 102 is not set back to
// 1.
const OpeningCase kOpeningCases[] = {
    {"NineteenKeepsTheNextLocked", 5, 7, 0, 19, 0, false},
    {"TwentyOpensTheNext", 6, 0, 0, 20, 1, true},
    {"AnOpenNextIsLeftAlone", 6, 0, 1, 20, 1, false},
    {"ACompletedNextIsLeftAlone", 30, 0, 102, 100, 102, false},
};

class LevelOpeningTest : public HistoriesTest,
                         public ::testing::WithParamInterface<OpeningCase> { };

TEST_P(LevelOpeningTest, SavingALevelOpensTheNextFromTwenty)
{
    const OpeningCase& c = GetParam();
    main->levelStates.assign(3, levelState{});
    main->levelStates[0].state = 1;
    main->levelStates[1].state = c.nextState;
    LoadLevel(0, c.known, c.partial);
    main->DictionarySaveLevel(0);
    EXPECT_EQ(main->levelStates[0].total, c.expectedTotal);
    // Even at a total of 100 the level keeps state 1: saving a single level does not complete it,
    // that is left to DictionarySaveLevels.
    EXPECT_EQ(main->levelStates[0].state, 1);
    EXPECT_EQ(main->levelStates[1].state, c.expectedNextState);
    EXPECT_EQ(prefs->Exists(Key(1, 2)), c.nextKeyStored);
    if (c.nextKeyStored) {
        // A newly opened level is stored as empty text with iteration 0 and no state key, the form
        // that loads as open without records.
        EXPECT_EQ(prefs->ReadString(Key(1, 2), "x"), "");
        EXPECT_EQ(prefs->ReadInt(persistence::IterKey(Key(1, 2)), -1), 0);
        EXPECT_FALSE(prefs->Exists(persistence::StateKey(Key(1, 2))));
    }
}

INSTANTIATE_TEST_SUITE_P(Histories, LevelOpeningTest, ::testing::ValuesIn(kOpeningCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoriesTest, SavingStoresTheRecordsAndTheirHighestStamp)
{
    main->levelStates.assign(1, levelState{});
    LoadLevel(0, 0, 2);
    main->dictState[4].questionIter = 90;
    main->dictState[9].answerIter = 91;
    main->DictionarySaveLevel(0);
    // The level's iteration is the highest stamp over all its records, question and answer stamps
    // alike, so 91 wins over 90.
    EXPECT_EQ(prefs->ReadInt(persistence::IterKey(Key(0, 2)), 0), 91);
    EXPECT_EQ(StoredRecords(Key(0, 2)), main->dictState);
}

TEST_F(HistoriesTest, SavingCopiesTheRatingsOfTheLevelsFavourites)
{
    main->levelStates.assign(2, levelState{});
    main->favLevels = {{}, {3, 0}};
    main->favStates = {{}, {RatingPair{}, RatingPair{}}};
    // Phrase 0 is known and 1–3 have one right answer, so the favourites 3 and 0 get different
    // ratings and a swapped order would show.
    LoadLevel(1, 1, 3);
    main->DictionarySaveLevel(1);
    EXPECT_EQ(main->favStates[1][0], main->phrasesStates[3]);
    EXPECT_EQ(main->favStates[1][1], (RatingPair{1.0f, 1.0f}));
}

TEST_F(HistoriesTest, ALessonOfSeveralLevelsIsSavedIntoEachAndCompletesThoseAtFull)
{
    main->levelStates.assign(10, levelState{0, 0, 0, 1});
    main->levelStates[3].state = 201; // silver, open
    // Level 3: 29 known, the lesson brings the last one to known. Level 9: untouched elsewhere.
    LoadLevel(3, 29, 0);
    // A total below 100 before the save is what makes reaching 100 count as completing the level.
    main->levelStates[3].total = 97;
    LoadLevel(9, 0, 0);

    phraseState2 known;
    known.state = 1;
    phraseState2 answered;
    answered.learn = {1};
    answered.btime = main->Now();
    // Phrase 3029 appears twice and level 9 stands between the two, so the save has to gather
    // records by level, not by runs of equal levels.
    main->phrasesLoc = {3029, 9004, 3029};
    main->dictState = {known, answered, known};
    main->phrasesStates = {{1, 1}, {0.2f, 0}, {1, 1}};
    main->DictionarySaveLevels();

    EXPECT_EQ(main->levelStates[3].total, 100);
    // Completing raises the open silver state 201 to 202 and stores it. Level 9 has one right
    // answer, 10 / 30, which rounds to 0, so no state is stored for it.
    EXPECT_EQ(main->levelStates[3].state, 202);
    EXPECT_EQ(prefs->ReadInt(persistence::StateKey(Key(3, 2)), 0), 202);
    EXPECT_EQ(StoredRecords(Key(3, 2))[29].state, 1);
    EXPECT_EQ(StoredRecords(Key(9, 2))[4].learn, (std::vector<uint8_t>{1}));
    EXPECT_FALSE(prefs->Exists(persistence::StateKey(Key(9, 2))));
    EXPECT_EQ(main->levelStates[9].total, 0);
    // Afterwards the lists hold the last level saved.
    EXPECT_EQ(main->dictState.size(), 30u);
    EXPECT_EQ(main->dictState[4].learn, (std::vector<uint8_t>{1}));
}

TEST_F(HistoriesTest, ALevelAlreadyAtFullIsNotCompletedAgain)
{
    // The previous total is already 100, so saving at 100 again is no new completion and 101 must
    // stay.
    main->levelStates.assign(1, levelState{1, 1, 100, 101});
    LoadLevel(0, 30, 0);
    main->phrasesLoc = {0};
    main->DictionarySaveLevels();
    EXPECT_EQ(main->levelStates[0].state, 101);
    EXPECT_FALSE(prefs->Exists(persistence::StateKey(Key(0, 2))));
}

TEST_F(HistoriesTest, RestoringResetsKnownPhrasesAndRestartsTheLesson)
{
    main->gameLevel = 1;
    main->gameIter = 10;
    main->levelStates.assign(3, levelState{});
    main->levelAmount.assign(3, 0);
    LoadLevel(1, 2, 1);
    main->GameRestoreOk();
    auto stored = StoredRecords(Key(1, 2));
    // Each restored phrase takes the next iteration as its stamp, 11 and then 12, and loses its
    // known mark and histories; the counter ends at the last one given out.
    EXPECT_EQ(stored[0], (phraseState2{11, 0, {}, {}, 0, 0}));
    EXPECT_EQ(stored[1], (phraseState2{12, 0, {}, {}, 0, 0}));
    EXPECT_EQ(stored[2].learn, (std::vector<uint8_t>{1})); // state 0: unchanged
    EXPECT_EQ(main->gameIter, 12);
    EXPECT_EQ(prefs->ReadInt("0_iter", 0), 12);
    // With nothing known any more, all 30 phrases of the level are open again.
    EXPECT_EQ(main->levelAmount[1], 30);
    EXPECT_EQ(main->state, 130);
}

TEST_F(HistoriesTest, RestoringALevelWithNothingKnownStillSavesItAndRestarts)
{
    main->gameLevel = 0;
    main->gameIter = 10;
    main->levelStates.assign(1, levelState{});
    main->levelAmount.assign(1, 0);
    main->GameRestoreOk();
    // No phrase was restored, so no iteration is used up, but the level is still written with its
    // 30 fresh records.
    EXPECT_EQ(main->gameIter, 10);
    EXPECT_EQ(StoredRecords(Key(0, 2)).size(), 30u);
    EXPECT_EQ(main->state, 130);
}

} // namespace
} // namespace mirvella::testing
