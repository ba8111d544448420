/*
 * Checks how a lesson's phrase list and its texts in two languages get loaded, for ordinary
 * levels, intros, check lessons and favourites. A test writes level files, stored records or
 * favourites, picks a level and mode on main, and calls LessonContentStart. That call may settle
 * the outcome at once, with a failure text or a finished list, or answer Waiting, after which
 * LessonContentPoll is called until the texts are in. The phrase list and the two text lists are
 * parallel: index i means the same phrase in each of them.
 */
#include "app/controller/Main.h"

#include <chrono>
#include <thread>

#include "app/learning/CatalogueRules.h"
#include "app/persistence/Keys.h"
#include "tests/app/controller/MainFixture.h"

namespace mirvella::testing {
namespace {

using Kind = LessonLoadStep::Kind;

class LessonContentTest : public MainTest {
protected:
    // Source language 1 and learned language 3 are the pair behind the "1:" and "3:" prefixes
    // expected later. Both sections get ten levels, enough for the highest level a lesson here
    // uses, 9.
    void SetUp() override
    {
        MainTest::SetUp();
        prefs->WriteInt("0_src", 1);
        prefs->WriteInt("0_dest", 3);
        Started();
        for (int lang : {1, 3}) {
            prefs->WriteInt(persistence::LevelCountKey(lang, 0), 10);
            prefs->WriteInt(persistence::LevelCountKey(lang, 1), 10);
        }
        main->DictionaryLevels();
    }

    // A level file whose line i is "<lang>:<level id>:<i>", `lines` lines, "\r\n" ends.
    void WriteLevel(int levelId, int lang, int lines = 30)
    {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += std::to_string(lang) + ":" + std::to_string(levelId) + ":" + std::to_string(i)
                + "\r\n";
        WriteFile(dir / "data" / device::PhraseService::LevelFileName(levelId, lang), text);
    }

