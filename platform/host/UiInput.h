#pragma once
// Hands one frame's input from a host to a toolkit scene: the screen size to the canvas, the touch
// to the event system as pointer down, move and up, and the wheel, editing keys and typed text to
// whatever has focus. Both hosts' programs call it at the start of each frame.

#include "platform/host/Host.h"

namespace mirvella::ui {
class Scene;
}

namespace mirvella::host {

// What the frame's input did in the scene.
struct UiInputResult {
    bool touchedNode = false; // the touch went down on a node that takes touches
    bool clicked = false;     // a button clicked when the touch went up
    bool keyUsed = false;     // the focused input field used a key or text
};

UiInputResult DispatchInput(const FrameInput& input, ui::Scene& scene);

} // namespace mirvella::host
