// The frame step's swipes: the menu-opening swipe from the left edge, the menu-closing swipe on
// an open panel, and the question swipes of an intro lesson, with the play buttons following the
// finger. NextSwipe decides; GestureStep carries its step out on Main.
#include "app/controller/Gestures.h"

#include <algorithm>
#include <cmath>

#include "app/controller/Main.h"

namespace mirvella {

namespace controller {

namespace {

bool InStates(int state, int first, int last)
{
    return state >= first && state <= last;
}

bool IsQuestionSwipe(int swipeState)
{
    return swipeState >= kSwipeRight && swipeState <= kSwipeGivenUp;
}

// The step that ends whatever gesture was under way; a dragged question goes back to its place.
SwipeStep Ended(const SwipeInput& in)
{
    SwipeStep s;
    if (IsQuestionSwipe(in.swipeState))
        s.movesButtons = true;
    return s;
}

SwipeStep Started(int swipeState, const TouchSample& t)
{
    SwipeStep s;
    s.swipeState = swipeState;
    s.startX = t.x;
    s.startY = t.y;
    return s;
}

SwipeStep Kept(const SwipeInput& in)
{
    SwipeStep s;
    s.swipeState = in.swipeState;
    s.startX = in.startX;
    s.startY = in.startY;
    return s;
}

SwipeStep MenuClosingStep(const SwipeInput& in)
{
    const TouchSample& t = in.touch;
    if (t.down && t.x < in.menuEdge && !t.up) {
        SwipeStep s = Started(kSwipeMenu, t);
        s.movesButtons = IsQuestionSwipe(in.swipeState); // a drag whose end never came
        return s;
    }
    if (t.down)
        return Ended(in);
    if (t.up || !t.held || in.swipeState != kSwipeMenu)
        return Ended(in);
    SwipeStep s = Kept(in);
    const float l = in.startX - t.x; // travel to the left
    const float b = std::abs(t.y - in.startY);
    if (l >= swipeMenuDist * in.unit) {
        if (l > kSwipeDominance * b)
            s.action = SwipeAction::MenuClose;
        s.swipeState = kSwipeNone;
    }
    return s;
}

// Touch began with no menu open: the left strip starts a menu swipe, the question button a
// question swipe where those are live; anywhere else no gesture.
SwipeStep Began(const SwipeInput& in, bool questionLive)
{
    const TouchSample& t = in.touch;
    if (t.x < swipeMenuArea * in.unit)
        return Started(kSwipeMenu, t);
    const std::array<float, 4>& q = in.questionArea;
    if (questionLive && t.x >= q[0] && t.x <= q[2] && t.y >= q[1] && t.y <= q[3])
        return Started(kSwipeQuestion, t);
    return Ended(in);
}

SwipeStep MenuSwipeMoved(const SwipeInput& in)
{
    SwipeStep s = Kept(in);
    const float dx = in.touch.x - in.startX;
    const float b = std::abs(in.touch.y - in.startY);
    if (dx >= swipeMenuDist * in.unit) {
        if (dx > kSwipeDominance * b)
            s.action = SwipeAction::MenuOpen;
        s.swipeState = kSwipeNone;
    }
    return s;
}

// The direction a question swipe takes once it has travelled the threshold.
int DirectionOf(float dx, float dy, int gameLevel)
{
    if (std::abs(dx) > std::abs(dy))
        return dx < 0 ? kSwipeLeft : kSwipeRight;
    if (dy > 0)
        return gameLevel == kFavouritesLevel ? kSwipeGivenUp : kSwipeUp;
    return kSwipeDown;
}

// A question swipe with its direction: measured along its own axis, so that a swipe that turns
// onto the other axis is given up rather than firing the first direction's action.
SwipeStep DirectedMoved(const SwipeInput& in, int direction)
{
    SwipeStep s = Kept(in);
    s.swipeState = direction;
    const float dx = in.touch.x - in.startX;
    const float dy = in.touch.y - in.startY;
    const float a = std::abs(dx);
    const float b = std::abs(dy);
    if (std::max(a, b) < swipeQuestionThreshold * in.unit) { // back near the start
        s.swipeState = kSwipeQuestion;
        s.movesButtons = true;
        return s;
    }
    if (direction == kSwipeGivenUp)
        return s;
    const bool horizontal = direction == kSwipeRight || direction == kSwipeLeft;
    const float along = horizontal ? a : b;
    const float across = horizontal ? b : a;
    if (along <= kSwipeDominance * across) {
        s.swipeState = kSwipeGivenUp;
        s.movesButtons = true;
        return s;
    }
    s.movesButtons = true;
    if (along >= swipeQuestionDist * in.unit) {
        s.action = QuestionSwipeAction(direction);
        s.swipeState = kSwipeNone;
        return s;
    }
    s.buttonsX = horizontal ? dx : 0.0f;
    s.buttonsY = horizontal ? 0.0f : dy;
    return s;
}

SwipeStep QuestionSwipeMoved(const SwipeInput& in)
{
    const float dx = in.touch.x - in.startX;
    const float dy = in.touch.y - in.startY;
    if (in.swipeState == kSwipeQuestion) {
        if (std::max(std::abs(dx), std::abs(dy)) < swipeQuestionThreshold * in.unit)
            return Kept(in);
        return DirectedMoved(in, DirectionOf(dx, dy, in.gameLevel));
    }
    return DirectedMoved(in, in.swipeState);
}

SwipeStep OpeningStep(const SwipeInput& in, bool questionLive)
{
    const TouchSample& t = in.touch;
    SwipeInput now = in;
    // A drag whose end never came (the window lost the touch) goes back when a new touch begins.
    bool staleDrag = false;
    if (t.down) {
        staleDrag = IsQuestionSwipe(in.swipeState);
        const SwipeStep began = Began(in, questionLive);
        if (t.up || began.swipeState == kSwipeNone) {
            SwipeStep s;
            s.movesButtons = staleDrag;
            return s;
        }
        now.swipeState = began.swipeState;
        now.startX = began.startX;
        now.startY = began.startY;
    } else if (t.up || !t.held) {
        return Ended(in);
    }
    SwipeStep s;
    if (now.swipeState == kSwipeMenu)
        s = MenuSwipeMoved(now);
    else if (questionLive && (now.swipeState == kSwipeQuestion || IsQuestionSwipe(now.swipeState)))
        s = QuestionSwipeMoved(now);
    else
        s = Ended(now);
    s.movesButtons = s.movesButtons || staleDrag;
    return s;
}

} // namespace

LiveSwipes LiveSwipesIn(int state, int stateMenu, int stateMessage, int gameMode)
{
    if (stateMessage != 0)
        return LiveSwipes::None;
    const bool inLesson = InStates(state, states::kPlay, states::kResultStart - 1);
    if (stateMenu != 0) {
        const bool closable = InStates(state, states::kSync, states::kSyncError)
            || InStates(state, states::kSection, states::kLevelStart - 1) || inLesson;
        return closable ? LiveSwipes::MenuClosing : LiveSwipes::None;
    }
    if (InStates(state, states::kSection, states::kPartStart - 1))
        return LiveSwipes::MenuOpening;
    if (inLesson)
        return gameMode == 0 ? LiveSwipes::MenuOpeningAndQuestion : LiveSwipes::MenuOpening;
    return LiveSwipes::None;
}

SwipeAction QuestionSwipeAction(int swipeState)
{
    switch (swipeState) {
    case kSwipeRight:
        return SwipeAction::Prev;
    case kSwipeLeft:
        return SwipeAction::Skip;
    case kSwipeUp:
        return SwipeAction::Fav;
    case kSwipeDown:
        return SwipeAction::Next;
    default:
        return SwipeAction::None;
    }
}

SwipeStep NextSwipe(const SwipeInput& in)
{
    switch (LiveSwipesIn(in.state, in.stateMenu, in.stateMessage, in.gameMode)) {
    case LiveSwipes::None:
        return Ended(in);
    case LiveSwipes::MenuClosing:
        return MenuClosingStep(in);
    case LiveSwipes::MenuOpening:
        return OpeningStep(in, false);
    case LiveSwipes::MenuOpeningAndQuestion:
        return OpeningStep(in, true);
    }
    return Ended(in);
}

} // namespace controller

float Main::MenuPanelEdge() const
{
    // The panel's area is kept in the centre-origin frame of the layout; the touch is measured
    // from the left edge, so the edge moves over by half the screen.
    if (screenAreasMenu.size() > 1)
        return screenSize.x / 2 + screenAreasMenu[1].x + screenAreasMenu[1].z;
    return 11.0f * baseUnit;
}

void Main::GestureStep()
{
    controller::SwipeInput in;
    in.swipeState = swipeState;
    in.startX = swipePos[0];
    in.startY = swipePos[1];
    in.touch = touch;
    in.unit = baseUnit;
    in.state = state;
    in.stateMenu = stateMenu;
    in.stateMessage = stateMessage;
    in.gameMode = gameMode;
    in.gameLevel = gameLevel;
    in.menuEdge = stateMenu != 0 ? MenuPanelEdge() : 0.0f;
    in.questionArea = swipeQuestionArea;
    const controller::SwipeStep step = controller::NextSwipe(in);
    swipeState = step.swipeState;
    swipePos = {step.startX, step.startY, 0.0f};
    if (step.movesButtons)
        ButtonsPos(step.buttonsX, step.buttonsY);
    SwipeActionRun(step.action);
}

void Main::SwipeActionRun(controller::SwipeAction action)
{
    switch (action) {
    case controller::SwipeAction::None:
        return;
    case controller::SwipeAction::MenuOpen:
        MenuOpen(100, false);
        return;
    case controller::SwipeAction::MenuClose:
        MenuClose();
        return;
    case controller::SwipeAction::Prev:
        PlayActionPrev();
        return;
    case controller::SwipeAction::Skip:
        PlayActionSkip();
        return;
    case controller::SwipeAction::Fav:
        PlayActionFav();
        return;
    case controller::SwipeAction::Next:
        PlayActionNext();
        return;
    }
}

} // namespace mirvella
