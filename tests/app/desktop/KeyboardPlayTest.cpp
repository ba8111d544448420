/*
 * Follows a key press from SDL to the lesson. KeyToPlay maps a key and its modifiers to a KeyPlay,
 * KeyboardWatch collects such values from SDL's events, and ApplyKeyPlay carries one out on the
 * app's main object, by clicking a button or making a question swipe, and returns whether it
 * acted. The mapping is checked from a table, the acting on real button nodes that record their
 * clicks, and the watch with events pushed into SDL's queue.
 */
#include "app/desktop/KeyboardPlay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controller/Gestures.h"
#include "app/desktop/DesktopArgs.h"
#include "app/presentation/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Node.h"
#include "tests/support/SceneDevice.h"

namespace mirvella::desktop {
namespace {

struct KeyCase {
    const char* name;
    SDL_Keycode code;
    uint16_t mods;
    KeyPlay expected;
};

// An empty KeyPlay means that the key does nothing in a lesson. Answers count from 0, so key 1
// gives 0 and key 9 gives 8, while key 0 has no answer. Control, Alt or the system key turns a
// lesson key into a shortcut to be left alone; Shift does not.
const KeyCase kKeyCases[] = {
    {"ZeroIsNoAnswer", SDLK_0, 0, {}},
    {"KeypadZeroIsNoAnswer", SDLK_KP_0, 0, {}},
    {"ALetterIsNothing", SDLK_a, 0, {}},
    {"EscapeStaysTheBackKey", SDLK_ESCAPE, 0, {}},
    {"ControlWithADigitIsAShortcut", SDLK_1, KMOD_LCTRL, {}},
    {"AltWithEnterIsAShortcut", SDLK_RETURN, KMOD_RALT, {}},
    {"SystemKeyWithAnArrowIsAShortcut", SDLK_LEFT, KMOD_LGUI, {}},
    {"OnePicksTheFirstAnswer", SDLK_1, 0, {KeyCommand::Answer, 0}},
    {"NinePicksTheNinthAnswer", SDLK_9, 0, {KeyCommand::Answer, 8}},
    {"ShiftDoesNotStopADigit", SDLK_5, KMOD_LSHIFT, {KeyCommand::Answer, 4}},
    {"KeypadOnePicksTheFirstAnswer", SDLK_KP_1, 0, {KeyCommand::Answer, 0}},
    {"KeypadNinePicksTheNinthAnswer", SDLK_KP_9, 0, {KeyCommand::Answer, 8}},
    {"EnterIsNext", SDLK_RETURN, 0, {KeyCommand::Next, 0}},
    {"KeypadEnterIsNext", SDLK_KP_ENTER, 0, {KeyCommand::Next, 0}},
    {"SpaceIsNext", SDLK_SPACE, 0, {KeyCommand::Next, 0}},
    {"LeftGoesBack", SDLK_LEFT, 0, {KeyCommand::SwipePrev, 0}},
    {"RightSkips", SDLK_RIGHT, 0, {KeyCommand::SwipeSkip, 0}},
    {"UpMarksAFavourite", SDLK_UP, 0, {KeyCommand::SwipeFav, 0}},
    {"DownGoesOn", SDLK_DOWN, 0, {KeyCommand::SwipeNext, 0}},
};

class KeyMappingTest : public ::testing::TestWithParam<KeyCase> { };

TEST_P(KeyMappingTest, MapsTheKey)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(KeyToPlay(c.code, c.mods), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keyboard, KeyMappingTest, ::testing::ValuesIn(kKeyCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardHelpTest, TheProgramsHelpListsTheKeys)
{
    const std::string usage = Usage();
    // These texts must match the help word for word, so rewording the key list there means
    // changing them here.
    for (const char* key : {"1-9", "Enter, Space", "Left, Right, Up, Down"})
        EXPECT_NE(usage.find(key), std::string::npos) << key;
}

// A lesson's play buttons as the quiz layout leaves them: the answers in display order and the
// next button, each recording its clicks.
class KeyApplyTest : public ::testing::Test, public testing::SceneDevice {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Open(false, error)) << error;
        // A running lesson in mode 1, where number keys and Enter act but question swipes do not.
        // Tests that need swipes switch gameMode to 0.
        main->state = states::kPlay;
        main->gameMode = 1;
        main->gameLevel = 3;
        // The numbers in the names deliberately differ from the places: place 0 is answer 7, place
        // 1 is answer 2 and place 2 is answer 5. Picking by name instead of by order would click
        // the wrong button.
        for (const char* name : {"Button_answer_7", "Button_answer_2", "Button_answer_5"})
            AddButton(name);
        AddButton("Button_next");
    }

