#pragma once
// The contract between the program that runs the app and the app itself: what one frame brings in
// (time, touch, back key, window events, screen size, keyboard input for the input fields) and
// the few services the app asks of the phone (frame rate, orientations, language, background).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Input.h"

namespace mirvella::host {

// Everything the app learns about the outside world in one frame. Events (the "went down",
// "gained" and "resumed" flags, text, keys, wheel) are reported in exactly one frame.
struct FrameInput {
    float frameTime = 0.0f; // seconds since the previous frame
    double realTime = 0.0;  // seconds since the host started
    int64_t wallClock = 0;  // UTC, whole seconds since 1970-01-01 00:00

    float touchX = 0.0f;    // primary touch, pixels from the left edge
    float touchY = 0.0f;    // primary touch, pixels from the bottom edge (y grows upward)
    bool touchDown = false; // the touch went down in this frame
    bool touchUp = false;   // the touch went up in this frame
    bool touchHeld = false; // the touch is down at the end of this frame

    bool backDown = false; // the back key went down in this frame
    bool focusGained = false;
    bool focusLost = false;
    bool paused = false;  // the app went to the background
    bool resumed = false; // the app came back

    int screenWidth = 0;  // pixels
    int screenHeight = 0; // pixels

    std::string text;               // UTF-8 typed in this frame
    std::vector<ui::KeyEvent> keys; // editing keys pressed in this frame, in order
    float wheel = 0.0f; // wheel steps in this frame; positive when turned away from the user
};

// The orientations the screen may take; a desktop window shows them as its aspect ratio.
struct Orientations {
    bool portrait = true;
    bool portraitUpsideDown = false;
    bool landscapeLeft = false;
    bool landscapeRight = false;

    bool operator==(const Orientations&) const = default;
};

// Services of the host the app may call at any time on the frame-loop thread.
class Host {
public:
    virtual ~Host() = default;

    // Frames per second the host aims at from the next frame on; values below 1 are taken as 1.
    virtual void SetTargetFrameRate(int framesPerSecond) = 0;
    virtual int TargetFrameRate() const = 0;

    virtual void SetAllowedOrientations(const Orientations& allowed) = 0;
    virtual void SetAutoRotation(bool enabled) = 0; // follow the device among the allowed ones

    virtual std::string SystemLanguage() const = 0; // two lower-case letters, "en" when unknown
    virtual std::string AppVersion() const = 0;
    virtual void SendToBackground() = 0; // the app keeps running, hidden

    // The clipboard the input fields copy to and paste from.
    virtual ui::Clipboard& GetClipboard() = 0;
};

// The two-letter language of a POSIX locale name such as "de_DE.UTF-8"; "en" for "C", "POSIX",
// an empty name or anything that does not start with two letters.
std::string LanguageFromLocale(std::string_view locale);

// The language of the first non-empty of LC_ALL, LC_MESSAGES and LANG, as LanguageFromLocale.
std::string LanguageFromEnvironment();

// The version string of this build.
std::string BuildVersion();

// Frame rates below 1 become 1 and above 1000 become 1000, so a frame always has a finite length.
int ClampFrameRate(int framesPerSecond);

} // namespace mirvella::host
