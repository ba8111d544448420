/*
 * Runs a program in an SDL window, turning SDL's events into the per-frame input the app reads and
 * showing the picture it draws. Open builds the window and renderer, then Run loops: PollFrame
 * drains the event queue into `events` and packs it with timing and screen size, the frame
 * function consumes it, Present draws when something changed, and WaitForNextFrame paces the loop.
 * The flags `quitRequested`, `isMinimised` and `mustRedraw`, set while events are handled, steer
 * that loop. Command-line window sizes are parsed here too, and the clipboard goes through SDL.
 */
#include "platform/host/SdlHost.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <thread>

namespace mirvella::host {

namespace {

// A frame that took longer than this (the window was dragged, the machine slept) counts as this
// long, so that animations and timers do not leap.
constexpr float kMaxFrameTime = 1.0f / 3.0f;
// Also written out in the error text of WindowSizeFromArguments; change both together.
constexpr int kMaxWindowSide = 16384;

// The keys an input field with focus gets; those that need Control (or Command) are sent without
// Shift.
struct EditingKey {
    SDL_Keycode code;
    ui::Key key;
    bool needsControl;
};
// HandleKey takes the first entry whose key code matches, so a code listed twice would never reach
// its second entry.
constexpr EditingKey kEditingKeys[] = {
    {SDLK_BACKSPACE, ui::Key::Backspace, false},
    {SDLK_DELETE, ui::Key::Delete, false},
    {SDLK_LEFT, ui::Key::Left, false},
    {SDLK_RIGHT, ui::Key::Right, false},
    {SDLK_HOME, ui::Key::Home, false},
    {SDLK_END, ui::Key::End, false},
    {SDLK_RETURN, ui::Key::Enter, false},
    {SDLK_KP_ENTER, ui::Key::Enter, false},
    {SDLK_a, ui::Key::SelectAll, true},
    {SDLK_c, ui::Key::Copy, true},
    {SDLK_x, ui::Key::Cut, true},
    {SDLK_v, ui::Key::Paste, true},
};

// Reads one side as plain digits from 1 to kMaxWindowSide. The whole text has to be consumed, so
// "540px" and "540 " are refused; empty text and numbers too large for an int fail in from_chars.
std::optional<int> ParseSide(std::string_view text)
{
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value);
    // The empty test stands before text[0] because reading the first character of an empty view is
    // undefined.
    if (error != std::errc{} || end != last || text.empty() || text[0] == '+' || text[0] == '-')
        return std::nullopt;
    if (value < 1 || value > kMaxWindowSide)
        return std::nullopt;
    return value;
}

} // namespace

// Splits at the first lowercase 'x': "540x960" gives 540 and 960. In "540x960x2" the second part
// is "960x2", which ParseSide refuses.
std::optional<WindowSize> ParseWindowSize(std::string_view text)
{
    const size_t cross = text.find('x');
    if (cross == std::string_view::npos)
        return std::nullopt;
    auto width = ParseSide(text.substr(0, cross));
    auto height = ParseSide(text.substr(cross + 1));
    if (!width || !height)
        return std::nullopt;
    return WindowSize{*width, *height};
}

// Accepts "--size 540x960" and "--size=540x960", skips the program name and ignores other
// arguments. With several flags the last one wins. Without any, `inOutSize` keeps the caller's
// value; when a later flag is bad, it still holds the size from an earlier good one.
bool WindowSizeFromArguments(
    int argc, const char* const* argv, WindowSize& inOutSize, std::string& outError)
{
    constexpr std::string_view kFlag = "--size";
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        std::string_view value;
        if (argument == kFlag) {
            if (i + 1 >= argc) {
                outError = "--size needs a value such as 540x960";
                return false;
            }
            value = argv[++i];
        } else if (argument.starts_with("--size=")) {
            // Skips the flag and its '=', 7 characters in all.
            value = argument.substr(kFlag.size() + 1);
        } else {
            continue;
        }
        auto size = ParseWindowSize(value);
        if (!size) {
            outError = "--size wants WIDTHxHEIGHT in pixels (1 to 16384), not \""
                + std::string(value) + "\"";
            return false;
        }
        inOutSize = *size;
    }
    return true;
}

