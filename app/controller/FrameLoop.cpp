#include "app/controller/FrameLoop.h"

#include "app/controller/Log.h"
#include "app/controller/Main.h"
#include "platform/host/UiInput.h"
#include "platform/net/Http.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Scene.h"

namespace mirvella::controller {

namespace {

void TakeClocksAndScreen(Main& main, const host::FrameInput& input)
{
    main.frameTime = input.frameTime;
    main.realTimeSinceStart = input.realTime;
    main.wallClockUtc = input.wallClock;
    main.liveScreenWidth = input.screenWidth;
    main.liveScreenHeight = input.screenHeight;
    main.touch = {input.touchX, input.touchY, input.touchDown, input.touchUp, input.touchHeld};
    // The canvas takes the new size before anything measures it (ScreenInit reads it).
    ui::Scene* scene = main.platform.scene;
    if (scene != nullptr
        && (scene->Width() != input.screenWidth || scene->Height() != input.screenHeight))
        scene->SetScreenSize(input.screenWidth, input.screenHeight);
}

void TakeWindowEvents(Main& main, const host::FrameInput& input)
{
    // A restore reports resumed before focus gained; a minimise focus lost before paused.
    if (input.focusLost)
        main.FocusStep(false);
    if (input.paused)
        main.PauseStep(true);
    if (input.resumed)
        main.PauseStep(false);
    if (input.focusGained)
        main.FocusStep(true);
}

} // namespace

void RunFrame(Main& main, const host::FrameInput& input)
{
    TakeClocksAndScreen(main, input);
    TakeWindowEvents(main, input);
    // Request tasks write their records here, between frames as far as the handlers can tell.
    if (main.platform.http != nullptr)
        main.platform.http->Poll();
    // The phrase service prepares on its own thread; its pollers are the lesson's handlers.
    main.FrameStep(input.backDown);
    if (ui::Scene* scene = main.platform.scene) {
        host::DispatchInput(input, *scene);
        scene->Update(input.frameTime);
        scene->EndFrame();
    }
    store::Preferences& prefs = main.platform.prefs;
    if (!prefs.Flush())
        Log("frame: the store could not be written: " + prefs.LastError());
}

} // namespace mirvella::controller