    // Sleeps a millisecond between polls so the load can progress in real time. After 5000 waiting
    // polls it gives up with a default step, so a stuck load cannot hang the run.
    LessonLoadStep PollUntilDone()
    {
        for (int frame = 0; frame < 5000; ++frame) {
            LessonLoadStep step = main->LessonContentPoll();
            if (step.kind != Kind::Waiting)
                return step;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return {};
    }
};

TEST_F(LessonContentTest, AnOrdinaryLessonHoldsEveryPhraseOfTheLevelWithBothTexts)
{
    WriteLevel(4, 1);
    WriteLevel(4, 3, 28); // two lines short: those phrases get the empty text
    main->gameLevel = 4;
    main->gameMode = 1;
    LessonLoadStep start = main->LessonContentStart();
    ASSERT_EQ(start.kind, Kind::Waiting);
    EXPECT_FLOAT_EQ(main->loadingTime, 5.0f);
    ASSERT_EQ(PollUntilDone().kind, Kind::Ready);
    ASSERT_EQ(main->phrasesLoc.size(), 30u);
    // A locator is level id * 1000 + phrase index: level 4, phrase 7 gives 4007.
    EXPECT_EQ(main->phrasesLoc[7], 4007);
    ASSERT_EQ(main->phrasesSrc.size(), 30u);
    ASSERT_EQ(main->phrasesDest.size(), 30u);
    EXPECT_EQ(main->phrasesSrc[7], "1:4:7");
    EXPECT_EQ(main->phrasesDest[7], "3:4:7");
    EXPECT_EQ(main->phrasesDest[29], "");
    EXPECT_EQ(main->dictState.size(), 30u);
}

TEST_F(LessonContentTest, AMissingLevelFileEndsWithTheLoadFailureText)
{
    // Only the source language is written; the missing file is the one for language 3.
    WriteLevel(4, 1);
    main->gameLevel = 4;
    main->gameMode = 0;
    ASSERT_EQ(main->LessonContentStart().kind, Kind::Waiting);
    LessonLoadStep step = PollUntilDone();
    EXPECT_EQ(step.kind, Kind::Failed);
    EXPECT_EQ(step.text, 114);
}

TEST_F(LessonContentTest, ARefusedStartEndsWithCodeEleven)
{
    main->gameLangSrc = 150; // no language code can name it
    main->gameLevel = 0;
    main->gameMode = 2;
    LessonLoadStep step = main->LessonContentStart();
    EXPECT_EQ(step.kind, Kind::Failed);
    EXPECT_EQ(step.text, 106);
    EXPECT_EQ(step.suffix, " 11");
}

TEST_F(LessonContentTest, TheBackgroundIntroLeavesOutKnownPhrases)
{
    std::vector<phraseState2> records(30);
    records[0].state = 1;
    records[5].state = 1;
    StoreRecords(Key(2, 3), records);
    main->gameLevel = 2;
    main->gameMode = 8;
    // The list is complete without a poll, and no level file was written for it.
    EXPECT_EQ(main->LessonContentStart().kind, Kind::ListBuilt);
    EXPECT_EQ(main->phrasesLoc.size(), 28u);
    // Phrase 0 is known, so the list opens with phrase 1 of level 2.
    EXPECT_EQ(main->phrasesLoc[0], 2001);
}

TEST_F(LessonContentTest, ABackgroundIntroOfAKnownLevelHasNothingToPlay)
{
    std::vector<phraseState2> records(30);
    for (auto& r : records)
        r.state = 1;
    // Level ids carry the section as thousands: section 1, level 2 is 1002.
    StoreRecords(Key(1002, 3), records);
    main->gameSection = 1;
    main->gameLevel = 2;
    main->gameMode = 8;
    LessonLoadStep step = main->LessonContentStart();
    EXPECT_EQ(step.kind, Kind::Failed);
    EXPECT_EQ(step.text, 148);
}

TEST_F(LessonContentTest, ACheckLessonOfKnownLevelsEndsWithItsSectionsText)
{
    std::vector<phraseState2> records(20);
    for (auto& r : records)
        r.state = 1;
    for (int level = 0; level < 4; ++level)
        StoreRecords(Key(1000 + level, 3), records);
    main->gameSection = 1;
    main->gameLevel = 0; // the first segment: levels 0–3
    main->gameMode = 10;
    LessonLoadStep step = main->LessonContentStart();
    EXPECT_EQ(step.kind, Kind::Failed);
    EXPECT_EQ(step.text, 150);
}

TEST_F(LessonContentTest, ACheckLessonFetchesEachRunOfLevelsAndDoublesTheDeadline)
{
    for (int level = 4; level < 10; ++level) {
        WriteLevel(level, 1);
        WriteLevel(level, 3);
    }
    main->gameLevel = 1; // the second segment: levels 4–9
    main->gameMode = 20;
    // A stale count, to prove that the start resets it.
    main->primaryState.total = 9;
    ASSERT_EQ(main->LessonContentStart().kind, Kind::Waiting);
    EXPECT_EQ(main->primaryState.total, 0);
    EXPECT_FLOAT_EQ(main->loadingTime, 10.0f);
    ASSERT_EQ(PollUntilDone().kind, Kind::Ready);
    ASSERT_EQ(main->phrasesLoc.size(), 60u);
    // The chosen phrases and their order are not assumed: each expected text is derived from the
    // locator beside it, so a text landing at the wrong index fails.
    for (size_t i = 0; i < main->phrasesLoc.size(); ++i) {
        int loc = main->phrasesLoc[i];
        std::string suffix = std::to_string(learning::LocatorLevelId(loc)) + ":"
            + std::to_string(learning::LocatorPhrase(loc));
        EXPECT_EQ(main->phrasesSrc[i], "1:" + suffix);
        EXPECT_EQ(main->phrasesDest[i], "3:" + suffix);
    }
}

TEST_F(LessonContentTest, AnEmptyFavouritesLessonEndsWithTheFavouritesText)
{
    main->favLevels.assign(10, {});
    main->favStates.assign(10, {});
    main->gameLevel = 991;
    main->gameMode = 1;
    LessonLoadStep step = main->LessonContentStart();
    EXPECT_EQ(step.kind, Kind::Failed);
    EXPECT_EQ(step.text, 69);
}

TEST_F(LessonContentTest, AFavouritesLessonGetsTwentyTimesTheLoadingTime)
{
    WriteLevel(3, 1);
    WriteLevel(3, 3);
    main->favLevels.assign(10, {});
    main->favStates.assign(10, {});
    // Phrases 4 and 1 of level 3, deliberately out of numeric order: the texts must follow the
    // favourites' order. favStates needs one entry per favourite.
    main->favLevels[3] = {4, 1};
    main->favStates[3] = {RatingPair{}, RatingPair{}};
    main->gameLevel = 991;
    main->gameMode = 4;
    main->realTimeSinceStart = 2.0;
    ASSERT_EQ(main->LessonContentStart().kind, Kind::Waiting);
    // The deadline is a point on the clock: 2 s already elapsed + 20 * 5 s = 102.
    EXPECT_FLOAT_EQ(main->loadingTime, 102.0f);
    ASSERT_EQ(PollUntilDone().kind, Kind::Ready);
    EXPECT_EQ(main->phrasesDest, (std::vector<std::string>{"3:3:4", "3:3:1"}));
}

TEST_F(LessonContentTest, ALevelComingBackInALaterRunIsFetchedAgain)
{
    WriteLevel(1, 1);
    WriteLevel(1, 3);
    WriteLevel(2, 1);
    WriteLevel(2, 3);
    // Three runs, of levels 1, 2 and 1 again; merging both runs of level 1 would break the order
    // expected below.
    main->phrasesLoc = {1003, 2000, 1004};
    std::vector<int> langs{1001, 3003};
    ASSERT_EQ(phrases->LanguagesInit(langs, main->phrasesLoc), 0);
    // LessonContentStart is bypassed here, so the test sets a distant deadline itself.
    main->loadingTime = 1000.0f;
    ASSERT_EQ(PollUntilDone().kind, Kind::Ready);
    EXPECT_EQ(main->phrasesSrc, (std::vector<std::string>{"1:1:3", "1:2:0", "1:1:4"}));
}

} // namespace
} // namespace mirvella::testing
