// The frame step, the back key, and the focus and pause steps.
#include "app/controller/FrameStep.h"

#include "app/controller/Main.h"
#include "app/controller/StateTable.h"
#include "platform/host/Host.h"

namespace mirvella {

void Main::FrameStep(bool backWentDown)
{
    // A start code takes the whole frame: no layout check, gestures or back key, and a back press
    // in that frame is not kept.
    if (const controller::StateHandler start = controller::StartHandler(state)) {
        (this->*start)();
    } else {
        if (controller::ScreenSizeDiffers(
                screenSize.x, screenSize.y, liveScreenWidth, liveScreenHeight)) {
            ScreenInit();
            ScreenUpdate(true);
        }
        GestureStep();
        // The back key takes the frame: the screen's handler does not also run in it.
        if (backWentDown) {
            BackKeyApply();
        } else if (const controller::StateHandler running = controller::RunningHandler(state)) {
            (this->*running)();
        }
    }
    // Set after the handlers, so an animation they have just started gets the high rate from this
    // frame on.
    if (platform.host != nullptr)
        platform.host->SetTargetFrameRate(controller::TargetFrameRate(gameTime, boostTime));
}

void Main::BackKeyApply()
{
    const controller::BackKeyResult result
        = controller::BackKeyAction({state, stateMenu, stateMessage, gameLevel});
    switch (result.effect) {
    case controller::BackEffect::Nothing:
        return;
    case controller::BackEffect::CloseMenu:
        MenuClose();
        return;
    case controller::BackEffect::ToBackground:
        bgplayerscript.TaskToBack();
        return;
    case controller::BackEffect::GoToState:
        // From the mode screen this is kPartStart on level 991 and kLevelStart on other levels;
        // the start handler runs in the next frame.
        state = result.nextState;
        return;
    case controller::BackEffect::AskLeaveLesson:
        GameBreak();
        return;
    case controller::BackEffect::ContinueFromResult:
        GameResultContinue();
        return;
    }
}

void Main::GameTimeAdvance()
{
    gameTime += frameTime;
}

void Main::FocusStep(bool gained)
{
    if (!gained || platform.host == nullptr)
        return;
    const bool rotates = bgplayerscript.GetAutorotateSettings() != 0;
    host::Orientations allowed{true, true, true, true};
    if (!rotates) {
        // Only the orientation the screen has now: automatic rotation then keeps it.
        const bool landscape = liveScreenWidth > liveScreenHeight;
        // A 1080 by 1920 screen allows just the first entry, 1920 by 1080 just the third; a square
        // one counts as not landscape.
        allowed = {!landscape, false, landscape, false};
    }
    platform.host->SetAllowedOrientations(allowed);
    platform.host->SetAutoRotation(true);
}

// serviceState is 1 from BackgroundIntroStart, 2 once a pause has found it at 1, and 0 after
// GameServiceStop. So a pause without a player changes nothing, and a resume ends the player
// whether or not a pause came first.
void Main::PauseStep(bool paused)
{
    if (paused) {
        if (serviceState != 1)
            return;
        state = states::kModeStart;
        serviceState = 2;
        bgplayerscript.ServiceTaskRemoved();
        return;
    }
    if (serviceState == 1 || serviceState == 2) {
        state = states::kModeStart;
        GameServiceStop();
    }
}

} // namespace mirvella
