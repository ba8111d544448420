/*
 * Walks the controller through its state codes one frame at a time, from the start through the
 * intro to the list screen. The intro ends in state 30 only after two independent things have
 * finished, the info request and the logo animation, in either order. State 30 then opens the
 * language menu on a first run, goes straight to 90 when languages are stored, or takes another
 * way when a service level was found. Preferences must be written before Started or Restarted,
 * which read them.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/persistence/Keys.h"
#include "tests/app/controller/ControllerFixture.h"

namespace mirvella::testing {
namespace {

class StateMachineTest : public ControllerTest { };

// State 7 means the request is done and the logo is not. More frames do not leave it;
// IntroActionOk, the end of the animation, does so at once without a frame.
TEST_F(StateMachineTest, InfoDoneBeforeTheAnimationWaitsInSevenThenLeavesForSetup)
{
    Started();
    Frame();
    EXPECT_EQ(main->state, 5);
    ASSERT_TRUE(RunUntil(7));
    Frame();
    EXPECT_EQ(main->state, 7); // the logo is still showing
    main->IntroActionOk();
    EXPECT_EQ(main->state, 30);
}

// The opposite order: the animation ends first and moves state 5 to 6, where the frames go on
// until the request has finished too.
TEST_F(StateMachineTest, AnimationDoneBeforeTheInfoWaitsInSixThenLeavesForSetup)
{
    Started();
    Frame();
    main->IntroActionOk();
    EXPECT_EQ(main->state, 6);
    Frame(); // the info request is still deciding
    EXPECT_EQ(main->state, 6);
    ASSERT_TRUE(RunUntil(30));
}

// A failure leaves a negative infoData.state, yet state 7 is still reached, so a device without
// network is not held in the intro.
TEST_F(StateMachineTest, AFailedInfoRequestCountsAsFinished)
{
    prefs->WriteInt("info_time", 1); // long due; no network is wired, so the request fails
    Started();
    ASSERT_TRUE(RunUntil(7));
    EXPECT_LT(main->infoData.state, 0);
}

// The "log" key is gone after the first frame, so the same download is not reported again on the
// next run.
TEST_F(StateMachineTest, TheIntroReportsAndForgetsAStuckDownload)
{
    prefs->WriteInt("log", 3);
    Started();
    Frame();
    EXPECT_EQ(main->state, 5);
    EXPECT_FALSE(prefs->Exists("log"));
}

// Three frames are run but two count, which gives 2 * 0.25 = 0.5.
TEST_F(StateMachineTest, TheIntroAdvancesGameTimeEveryFrame)
{
    Started();
    Frame(0.25f); // the start handler's frame: no running handler
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(main->gameTime, 0.5f);
}

// One system language and the pair of languages that the first run must choose for it.
struct FirstRunCase {
    const char* name;
    const char* systemLanguage;
    int src;
    int dest;
    const char* firstText; // interface text 1 after the setup
};

// Spanish and Russian become the source, with language 0 to learn. English, and German, which has
// no match here, take language 0 as the source and learn language 2.
const FirstRunCase kFirstRunCases[] = {
    {"SpanishPhoneLearnsFromSpanish", "es", 2, 0, "L2 text 1"},
    {"RussianPhoneLearnsFromRussian", "ru", 1, 0, "L1 text 1"},
    {"EnglishPhoneLearnsSpanish", "en", 0, 2, "L0 text 1"},
    {"GermanPhoneLearnsSpanishFromEnglish", "de", 0, 2, "L0 text 1"},
};

class FirstRunTest : public ControllerTest, public ::testing::WithParamInterface<FirstRunCase> { };

TEST_P(FirstRunTest, ChoosesLanguagesOpensTheMenuAndGoesOnOnceItCloses)
{
    const FirstRunCase& c = GetParam();
    host.SetSystemLanguage(c.systemLanguage);
    Started();
    Frame();
    main->IntroActionOk();
    // Both halves of the intro are needed for this: IntroActionOk has ended the animation, and the
    // frames run here let the request finish.
    ASSERT_TRUE(RunUntil(30));
    Frame();
    EXPECT_EQ(main->state, 35);
    EXPECT_EQ(main->stateMenu, 120);
    EXPECT_EQ(main->gameLangSrc, c.src);
    EXPECT_EQ(main->gameLangDest, c.dest);
    // The choice must also be stored, with -1 showing a key that was never written.
    EXPECT_EQ(prefs->ReadInt("0_src", -1), c.src);
    EXPECT_EQ(prefs->ReadInt("0_dest", -1), c.dest);
    EXPECT_EQ(main->InterfaceText(1), c.firstText);

    host.PressBack(); // the first-run menu cannot be left with the back key
    Frame();
    EXPECT_EQ(main->state, 35);
    EXPECT_EQ(main->stateMenu, 120);

    // Closing the menu goes back to 30 and not onward; the next frame passes through 30 again, now
    // with languages stored, and reaches 90.
    main->MenuClose();
    EXPECT_EQ(main->state, 30);
    Frame();
    EXPECT_EQ(main->state, 90);
    Frame();
    EXPECT_EQ(main->state, 95);
}

INSTANTIATE_TEST_SUITE_P(StateMachine, FirstRunTest, ::testing::ValuesIn(kFirstRunCases),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the first run: the same frame in state 30 leads to 90 and no menu opens.
TEST_F(StateMachineTest, StoredLanguagesSkipTheMenu)
{
    StoreLanguages(0, 3);
    Restarted();
    Frame();
    main->IntroActionOk();
    ASSERT_TRUE(RunUntil(30));
    Frame();
    EXPECT_EQ(main->state, 90);
    EXPECT_EQ(main->stateMenu, 0);
}

// These codes are entry points that set something up and hand over to another state. One that
// stayed put would run its set-up again on the next frame.
TEST_F(StateMachineTest, EveryStartCodeMovesOnWithinItsFrame)
{
    StoreLanguages(0, 2);
    Restarted();
    for (int code : {0, 30, 40, 50, 60, 90, 100, 110, 120, 130, 140}) {
        main->state = code;
        Frame();
        EXPECT_NE(main->state, code) << "start code " << code;
    }
}

// Pins the boundary: at 0.5 against 0.5 the rate stays at 61, and it drops to 31 only once
// gameTime is past boostTime, at 0.75. The values are exact in binary, so plain equality works.
TEST_F(StateMachineTest, GameTimeEqualToBoostTimeKeepsTheHighFrameRate)
{
    Started();
    main->state = 95;
    main->gameTime = 0.0f;
    main->boostTime = 0.5f;
    Frame(0.5f); // the list screen adds the frame: gameTime reaches boostTime exactly
    EXPECT_EQ(main->gameTime, main->boostTime);
    EXPECT_EQ(host.TargetFrameRate(), 61);
    Frame(0.25f);
    EXPECT_EQ(host.TargetFrameRate(), 31);
}

// A start that finds the background player's level returns to its mode list after the intro.
TEST_F(StateMachineTest, AStartThatFindsService1005OpensLevel5OfSection1)
{
    constexpr int kDest = 2;
    prefs->WriteInt("service", 1005);
    StoreLanguages(0, kDest);
    // Both languages of the pair get a count of 12 levels in section 1, so level 5 lies within the
    // range.
    prefs->WriteInt(persistence::LevelCountKey(0, 1), 12);
    prefs->WriteInt(persistence::LevelCountKey(kDest, 1), 12);
    for (int level = 0; level < 6; ++level) {
        std::vector<phraseState2> known(20);
        for (auto& record : known)
            record.state = 1;
        // Level ids of section 1 start at 1000, so the loop fills 1000 to 1005, the last being the
        // level named by the service key.
        StoreRecords(Key(1000 + level, kDest), known);
    }
    Restarted();
    EXPECT_EQ(main->gameSection, 1);
    EXPECT_FALSE(prefs->Exists("service"));
    EXPECT_EQ(main->serviceState, 0);

    Frame();
    main->IntroActionOk();
    ASSERT_TRUE(RunUntil(30));
    Frame();
    // With a service level found, state 30 leads to 50 instead of 90.
    EXPECT_EQ(main->state, 50);
    ASSERT_TRUE(RunUntil(125));
    EXPECT_EQ(main->gameSection, 1);
    EXPECT_EQ(main->gameLevel, 5);
}

} // namespace
} // namespace mirvella::testing
