#pragma once
// The frame step's two pure rules: what the back key does in a situation, and which frame rate
// the host should aim at. Main's FrameStep (FrameStep.cpp) applies them.

#include <array>
#include <cstdint>

#include "app/controller/Constants.h"
#include "app/controller/StateCodes.h"

namespace mirvella::controller {

// The primary touch as one frame saw it: pixels from the bottom-left corner.
struct TouchSample {
    float x = 0.0f;
    float y = 0.0f;
    bool down = false; // went down in this frame
    bool up = false;   // went up in this frame
    bool held = false; // is down at the end of this frame
};

// What a press of the back key comes to.
enum class BackEffect : uint8_t {
    Nothing,
    CloseMenu,          // close the top menu panel
    ToBackground,       // send the app to the background; it is not closed
    GoToState,          // write a start code
    AskLeaveLesson,     // the leave-the-lesson question
    ContinueFromResult, // what the result screen's continue button does
};

struct BackKeyInput {
    int state = states::kIntroStart;
    int stateMenu = 0;
    int stateMessage = 0;
    int gameLevel = 0;
};

struct BackKeyResult {
    BackEffect effect = BackEffect::Nothing;
    int nextState = 0; // GoToState only

    bool operator==(const BackKeyResult&) const = default;
};

// One row of the back-key table for a screen without an open menu: the states [first, last]
// and what the key does there; favouritesState replaces nextState when gameLevel is the
// favourites pseudo-level.
struct BackKeyRow {
    int first;
    int last;
    BackEffect effect;
    int nextState;
    int favouritesState;
};

// The result screen's row follows its continue button rather than doing nothing: a back key that
// is dead on the one screen where a lesson has just ended reads as a hang.
inline constexpr std::array<BackKeyRow, 6> kBackKeyRows{{
    {states::kSection, 99, BackEffect::ToBackground, 0, 0},
    {states::kPart, 109, BackEffect::GoToState, states::kSectionStart, states::kSectionStart},
    {states::kLevel, 119, BackEffect::GoToState, states::kPartStart, states::kPartStart},
    {states::kMode, 129, BackEffect::GoToState, states::kLevelStart, states::kPartStart},
    {states::kPlay, 139, BackEffect::AskLeaveLesson, 0, 0},
    {states::kResult, 149, BackEffect::ContinueFromResult, 0, 0},
}};

// The back key's effect: nothing while a message is open; with a menu open it closes the top
// panel from the sync states on and does nothing below them (the first-run language menu cannot
// be left); otherwise the table's row for the state, or nothing.
constexpr BackKeyResult BackKeyAction(const BackKeyInput& in)
{
    if (in.stateMessage != 0)
        return {};
    if (in.stateMenu != 0) {
        if (in.state >= states::kFirstMenuBackState)
            return {BackEffect::CloseMenu, 0};
        return {};
    }
    for (const BackKeyRow& row : kBackKeyRows) {
        if (in.state < row.first || in.state > row.last)
            continue;
        if (row.effect != BackEffect::GoToState)
            return {row.effect, 0};
        return {row.effect, in.gameLevel == kFavouritesLevel ? row.favouritesState : row.nextState};
    }
    return {};
}

// The high rate while an animation runs (gameTime up to and including boostTime), else the
// idle rate.
constexpr int TargetFrameRate(float gameTime, float boostTime)
{
    return gameTime <= boostTime ? maxFrameRate : minFrameRate;
}

// Whether the live screen differs from the size of the last layout in either dimension.
constexpr bool ScreenSizeDiffers(float laidOutWidth, float laidOutHeight, int width, int height)
{
    return laidOutWidth != static_cast<float>(width) || laidOutHeight != static_cast<float>(height);
}

} // namespace mirvella::controller
