/*
 * Drives the questions a lesson puts on screen (leave, replay, restore) and the message that shows
 * the store link. Each test sets fields on main directly, calls the handler that opens a message,
 * reads it through Shown and, where the outcome matters, presses a button by index. In the
 * two-button questions pressed here, index 0 confirms and index 1 cancels. What follows is checked
 * in the state codes, the lesson counter and the stored records. The texts all start with L0
 * because the set-up stores language 0 as the source.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/persistence/Keys.h"
#include "platform/device/LinkOpener.h"
#include "tests/app/controller/ControllerFixture.h"
#include "tests/support/MessageProbe.h"

namespace mirvella::testing {
namespace {

class LessonDialogsTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // The languages have to be in the store before Restarted, because a start reads its
        // settings from there.
        StoreLanguages(0, 2);
        Restarted();
    }

    // The open message as text and button captions; empty when none is open.
    struct ShownMessage {
        struct Button {
            std::string text;
        };
        std::string text;
        std::vector<Button> buttons;
    };
    ShownMessage Shown()
    {
        ShownMessage shown;
        // Without an open message the text becomes empty, so a comparison simply fails instead of
        // reading an empty optional.
        shown.text = mirvella::testing::MessageText(*main).value_or("");
        // The order of the captions is kept: tests compare buttons[0] with the caption of the
        // button they press as index 0.
        for (std::string& caption : mirvella::testing::MessageButtons(*main))
            shown.buttons.push_back({std::move(caption)});
        return shown;
    }
};

// One lesson mode with the texts and target expected of it. The two warnings are separate fields
// because mode 20 warns on leaving but not on replaying.
struct QuestionCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold letters
    // and digits only.
    const char* name;
    int mode;
    bool leaveWarns;  // the leave question appends text 52
    bool replayWarns; // the replay question appends text 52
    int leaveState;   // where leaving goes
};

// Modes 1 to 4 warn in both questions and modes 0, 8 and 10 in neither. Leaving goes to 120,
// except from modes 10 and 20, which go to 110.
const QuestionCase kQuestionCases[] = {
    {"IntroKeepsNothingToLose", 0, false, false, 120},
    {"LearnWarns", 1, true, true, 120},
    {"ListeningWarns", 2, true, true, 120},
    {"WritingWarns", 3, true, true, 120},
    {"ReadingWarns", 4, true, true, 120},
    {"BackgroundIntroDoesNotWarn", 8, false, false, 120},
    {"FirstCheckDoesNotWarnAndGoesToTheLevels", 10, false, false, 110},
    {"StarCheckWarnsAndGoesToTheLevels", 20, true, false, 110},
};

class LessonQuestionTest : public LessonDialogsTest,
                           public ::testing::WithParamInterface<QuestionCase> { };

// For mode 20 the question reads "L0 text 48 L0 text 52", and pressing button 0 takes the state
// from 135 to 110; for mode 0 the text is "L0 text 48" alone and the state ends at 120.
TEST_P(LessonQuestionTest, LeaveQuestionTextsAndOutcome)
{
    const QuestionCase& c = GetParam();
    main->gameMode = c.mode;
    main->state = 135;
    main->GameBreak();
    EXPECT_EQ(Shown().text, c.leaveWarns ? "L0 text 48 L0 text 52" : "L0 text 48");
    // An ASSERT, since the next lines index the vector and would read past its end if a button
    // were absent.
    ASSERT_EQ(Shown().buttons.size(), 2u);
    EXPECT_EQ(Shown().buttons[0].text, "L0 text 42");
    EXPECT_EQ(Shown().buttons[1].text, "L0 text 51");

    // A menu is opened on top of the question so that the zero expected in stateMenu shows that
    // confirming closes the menu as well as the message.
    main->MenuOpen(130, false);
    ASSERT_TRUE(mirvella::testing::PressMessageButton(*main, 0));
    EXPECT_EQ(main->stateMessage, 0);
    EXPECT_EQ(main->stateMenu, 0);
    EXPECT_EQ(main->state, c.leaveState);
}

// Replaying has its own main text, 49, and its own confirm caption, 41, while cancel keeps text
// 51. Mode 20 is the row that tells the two questions apart: here it must show no text 52.
TEST_P(LessonQuestionTest, ReplayQuestionTexts)
{
    const QuestionCase& c = GetParam();
    main->gameMode = c.mode;
    main->GameReplay();
    EXPECT_EQ(Shown().text, c.replayWarns ? "L0 text 49 L0 text 52" : "L0 text 49");
    ASSERT_EQ(Shown().buttons.size(), 2u);
    EXPECT_EQ(Shown().buttons[0].text, "L0 text 41");
    EXPECT_EQ(Shown().buttons[1].text, "L0 text 51");
}

INSTANTIATE_TEST_SUITE_P(LessonDialogs, LessonQuestionTest, ::testing::ValuesIn(kQuestionCases),
    [](const auto& info) { return std::string(info.param.name); });

// Cancelling must leave the lesson as it was, so state and counter are given recognisable values
// first and compared after the press.
TEST_F(LessonDialogsTest, CancelOnlyClosesTheQuestion)
{
    main->state = 135;
    main->gameIter = 40;
    main->GameBreak();
    ASSERT_TRUE(mirvella::testing::PressMessageButton(*main, 1));
    EXPECT_EQ(main->stateMessage, 0);
    EXPECT_EQ(main->state, 135);
    EXPECT_EQ(main->gameIter, 40);
}

// In mode 2 the counter goes back to primaryIter: 25 becomes 17, dropping the 8 steps made in the
// lesson.
TEST_F(LessonDialogsTest, LeavingALearningLessonRestoresItsStartingCounter)
{
    main->gameMode = 2;
    main->primaryIter = 17;
    main->gameIter = 25;
    main->GameBreak();
    mirvella::testing::PressMessageButton(*main, 0);
    EXPECT_EQ(main->gameIter, 17);
}

// In mode 0 the counter comes from the stored "0_iter" and not from primaryIter. The three
// different numbers show which source was used: 21 is the store, 17 the lesson's start, 25 no
// change.
TEST_F(LessonDialogsTest, LeavingAnIntroLessonRestoresTheStoredCounter)
{
    prefs->WriteInt("0_iter", 21);
    main->gameMode = 0;
    main->primaryIter = 17;
    main->gameIter = 25;
    main->GameBreak();
    mirvella::testing::PressMessageButton(*main, 0);
    EXPECT_EQ(main->gameIter, 21);
}

// Confirming a replay puts the counter back from 14 to 9, closes both menu and message, and enters
// state 130 rather than one of the states that leaving goes to.
TEST_F(LessonDialogsTest, ReplayStartsTheSameLessonWithItsStartingCounter)
{
    main->gameMode = 3;
    main->primaryIter = 9;
    main->gameIter = 14;
    main->MenuOpen(130, false);
    main->GameReplay();
    mirvella::testing::PressMessageButton(*main, 0);
    EXPECT_EQ(main->gameIter, 9);
    EXPECT_EQ(main->state, 130);
    EXPECT_EQ(main->stateMenu, 0);
    EXPECT_EQ(main->stateMessage, 0);
}

TEST_F(LessonDialogsTest, RestoreAsksPerSection)
{
    main->gameSection = 0;
    main->GameRestore();
    EXPECT_EQ(Shown().text, "L0 text 71");
    // Closes the first question, so that the text read next can only belong to section 1.
    main->MessageOff();
    main->gameSection = 1;
    main->GameRestore();
    EXPECT_EQ(Shown().text, "L0 text 149");
    ASSERT_EQ(Shown().buttons.size(), 2u);
    EXPECT_EQ(Shown().buttons[0].text, "L0 text 70");
    EXPECT_EQ(Shown().buttons[1].text, "L0 text 51");
}

// Confirming a restore with nothing to reset still runs the whole path: the records are written
// back equal, the counter is saved, the level's amount is refilled and the lesson state 130 is
// entered.
TEST_F(LessonDialogsTest, RestoringALevelWhoseRecordsAreAllFreshChangesNoneButSavesAndRestarts)
{
    std::vector<phraseState2> fresh(30);
    // One record differs from the defaults, so the comparison below would notice if the restore
    // wiped records instead of leaving them alone.
    fresh[4].learn = {1, 1};
    fresh[4].questionIter = 3;
    StoreRecords(Key(2, 2), fresh);
    main->gameLevel = 2;
    main->gameIter = 10;
    // Both vectors are indexed by level, so level 2 needs three entries. The amount starts at 0,
    // which makes the 30 expected later proof that it was counted from the 30 records.
    main->levelStates.assign(3, levelState{});
    main->levelAmount.assign(3, 0);
    main->MenuOpen(130, false);
    main->GameRestore();
    ASSERT_TRUE(mirvella::testing::PressMessageButton(*main, 0));
    EXPECT_EQ(StoredRecords(Key(2, 2)), fresh);
    EXPECT_EQ(main->gameIter, 10);
    // The default of -1 tells a counter that was never saved from the expected 10.
    EXPECT_EQ(prefs->ReadInt("0_iter", -1), 10);
    EXPECT_EQ(main->levelAmount[2], 30);
    EXPECT_EQ(main->state, 130);
    EXPECT_EQ(main->stateMessage, 0);
    EXPECT_EQ(main->stateMenu, 0);
}

// The same address is expected twice: once in the recorder, as the attempt to open it, and once as
// the message text, so that the user can still see it.
TEST_F(LessonDialogsTest, TheStorePageIsShownWhenNothingCanOpenIt)
{
    device::RecordingLinkOpener links;
    main->platform.links = &links;
    main->GameUpdateApp();
    ASSERT_EQ(links.Links().size(), 1u);
    EXPECT_EQ(links.Links()[0], "market://details?id=com.TambleStudios.Mirvella");
    EXPECT_EQ(Shown().text, "market://details?id=com.TambleStudios.Mirvella");
    // links is a local and dies with this test body, while main lives on until TearDown; clearing
    // the pointer keeps main from holding a dangling one.
    main->platform.links = nullptr;
}

} // namespace
} // namespace mirvella::testing
