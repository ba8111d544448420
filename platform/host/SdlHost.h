#pragma once
// The desktop host: a resizable SDL2 window that stands in for the phone's screen. The mouse is
// the touch, Esc the back key (Backspace too while no input field has focus), window focus is
// focus, minimise and restore are pause and resume, and a resize is a change of screen size.
// Frames are paced at the target rate by sleeping, so an idle window costs next to nothing.

#include "platform/host/FrameEvents.h"
#include "platform/host/Host.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace mirvella::host {

struct WindowSize {
    int width = 540;
    int height = 960;
};

// "540x960" → {540, 960}. std::nullopt unless both are whole numbers from 1 to 16384 joined by
// 'x' with nothing else around them.
std::optional<WindowSize> ParseWindowSize(std::string_view text);

// Looks for "--size WxH" or "--size=WxH" among the arguments and writes it to `inOutSize`; other
// arguments are left to the caller. Returns false with a message when the value is missing or
// malformed; true (size untouched) when the flag is absent.
bool WindowSizeFromArguments(
    int argc, const char* const* argv, WindowSize& inOutSize, std::string& outError);

// The desktop's clipboard through SDL.
class SdlClipboard final : public ui::Clipboard {
public:
    std::string GetText() override;
    void SetText(std::string_view utf8) override;
};

class SdlHost final : public Host {
public:
    enum class RendererKind : uint8_t { AcceleratedIfAvailable, Software };

    struct Options {
        std::string title = "Mirvella";
        WindowSize size;
        RendererKind renderer = RendererKind::AcceleratedIfAvailable;
        bool hidden = false; // for tests: create the window without showing it
    };

    // Called once per frame with its input; returns false to end the loop.
    using FrameFunction = std::function<bool(const FrameInput&)>;
    // Draws the frame into the window's renderer, which the host clears before and shows after.
    using DrawFunction = std::function<void(SDL_Renderer*)>;

    // Starts SDL's video, opens the window and its renderer. Returns nullptr with a
    // message in `outError` when SDL, the window or every renderer fails.
    static std::unique_ptr<SdlHost> Open(const Options& options, std::string& outError);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Says whether the picture would be the same as the one shown (Renderer::HasChanged).
    using UnchangedFunction = std::function<bool()>;

    // Runs frames until the window is closed or `frame` returns false. Nothing is drawn while
    // the window is minimised, but frames go on so that background work keeps being polled.
    // With `isUnchanged`, a frame that would look like the last one is not drawn again unless
    // the window was exposed or resized, which keeps an idle window nearly free.
    void Run(const FrameFunction& frame, const DrawFunction& draw,
        const UnchangedFunction& isUnchanged = {});

    // One step of the loop without waiting: drains SDL's events and returns the frame's input.
    FrameInput PollFrame();
    // Clears, draws and shows one frame.
    void Present(const DrawFunction& draw);
    // Sleeps until the next frame is due at the target rate; never spins.
    void WaitForNextFrame();

    // Whether an input field has keyboard focus; while it has, Backspace edits instead of going
    // back. Without a query Backspace always counts as the back key.
    void SetTextFocusQuery(std::function<bool()> query) { textFocusQuery = std::move(query); }

    bool QuitRequested() const { return quitRequested; }
    bool IsMinimised() const { return isMinimised; }
    bool IsSoftwareRenderer() const { return isSoftware; }
    int64_t FramesPresented() const { return framesPresented; }
    SDL_Window* Window() const { return window; }
    SDL_Renderer* Renderer() const { return renderer; }
    WindowSize ScreenSize() const; // pixels of the drawable area

    // Host
    void SetTargetFrameRate(int framesPerSecond) override;
    int TargetFrameRate() const override { return frameRate; }
    void SetAllowedOrientations(const Orientations& allowed) override;
    void SetAutoRotation(bool enabled) override { autoRotation = enabled; }
    std::string SystemLanguage() const override { return LanguageFromEnvironment(); }
    std::string AppVersion() const override { return BuildVersion(); }
    void SendToBackground() override;
    ui::Clipboard& GetClipboard() override { return clipboard; }

    const Orientations& AllowedOrientations() const { return orientations; }
    bool AutoRotation() const { return autoRotation; }

private:
    using Clock = std::chrono::steady_clock;

    SdlHost() = default;
    void Handle(const SDL_Event& event);
    void HandleKey(const SDL_Event& event);
    // A point of the window (SDL's units, from the top-left) in screen pixels from the bottom-left.
    ui::Vec2 ToScreen(int windowX, int windowY) const;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool isSoftware = false;
    SdlClipboard clipboard;
    FrameEvents events;
    std::function<bool()> textFocusQuery;
    int frameRate = 30;
    Orientations orientations;
    bool autoRotation = false;
    bool quitRequested = false;
    bool isMinimised = false;
    bool hasFrame = false;
    bool mustRedraw = true; // the window's picture was lost (exposed, resized, restored)
    int64_t framesPresented = 0;
    Clock::time_point startTime;
    Clock::time_point lastFrame;
    Clock::time_point nextFrameDue;
};

} // namespace mirvella::host