std::unique_ptr<SdlHost> SdlHost::Open(const Options& options, std::string& outError)
{
    // On failure no host exists yet, so the destructor's SDL_QuitSubSystem runs only after a start
    // that succeeded.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        outError = std::string("SDL could not start its video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlHost> host(new SdlHost());
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    host->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
        SDL_WINDOWPOS_CENTERED, options.size.width, options.size.height, flags);
    if (host->window == nullptr) {
        outError = std::string("SDL could not open the window: ") + SDL_GetError();
        return nullptr; // the destructor quits the video subsystem
    }
    if (options.renderer == RendererKind::AcceleratedIfAvailable)
        host->renderer = SDL_CreateRenderer(host->window, -1, SDL_RENDERER_ACCELERATED);
    // Reached with no renderer either because software was asked for or because the accelerated
    // one could not be created.
    if (host->renderer == nullptr) {
        // Software all the way: the window's own pixel buffer, not a GL texture behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        host->renderer = SDL_CreateRenderer(host->window, -1, SDL_RENDERER_SOFTWARE);
        host->isSoftware = true;
    }
    if (host->renderer == nullptr) {
        outError = std::string("SDL could not create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(host->renderer, SDL_BLENDMODE_BLEND);
    host->startTime = Clock::now();
    host->lastFrame = host->startTime;
    host->nextFrameDue = host->startTime;
    return host;
}

SdlHost::~SdlHost()
{
    // The renderer draws into the window, so it goes first and the video subsystem last. Both
    // pointers may still be null when Open gave up halfway.
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
    if (window != nullptr)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

WindowSize SdlHost::ScreenSize() const
{
    int width = 0;
    int height = 0;
    // The renderer's output can have more pixels than the window has units on high-density
    // displays; the window size is only the fallback. The result is at least 1x1, so callers can
    // divide by it.
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0)
        SDL_GetWindowSize(window, &width, &height);
    return {std::max(width, 1), std::max(height, 1)};
}

ui::Vec2 SdlHost::ToScreen(int windowX, int windowY) const
{
    // SDL counts window units from the top; the app counts drawable pixels from the bottom edge.
    const WindowSize screen = ScreenSize();
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    // One factor, taken from the widths, serves both axes. With a 540x960 window and 1080x1920
    // drawable pixels it is 2, so the window point (100, 200) becomes (200, 1920 - 400) = (200,
    // 1520).
    const float scale = windowWidth <= 0
        ? 1.0f
        : static_cast<float>(screen.width) / static_cast<float>(windowWidth);
    return {static_cast<float>(windowX) * scale,
        static_cast<float>(screen.height) - static_cast<float>(windowY) * scale};
}

void SdlHost::HandleKey(const SDL_Event& event)
{
    const SDL_Keycode code = event.key.keysym.sym;
    const bool isRepeat = event.key.repeat != 0;
    const Uint16 mods = event.key.keysym.mod;
    const bool shift = (mods & KMOD_SHIFT) != 0;
    // KMOD_GUI is the Command key on a Mac.
    const bool control = (mods & (KMOD_CTRL | KMOD_GUI)) != 0;
    const bool hasTextFocus = textFocusQuery && textFocusQuery();

    if (code == SDLK_ESCAPE || code == SDLK_AC_BACK) {
        if (!isRepeat)
            events.Back();
        return;
    }
    // Without a focused field Backspace acts as the back key; with one it falls through to the
    // table and deletes text. Holding the key down must not go back several times, hence the
    // repeat test.
    if (code == SDLK_BACKSPACE && !hasTextFocus) {
        if (!isRepeat)
            events.Back();
        return;
    }
    if (!hasTextFocus)
        return;
    // Editing keys repeat while held, as in any text box.
    for (const EditingKey& editing : kEditingKeys) {
        if (editing.code != code)
            continue;
        // A plain "c" matches the Copy entry but sends nothing here; the letter itself arrives as
        // SDL_TEXTINPUT.
        if (editing.needsControl) {
            if (control)
                events.Key({editing.key, false});
        } else {
            events.Key({editing.key, shift});
        }
        return;
    }
}

void SdlHost::Handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        quitRequested = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            const ui::Vec2 p = ToScreen(event.button.x, event.button.y);
            events.TouchDown(p.x, p.y);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            const ui::Vec2 p = ToScreen(event.button.x, event.button.y);
            events.TouchUp(p.x, p.y);
        }
        break;
    case SDL_MOUSEMOTION: {
        const ui::Vec2 p = ToScreen(event.motion.x, event.motion.y);
        events.TouchMove(p.x, p.y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        float steps = event.wheel.preciseY;
        // SDL reports reversed values under flipped ("natural") scrolling; negating them restores
        // the usual direction.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        events.Wheel(steps);
        break;
    }
    case SDL_TEXTINPUT:
        if (textFocusQuery && textFocusQuery())
            events.Text(event.text.text);
        break;
    case SDL_KEYDOWN:
        HandleKey(event);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            events.FocusGained();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            events.FocusLost();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // The flag pairs the calls: one Paused per minimising and one Resumed on return,
            // however many window events SDL sends. SHOWN also comes for a window that was never
            // minimised, and then only asks for a redraw.
            if (!isMinimised) {
                isMinimised = true;
                events.Paused();
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            if (isMinimised) {
                isMinimised = false;
                events.Resumed();
            }
            mustRedraw = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            mustRedraw = true;
            break;
        default:
            break; // a resize shows up as the next frame's screen size
        }
        break;
    default:
        break;
    }
}

