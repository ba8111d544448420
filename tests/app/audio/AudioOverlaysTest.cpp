/*
 * Checks when menus and messages pause and resume sound, by rendering the mixer and looking at the
 * samples. The parameterised test starts one effect, applies a list of overlay steps and renders a
 * slice after each, then compares all the audible slices joined together with the start of the
 * clip. Two further tests cover a sound started under an open menu and a paused phrase.
 */
#include <gtest/gtest.h>

#include "tests/app/audio/AudioFixture.h"

namespace mirvella::testing {
namespace {

using device::listening::Concat;
using device::listening::Peak;

// What the menus and messages do to the controller, each followed by its sound rule.
enum class Step { OpenMenu, OpenPanel, ClosePanel, CloseMenu, OpenMessage, CloseMessage };

struct OverlayCase {
    const char* name;
    std::vector<std::pair<Step, bool>> steps; // each step, and whether sound is heard after it
};

class AudioOverlaysTest : public AudioTest, public ::testing::WithParamInterface<OverlayCase> {
protected:
    // Each step sets the state field before calling its hook, so the hook runs with the new state
    // in place. Closing a panel goes back to 100, the menu still open, while closing the menu goes
    // to 0.
    void Do(Step step)
    {
        switch (step) {
        case Step::OpenMenu:
            main->stateMenu = 100;
            main->AudioMenuOpened(true);
            break;
        case Step::OpenPanel:
            main->stateMenu = 130;
            main->AudioMenuOpened(false);
            break;
        case Step::ClosePanel:
            main->stateMenu = 100;
            main->AudioMenuClosed();
            break;
        case Step::CloseMenu:
            main->stateMenu = 0;
            main->AudioMenuClosed();
            break;
        case Step::OpenMessage:
            main->stateMessage = 1;
            main->AudioMessageOpened();
            break;
        case Step::CloseMessage:
            main->stateMessage = 0;
            main->AudioMessageClosed();
            break;
        }
    }
};

// The level-completed sound plays through every case: while paused nothing is heard, and what is
// heard in between is the sound without a sample lost or repeated.
TEST_P(AudioOverlaysTest, OverlaysPauseAndResumeTheSoundByTheirRules)
{
    constexpr size_t kSlice = 500;
    main->gameSoundVolume = 5;
    device::ClipRef clip = Effect("levelok");
    main->AudioPlaySound(2);
    // Rendered before the first step, so the overlays interrupt a sound already under way.
    std::vector<int16_t> heard = Listen(kSlice);
    int step = 0;
    for (auto [action, audible] : GetParam().steps) {
        Do(action);
        std::vector<int16_t> slice = Listen(kSlice);
        EXPECT_EQ(Peak(slice) > 0, audible) << "after step " << step;
        // Silent slices are left out, so the next audible one must carry on at the sample where
        // the sound paused. In the first case three silent steps follow samples 0 to 499, and the
        // last step must give 500 to 999.
        if (audible)
            heard = Concat(heard, slice);
        ++step;
    }
    // Stops the test before the range below could run past the clip's end.
    ASSERT_LE(heard.size(), clip->samples.size());
    EXPECT_EQ(heard,
        std::vector<int16_t>(
            clip->samples.begin(), clip->samples.begin() + static_cast<ptrdiff_t>(heard.size())));
}

using S = Step;
// The last case is audible after two steps, so it compares 1500 samples. Case names become part of
// the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(Rules, AudioOverlaysTest,
    ::testing::ValuesIn(std::vector<OverlayCase>{
        {"OnlyClosingTheLastPanelResumes",
            {{S::OpenMenu, false}, {S::OpenPanel, false}, {S::ClosePanel, false},
                {S::CloseMenu, true}}},
        {"AMessageAloneResumesOnClosing", {{S::OpenMessage, false}, {S::CloseMessage, true}}},
        {"AMessageOverAMenuDoesNotResumeOnClosing",
            {{S::OpenMenu, false}, {S::OpenMessage, false}, {S::CloseMessage, false},
                {S::CloseMenu, true}}},
        {"AMenuOverAMessageResumesWhenItsLastPanelCloses",
            {{S::OpenMessage, false}, {S::OpenMenu, false}, {S::CloseMenu, true},
                {S::CloseMessage, true}}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The menu's pause comes before the sound starts, so if the message paused too, the slice would be
// silent.
TEST_F(AudioTest, AMessageOpenedOverAMenuDoesNotPauseAgain)
{
    main->gameSoundVolume = 5;
    main->stateMenu = 100;
    main->AudioMenuOpened(true);
    main->AudioPlaySound(2); // a sound that starts while the menu is open is heard
    main->stateMessage = 1;
    main->AudioMessageOpened();
    EXPECT_GT(Peak(Listen(2000)), 0);
}

TEST_F(AudioTest, APausedPhraseIsStillPlayingAndGoesOnWhenResumed)
{
    ASSERT_TRUE(PrepareLesson());
    main->AudioPlayPhrase(1, false);
    EXPECT_GT(Peak(Listen(6000)), 0);
    main->stateMenu = 100;
    main->AudioMenuOpened(true);
    EXPECT_EQ(Peak(Listen(6000)), 0);
    // Silence alone doesn't mean the phrase has ended: while paused it must still count as
    // playing.
    EXPECT_TRUE(phrases->LanguagesIsPlaying());
    main->stateMenu = 0;
    main->AudioMenuClosed();
    EXPECT_GT(Peak(Listen(6000)), 0);
}

} // namespace
} // namespace mirvella::testing
