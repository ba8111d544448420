#include "platform/host/UiInput.h"

#include "platform/ui/Scene.h"

namespace mirvella::host {

UiInputResult DispatchInput(const FrameInput& input, ui::Scene& scene)
{
    UiInputResult result;
    if (input.screenWidth != scene.Width() || input.screenHeight != scene.Height())
        scene.SetScreenSize(input.screenWidth, input.screenHeight);

    ui::EventSystem& events = scene.Events();
    const ui::Vec2 p{input.touchX, input.touchY};
    // A frame holds at most one of down and up (the hosts split a quick click over two frames).
    if (input.touchDown)
        result.touchedNode = events.PointerDown(p) != nullptr;
    else if (input.touchHeld)
        events.PointerMove(p);
    if (input.touchUp)
        result.clicked = events.PointerUp(p);
    if (input.wheel != 0.0f)
        events.Wheel(p, input.wheel);
    for (const ui::KeyEvent& key : input.keys)
        result.keyUsed = events.KeyDown(key) || result.keyUsed;
    if (!input.text.empty())
        result.keyUsed = events.TextInput(input.text) || result.keyUsed;
    return result;
}

} // namespace mirvella::host