FrameInput SdlHost::PollFrame()
{
    SDL_Event event;
    // Events are drained before the size is read below, so a resize in this batch already shows in
    // this frame.
    while (SDL_PollEvent(&event) != 0)
        Handle(event);

    const Clock::time_point now = Clock::now();
    FrameInput frame;
    // The first frame has no predecessor to measure from, so it counts as one nominal period, 1/60
    // s at 60 frames per second.
    if (hasFrame) {
        frame.frameTime
            = std::min(std::chrono::duration<float>(now - lastFrame).count(), kMaxFrameTime);
    } else {
        frame.frameTime = 1.0f / static_cast<float>(frameRate);
        hasFrame = true;
    }
    lastFrame = now;
    // Not capped as `frameTime` is: after a 2 s stall `frameTime` is 1/3 s while `realTime` has
    // advanced the full 2 s.
    frame.realTime = std::chrono::duration<double>(now - startTime).count();
    frame.wallClock = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
                          .count();
    const WindowSize size = ScreenSize();
    frame.screenWidth = size.width;
    frame.screenHeight = size.height;
    events.TakeInto(frame);
    return frame;
}

void SdlHost::Present(const DrawFunction& draw)
{
    // A render target left set would receive the picture instead of the window.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (draw)
        draw(renderer);
    SDL_RenderPresent(renderer);
    ++framesPresented;
    mustRedraw = false;
}

void SdlHost::WaitForNextFrame()
{
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / static_cast<double>(frameRate)));
    const Clock::time_point now = Clock::now();
    // Adding to the previous due time, not to now, keeps the average rate steady. At 60 frames per
    // second (16.7 ms), a due time 10 ms past means no sleep and the schedule holds; 20 ms past
    // resets it to now.
    nextFrameDue += period;
    // Behind by more than a frame: start afresh rather than rush to catch up.
    if (nextFrameDue < now - period)
        nextFrameDue = now;
    if (nextFrameDue > now)
        std::this_thread::sleep_until(nextFrameDue);
}

void SdlHost::Run(
    const FrameFunction& frame, const DrawFunction& draw, const UnchangedFunction& isUnchanged)
{
    // Time spent between Open and Run must not count as being behind.
    nextFrameDue = Clock::now();
    while (!quitRequested) {
        const FrameInput input = PollFrame();
        // Quitting may have come in with the events just polled; the app then gets no further
        // frame.
        if (quitRequested)
            break;
        if (!frame(input))
            break;
        // Asked every frame so the renderer always compares with the latest picture.
        const bool isSame = isUnchanged && isUnchanged();
        // While minimised the app's frames still run but nothing is presented, and `mustRedraw`
        // stays set until the next Present.
        if (!isMinimised && (mustRedraw || !isSame))
            Present(draw);
        WaitForNextFrame();
    }
}

void SdlHost::SetTargetFrameRate(int framesPerSecond)
{
    // PollFrame and WaitForNextFrame divide by this value, so it must stay above zero.
    frameRate = ClampFrameRate(framesPerSecond);
}

void SdlHost::SetAllowedOrientations(const Orientations& allowed)
{
    orientations = allowed;
    // Only mobile builds of SDL act on this; on the desktop the window's shape is the orientation.
    std::string names;
    // Joins the names with single spaces, as the SDL hint expects: portrait and landscape left
    // give "Portrait LandscapeLeft".
    auto add = [&names](bool on, const char* name) {
        if (!on)
            return;
        if (!names.empty())
            names += ' ';
        names += name;
    };
    add(allowed.portrait, "Portrait");
    add(allowed.portraitUpsideDown, "PortraitUpsideDown");
    add(allowed.landscapeLeft, "LandscapeLeft");
    add(allowed.landscapeRight, "LandscapeRight");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, names.c_str());
}

void SdlHost::SendToBackground()
{
    SDL_MinimizeWindow(window);
}

std::string SdlClipboard::GetText()
{
    char* text = SDL_GetClipboardText(); // never null; empty on failure
    if (text == nullptr)
        return {};
    // Copied first because the buffer belongs to SDL's allocator and has to be released with
    // SDL_free.
    std::string result(text);
    SDL_free(text);
    return result;
}

void SdlClipboard::SetText(std::string_view utf8)
{
    // SDL wants a null-terminated string, which a string_view does not promise, hence the
    // temporary copy.
    SDL_SetClipboardText(std::string(utf8).c_str());
}

} // namespace mirvella::host
