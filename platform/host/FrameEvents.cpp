/*
 * Queues input as it arrives and hands it to the app frame by frame. TakeInto replays touches in
 * order until a second press or release would fall into the same frame, then moves out the other
 * pending events. The held state and last position carry over between frames.
 */
#include "platform/host/FrameEvents.h"

#include <utility>

namespace mirvella::host {

void FrameEvents::TouchDown(float x, float y)
{
    touches.push_back({TouchKind::Down, x, y});
}

void FrameEvents::TouchMove(float x, float y)
{
    // Only the last position before a frame matters; successive moves collapse into one.
    if (!touches.empty() && touches.back().kind == TouchKind::Move) {
        // Only a move at the back of the queue is overwritten, so none jumps past a press or
        // release.
        touches.back().x = x;
        touches.back().y = y;
        return;
    }
    touches.push_back({TouchKind::Move, x, y});
}

void FrameEvents::TouchUp(float x, float y)
{
    touches.push_back({TouchKind::Up, x, y});
}

void FrameEvents::TakeInto(FrameInput& frame)
{
    bool transitionTaken = false;
    while (!touches.empty()) {
        const TouchEvent event = touches.front();
        const bool isTransition = event.kind != TouchKind::Move;
        // With Down, Move, Up queued, the first frame takes Down and Move and reports the moved
        // position; Up waits for the next.
        if (isTransition && transitionTaken)
            break;
        touches.pop_front();
        touchX = event.x;
        touchY = event.y;
        if (event.kind == TouchKind::Down && !held) {
            frame.touchDown = true;
            held = true;
            transitionTaken = true;
        } else if (event.kind == TouchKind::Up && held) {
            frame.touchUp = true;
            held = false;
            transitionTaken = true;
        }
        // A second down while held or an up while released carries no news but its position.
    }
    frame.touchX = touchX;
    frame.touchY = touchY;
    frame.touchHeld = held;

    // Each exchange reads and clears in one step, so the event cannot show up twice.
    frame.backDown = std::exchange(backPending, false);
    frame.focusGained = std::exchange(focusGainedPending, false);
    frame.focusLost = std::exchange(focusLostPending, false);
    frame.paused = std::exchange(pausedPending, false);
    frame.resumed = std::exchange(resumedPending, false);
    frame.text = std::exchange(text, {});
    frame.keys = std::exchange(keys, {});
    frame.wheel = std::exchange(wheel, 0.0f);
}

} // namespace mirvella::host
