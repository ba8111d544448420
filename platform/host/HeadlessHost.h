#pragma once
// A host without a window for tests and automation: a virtual clock and screen that advance only
// when told to, input injected by calls, and a record of what the app asked of the host (frame
// rate, orientations, trips to the background) so tests can check it.
//
// Sending the app to the background behaves as on a phone: the next frame reports focus lost and
// paused; Resume() brings it back with focus gained and resumed.

#include "platform/host/FrameEvents.h"
#include "platform/host/Host.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace mirvella::host {

class HeadlessHost final : public Host {
public:
    static constexpr int64_t kDefaultWallClock = 1798070400; // 2026-12-24 00:00 UTC

    HeadlessHost(int width = 540, int height = 960);

    // --- Driving the virtual device -------------------------------------------------------
    void SetScreenSize(int width, int height);    // reported from the next frame on
    void SetWallClock(int64_t secondsSinceEpoch); // UTC at real time 0
    void SetSystemLanguage(std::string code) { language = std::move(code); }

    void TouchDown(float x, float y); // pixels from the bottom-left corner
    void TouchMove(float x, float y);
    void TouchUp(); // where the touch last was
    void PressBack() { events.Back(); }
    void PressKey(ui::KeyEvent press) { events.Key(press); }
    void TypeText(std::string_view utf8) { events.Text(utf8); }
    void Wheel(float steps) { events.Wheel(steps); }
    void GainFocus() { events.FocusGained(); }
    void LoseFocus() { events.FocusLost(); }
    void Pause();
    void Resume();

    // Advances the virtual clock by `seconds` (negative counts as 0) and returns that frame's
    // input; every event injected since the previous frame appears in this one.
    FrameInput AdvanceFrame(float seconds);
    FrameInput AdvanceFrame() { return AdvanceFrame(1.0f / static_cast<float>(frameRate)); }

    double RealTime() const { return realTime; }
    int64_t FrameCount() const { return frameCount; }
    int ScreenWidth() const { return width; }
    int ScreenHeight() const { return height; }
    bool IsInBackground() const { return isInBackground; }

    // --- What the app asked for -----------------------------------------------------------
    const Orientations& AllowedOrientations() const { return orientations; }
    bool AutoRotation() const { return autoRotation; }
    int BackgroundRequests() const { return backgroundRequests; }
    int FrameRateRequests() const { return frameRateRequests; }

    // --- Host -------------------------------------------------------------------------------
    void SetTargetFrameRate(int framesPerSecond) override;
    int TargetFrameRate() const override { return frameRate; }
    void SetAllowedOrientations(const Orientations& allowed) override { orientations = allowed; }
    void SetAutoRotation(bool enabled) override { autoRotation = enabled; }
    std::string SystemLanguage() const override { return language; }
    std::string AppVersion() const override { return BuildVersion(); }
    void SendToBackground() override;
    ui::Clipboard& GetClipboard() override { return clipboard; }

private:
    FrameEvents events;
    int width;
    int height;
    double realTime = 0.0;
    int64_t wallClockStart = kDefaultWallClock;
    int64_t frameCount = 0;
    int frameRate = 30;
    int frameRateRequests = 0;
    Orientations orientations;
    bool autoRotation = false;
    int backgroundRequests = 0;
    bool isInBackground = false;
    std::string language = "en";
    ui::MemoryClipboard clipboard;
    float lastX = 0.0f; // where the touch was last put, for TouchUp
    float lastY = 0.0f;
};

} // namespace mirvella::host
