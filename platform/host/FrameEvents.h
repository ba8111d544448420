#pragma once
// Collects the input events that arrive between two frames and hands them out so that each one
// shows up in exactly one frame. Both hosts feed it: SdlHost from SDL's event queue, HeadlessHost
// from test calls. A touch that goes down and up before a frame is split over two frames, so the
// app always sees the press before the release.

#include "platform/host/Host.h"

#include <deque>
#include <string_view>

namespace mirvella::host {

class FrameEvents {
public:
    void TouchDown(float x, float y);
    void TouchMove(float x, float y);
    void TouchUp(float x, float y);
    void Back() { backPending = true; }
    void FocusGained() { focusGainedPending = true; }
    void FocusLost() { focusLostPending = true; }
    void Paused() { pausedPending = true; }
    void Resumed() { resumedPending = true; }
    void Text(std::string_view utf8) { text.append(utf8); }
    void Key(ui::KeyEvent press) { keys.push_back(press); }
    void Wheel(float steps) { wheel += steps; }

    // Moves the pending events into `frame` (whose times and screen size the caller fills) and
    // forgets them. A second touch transition waits in the queue for the next frame.
    void TakeInto(FrameInput& frame);

    bool TouchHeld() const { return held; }
    bool HasPendingTouch() const { return !touches.empty(); }

private:
    enum class TouchKind : uint8_t { Down, Move, Up };
    struct TouchEvent {
        TouchKind kind;
        float x;
        float y;
    };

    std::deque<TouchEvent> touches;
    float touchX = 0.0f;
    float touchY = 0.0f;
    bool held = false;
    bool backPending = false;
    bool focusGainedPending = false;
    bool focusLostPending = false;
    bool pausedPending = false;
    bool resumedPending = false;
    std::string text;
    std::vector<ui::KeyEvent> keys;
    float wheel = 0.0f;
};

} // namespace mirvella::host
