#pragma once
// One frame of the app, in its one fixed order: the clocks and screen size of the host's frame
// input, the window's focus and pause events, the network, the frame step (state machine,
// gestures, back key), the touch for the node tree, the behaviours, the end of frame, and the
// store's flush. The host draws after it.

#include "platform/host/Host.h"

namespace mirvella {
class Main;
}

namespace mirvella::controller {

void RunFrame(Main& main, const host::FrameInput& input);

} // namespace mirvella::controller
