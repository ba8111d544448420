#pragma once
// The swipes as a pure transition: one frame's primary touch and the situation in, the new
// gesture state and what the frame step should do out. Main's GestureStep (Gestures.cpp) feeds
// it every running frame and carries out its step.

#include <array>
#include <cstdint>

#include "app/controller/FrameStep.h"

namespace mirvella::controller {

// The gesture states of Main::swipeState.
inline constexpr int kSwipeNone = 0;
inline constexpr int kSwipeMenu = 1;     // a menu swipe under way
inline constexpr int kSwipeQuestion = 2; // a question swipe, no direction yet
inline constexpr int kSwipeRight = 21;   // previous question
inline constexpr int kSwipeLeft = 22;    // skip
inline constexpr int kSwipeUp = 23;      // favourite
inline constexpr int kSwipeDown = 24;    // next question
inline constexpr int kSwipeGivenUp = 29; // no action until back near the start or lifted
inline constexpr float kSwipeDominance
    = 1.25f; // travel along an axis must beat the other's by this

// What a completed swipe asks for.
enum class SwipeAction : uint8_t { None, MenuOpen, MenuClose, Prev, Skip, Fav, Next };

struct SwipeInput {
    int swipeState = kSwipeNone;
    float startX = 0.0f; // swipePos: pixels from the bottom-left corner
    float startY = 0.0f;
    TouchSample touch;
    float unit = 0.0f; // baseUnit, pixels
    int state = states::kIntroStart;
    int stateMenu = 0;
    int stateMessage = 0;
    int gameMode = 0;
    int gameLevel = 0;
    // The right edge of the top menu panel, pixels from the left screen edge (the touch's frame).
    float menuEdge = 0.0f;
    std::array<float, 4> questionArea{}; // left, bottom, right, top in the touch's frame
};

struct SwipeStep {
    int swipeState = kSwipeNone;
    float startX = 0.0f;
    float startY = 0.0f;
    SwipeAction action = SwipeAction::None;
    bool movesButtons = false; // ButtonsPos(buttonsX, buttonsY) is called
    float buttonsX = 0.0f;
    float buttonsY = 0.0f;

    bool operator==(const SwipeStep&) const = default;
};

// Which swipes a situation allows.
enum class LiveSwipes : uint8_t { None, MenuClosing, MenuOpening, MenuOpeningAndQuestion };
LiveSwipes LiveSwipesIn(int state, int stateMenu, int stateMessage, int gameMode);

// One frame of the gesture rules. A touch that starts no gesture clears any gesture left over
// from a touch whose end was never reported; a question swipe is measured along the axis it took,
// so travel across it gives the swipe up instead of firing its action.
SwipeStep NextSwipe(const SwipeInput& in);

// The action of a question swipe state (21–24), or None.
SwipeAction QuestionSwipeAction(int swipeState);

} // namespace mirvella::controller
