/*
 * Plays the part of a device for a program driven by calls. Injected touches and background
 * changes go into the FrameEvents queue, and AdvanceFrame moves the virtual clock and drains that
 * queue into one frame's input. Requests from the app are stored or counted for later checks.
 */
#include "platform/host/HeadlessHost.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mirvella::host {

HeadlessHost::HeadlessHost(int width, int height)
    : width(std::max(width, 1))
    , height(std::max(height, 1))
{
}

void HeadlessHost::SetScreenSize(int newWidth, int newHeight)
{
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);
}

void HeadlessHost::SetWallClock(int64_t secondsSinceEpoch)
{
    wallClockStart = secondsSinceEpoch;
}

void HeadlessHost::TouchDown(float x, float y)
{
    events.TouchDown(x, y);
    lastX = x;
    lastY = y;
}

void HeadlessHost::TouchMove(float x, float y)
{
    events.TouchMove(x, y);
    lastX = x;
    lastY = y;
}

void HeadlessHost::TouchUp()
{
    events.TouchUp(lastX, lastY);
}

void HeadlessHost::Pause()
{
    // A repeated call adds no second focus-lost and paused pair.
    if (isInBackground)
        return;
    isInBackground = true;
    events.FocusLost();
    events.Paused();
}

void HeadlessHost::Resume()
{
    if (!isInBackground)
        return;
    isInBackground = false;
    events.Resumed();
    events.FocusGained();
}

void HeadlessHost::SendToBackground()
{
    // Counted even when the app is already in the background and Pause does nothing.
    ++backgroundRequests;
    Pause();
}

void HeadlessHost::SetTargetFrameRate(int framesPerSecond)
{
    ++frameRateRequests;
    frameRate = ClampFrameRate(framesPerSecond);
}

FrameInput HeadlessHost::AdvanceFrame(float seconds)
{
    if (!(seconds > 0.0f)) // also catches NaN
        seconds = 0.0f;
    FrameInput frame;
    realTime += seconds;
    ++frameCount;
    frame.frameTime = seconds;
    frame.realTime = realTime;
    // Whole seconds, rounded down: a start of 1000 and a real time of 2.7 give 1002.
    frame.wallClock = wallClockStart + static_cast<int64_t>(std::floor(realTime));
    frame.screenWidth = width;
    frame.screenHeight = height;
    events.TakeInto(frame);
    return frame;
}

} // namespace mirvella::host