    ui::Node& AddButton(const char* name)
    {
        ui::Node& b
            = presentation::Instantiate(presentation::Template::PlayButton, *main->gameButtonsObj);
        b.SetName(name);
        const std::string label = name;
        // The listener runs after this call has returned, so it keeps its own copy of the label.
        b.AddButton().AddListener([this, label] { clicks.push_back(label); });
        return b;
    }
    // The result of the search is dereferenced at once, so only names added in SetUp may be asked
    // for.
    ui::Node& Button(const char* name) { return *main->gameButtonsObj->FindChild(name); }

    std::vector<std::string> clicks;
};

TEST_F(KeyApplyTest, ANumberClicksTheAnswerAtItsPlaceInDisplayOrder)
{
    EXPECT_TRUE(ApplyKeyPlay(*main, {KeyCommand::Answer, 1}));
    EXPECT_TRUE(ApplyKeyPlay(*main, {KeyCommand::Answer, 2}));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Button_answer_2", "Button_answer_5"}));
}

TEST_F(KeyApplyTest, AHiddenAnswerIsNotCounted)
{
    // With answer 7 hidden the others move up: place 0 is now answer 2, place 1 is answer 5, and
    // place 2 is empty.
    Button("Button_answer_7").SetShown(false);
    EXPECT_TRUE(ApplyKeyPlay(*main, {KeyCommand::Answer, 0}));
    EXPECT_FALSE(ApplyKeyPlay(*main, {KeyCommand::Answer, 2})); // only two are shown
    EXPECT_EQ(clicks, (std::vector<std::string>{"Button_answer_2"}));
}

TEST_F(KeyApplyTest, ANumberPastTheAnswersDoesNothing)
{
    // The three answers fill places 0 to 2. The next button is a fourth child of the same node,
    // but it must not be taken for a fourth answer.
    EXPECT_FALSE(ApplyKeyPlay(*main, {KeyCommand::Answer, 3}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(KeyApplyTest, EnterClicksTheNextButtonOnlyWhileItIsShown)
{
    EXPECT_TRUE(ApplyKeyPlay(*main, {KeyCommand::Next, 0}));
    Button("Button_next").SetShown(false);
    EXPECT_FALSE(ApplyKeyPlay(*main, {KeyCommand::Next, 0}));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Button_next"}));
}

TEST_F(KeyApplyTest, AButtonThatTakesNoClicksIsNotClicked)
{
    // Unlike a hidden answer, this one keeps its place: the key is refused and does not pass to
    // answer 2.
    Button("Button_answer_7").GetButton()->interactable = false;
    EXPECT_FALSE(ApplyKeyPlay(*main, {KeyCommand::Answer, 0}));
    EXPECT_TRUE(clicks.empty());
}

// Each row departs in a single respect from a lesson in which keys act, so every condition is
// shown to be enough by itself to stop them.
struct BlockedCase {
    const char* name;
    int state;
    int stateMenu;
    int stateMessage;
    bool blocked;
};

const BlockedCase kBlockedCases[] = {
    {"LoadingLesson", states::kPlayBuild, 0, 0, false},
    {"ResultScreen", states::kResult, 0, 0, false},
    {"MenuOpen", states::kPlay, 130, 0, false},
    {"MessageOpen", states::kPlay, 0, 1, false},
    {"ScreenBlocked", states::kPlay, 0, 0, true},
};

class KeyBlockedTest : public KeyApplyTest, public ::testing::WithParamInterface<BlockedCase> { };

TEST_P(KeyBlockedTest, NoKeyActs)
{
    const BlockedCase& c = GetParam();
    main->state = c.state;
    main->stateMenu = c.stateMenu;
    main->stateMessage = c.stateMessage;
    // Mode 0 has question swipes, so SwipeNext is not refused here merely for the mode that SetUp
    // chose.
    main->gameMode = 0;
    main->ScreenBlock(c.blocked);
    for (KeyCommand command : {KeyCommand::Answer, KeyCommand::Next, KeyCommand::SwipeNext})
        EXPECT_FALSE(ApplyKeyPlay(*main, {command, 0}));
    EXPECT_TRUE(clicks.empty());
}

INSTANTIATE_TEST_SUITE_P(Keyboard, KeyBlockedTest, ::testing::ValuesIn(kBlockedCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyApplyTest, ArrowsActOnlyWhereQuestionSwipesAre)
{
    EXPECT_FALSE(ApplyKeyPlay(*main, {KeyCommand::SwipeNext, 0})); // a learn lesson: no swipes
    main->gameMode = 0;
    // The swipe's own action may move the lesson on or open a message: each key starts from an
    // intro question waiting for its swipe.
    const auto waiting = [this] {
        main->state = states::kPlayAnswered;
        main->stateMessage = 0;
        main->swipeState = controller::kSwipeNone;
    };
    for (KeyCommand command : {KeyCommand::SwipePrev, KeyCommand::SwipeSkip, KeyCommand::SwipeFav,
             KeyCommand::SwipeNext}) {
        waiting();
        EXPECT_TRUE(ApplyKeyPlay(*main, {command, 0}));
    }
    waiting();
    main->swipeState = controller::kSwipeRight; // a drag under way keeps the keys out
    EXPECT_FALSE(ApplyKeyPlay(*main, {KeyCommand::SwipeSkip, 0}));
    waiting();
    main->gameLevel = kFavouritesLevel; // the favourites take no favourite mark
    EXPECT_FALSE(ApplyKeyPlay(*main, {KeyCommand::SwipeFav, 0}));
    waiting();
    // The level is still the favourites' one, which shows that only the favourite mark is refused
    // there and not swiping as a whole.
    EXPECT_TRUE(ApplyKeyPlay(*main, {KeyCommand::SwipeNext, 0}));
    EXPECT_TRUE(clicks.empty());
}

TEST(KeyboardWatchTest, KeysPressedInTheWindowAreCollectedWithoutRepeats)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    {
        // The inner block ends the watch's life before SDL's event subsystem is shut down below.
        KeyboardWatch watch;
        SDL_Event press{};
        press.type = SDL_KEYDOWN;
        press.key.keysym.sym = SDLK_3;
        // SDL copies the event into its queue, so the same struct can be altered and pushed again.
        SDL_PushEvent(&press);
        press.key.repeat = 1; // held down
        SDL_PushEvent(&press);
        press.key.repeat = 0;
        press.key.keysym.sym = SDLK_a; // not a lesson key
        SDL_PushEvent(&press);
        press.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&press);
        SDL_Event e;
        // Empties the queue without looking at the events; the watch has to pick up the presses by
        // itself.
        while (SDL_PollEvent(&e) != 0) { }
        // Four presses go in and two come out: key 3 as place 2, and Space as Next. The held
        // repeat and the letter are dropped.
        EXPECT_EQ(
            watch.Take(), (std::vector<KeyPlay>{{KeyCommand::Answer, 2}, {KeyCommand::Next, 0}}));
        // Take hands over what was collected and leaves nothing behind, so a key press is not
        // acted on twice.
        EXPECT_TRUE(watch.Take().empty());
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
} // namespace mirvella::desktop
