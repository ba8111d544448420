// The background intro heard on the mixer: what the player says, in which order, with which
// gaps and how many times, and how the window's going and coming back drive it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "tests/app/audio/AudioFixture.h"

namespace mirvella::testing {
namespace {

using device::listening::Concat;

class BackgroundIntroTest : public AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        main->gameSection = 1;
        main->gameLevel = 5; // level id 1005, the fixture's level
        main->gameMode = 8;
        main->state = 132;
        main->phrasesInterface.assign(200, "");
        main->phrasesInterface[1] = "Level";
        main->phrasesInterface[83] = "Part";
        main->phrasesInterface[167] = "Favourites";
        main->platform.host = &host;
    }

    void TearDown() override
    {
        main->platform.host = nullptr;
        AudioTest::TearDown();
    }

    // Starts the intro and runs its waiting frames until the mode list is asked for.
    bool StartAndWait()
    {
        main->BackgroundIntroStart();
        for (int i = 0; i < 20000 && main->state == 132; ++i) {
            main->GamePlayLoad();
            if (main->state == 132)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return main->state == 120;
    }

    // The clip the player made of a phrase (speech differs a little from one synthesis to the
    // next, so the output is compared with the very clip played).
    std::vector<int16_t> Made(int lang, int locator)
    {
        device::ClipRef clip = phrases->PreparedClip(lang, locator);
        EXPECT_TRUE(clip) << "language " << lang << ", locator " << locator;
        return clip ? clip->samples : std::vector<int16_t>();
    }

    host::HeadlessHost host;
};

struct IntroCase {
    const char* name;
    int mode;   // gameIntroMode
    int delay;  // gameIntroDelay index
    int repeat; // gameBgRepeat index
    float seconds;
    int rounds;
};

class BackgroundIntroOrderTest : public BackgroundIntroTest,
                                 public ::testing::WithParamInterface<IntroCase> { };

TEST_P(BackgroundIntroOrderTest, PhrasesFollowTheModeTheDelayAndTheRepeats)
{
    const IntroCase& row = GetParam();
    main->gameIntroMode = row.mode;
    main->gameIntroDelay = row.delay;
    main->gameBgRepeat = row.repeat;
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(host.BackgroundRequests(), 1);

    const std::vector<int16_t> gap(static_cast<size_t>(row.seconds * device::Mixer::kRate), 0);
    auto say = [&](std::vector<int16_t> heard, int lang, int locator) {
        return Concat(Concat(std::move(heard), Made(lang, locator)), gap);
    };
    std::vector<int16_t> expected = say({}, 0, -1 - kLevelId); // "Part 1. Level 6"
    for (int round = 0; round < row.rounds; ++round)
        for (int locator : main->phrasesLoc) {
            if (row.mode == 1)
                expected = say(std::move(expected), 0, locator);
            expected = say(std::move(expected), 1, locator);
            if (row.mode == 0)
                expected = say(std::move(expected), 0, locator);
        }
    EXPECT_EQ(Listen(expected.size() + 100), Concat(expected, std::vector<int16_t>(100, 0)));
}

INSTANTIATE_TEST_SUITE_P(Settings, BackgroundIntroOrderTest,
    ::testing::ValuesIn(std::vector<IntroCase>{
        {"LearnedThenNativeOnce", 0, 1, 0, 0.5f, 1},
        {"NativeThenLearnedTwice", 1, 2, 1, 1.0f, 2},
        {"LearnedAloneThreeTimesWithoutGaps", 2, 0, 2, 0.0f, 3},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackgroundIntroTest, StartingRecordsTheLevelAndGivesThePlayerFiveSeconds)
{
    main->realTimeSinceStart = 12.0;
    main->BackgroundIntroStart();
    EXPECT_EQ(main->serviceState, 1);
    EXPECT_EQ(prefs->ReadInt("service", -1), kLevelId);
    EXPECT_FLOAT_EQ(main->loadingTime, 17.0f);
    EXPECT_EQ(main->state, 132); // waiting frames follow
}

TEST_F(BackgroundIntroTest, TheLessonsFirstFrameHandsItsListToThePlayerAndLaterFramesWait)
{
    main->phrasesLoc.clear(); // the loading builds the list of the level's unknown phrases
    main->GamePlayLoad();
    ASSERT_FALSE(main->phrasesLoc.empty());
    EXPECT_EQ(main->phrasesLoc[0], kLevelId * 1000);
    EXPECT_EQ(main->serviceState, 1);
    EXPECT_EQ(prefs->ReadInt("service", -1), kLevelId);
    EXPECT_EQ(main->state, 132);
    EXPECT_EQ(host.BackgroundRequests(), 0);
    // Past the deadline the app goes on whether or not the player is ready.
    main->realTimeSinceStart = std::nextafter(static_cast<double>(main->loadingTime), 1e9);
    main->GamePlayLoad();
    EXPECT_EQ(main->state, 120);
    EXPECT_EQ(host.BackgroundRequests(), 1);
}

TEST_F(BackgroundIntroTest, TheFavouritesGetTwentyTimesLongerAndAreNamed)
{
    main->gameLevel = 991;
    main->realTimeSinceStart = 12.0;
    EXPECT_EQ(main->BackgroundIntroLevel(), (std::array<int, 3>{1991, 0, 0}));
    std::vector<std::string> texts = main->BackgroundIntroTexts();
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[0], "Favourites");
    EXPECT_EQ(texts[1], "Part");
    main->BackgroundIntroStart();
    EXPECT_FLOAT_EQ(main->loadingTime, 112.0f);
    EXPECT_EQ(prefs->ReadInt("service", -1), 1991);
}

TEST_F(BackgroundIntroTest, PlaysOnWhileAwayAndStopsWithinOneFrameOfComingBack)
{
    ASSERT_TRUE(StartAndWait());
    main->PauseStep(true);
    EXPECT_EQ(main->serviceState, 2);
    EXPECT_TRUE(phrases->ServiceIsDetached());
    EXPECT_GT(device::listening::Peak(Listen(device::Mixer::kRate)), 0); // still speaking

    main->PauseStep(false);
    EXPECT_EQ(main->serviceState, 0);
    EXPECT_EQ(main->state, 120); // the mode list is rebuilt
    EXPECT_FALSE(prefs->Exists("service"));
    EXPECT_FALSE(mixer.IsPlaying(device::AudioGroup::Background));
    EXPECT_EQ(device::listening::Peak(Listen(device::Mixer::kRate / 61)), 0);
}

TEST_F(BackgroundIntroTest, AStartThatFindsServiceStopsThePlayerAndForgetsIt)
{
    // A player left running by an app that ended: the next run's start step cleans it up.
    ASSERT_TRUE(StartAndWait());
    EXPECT_TRUE(mixer.IsPlaying(device::AudioGroup::Background));
    main->platform.host = nullptr;
    main->Start();
    EXPECT_EQ(main->serviceLevel, kLevelId);
    EXPECT_EQ(main->gameSection, 1);
    EXPECT_EQ(main->serviceState, 0);
    EXPECT_FALSE(prefs->Exists("service"));
    EXPECT_FALSE(mixer.IsPlaying(device::AudioGroup::Background));
}

} // namespace
} // namespace mirvella::testing
