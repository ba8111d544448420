#include "app/desktop/HeadlessRun.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/controller/FrameLoop.h"
#include "app/desktop/DesktopApp.h"
#include "app/desktop/DesktopHost.h"
#include "app/desktop/KeyboardPlay.h"
#include "platform/device/LinkOpener.h"
#include "platform/device/PhraseService.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostScript.h"
#include "platform/host/SdlHost.h"
#include "platform/ui/render/Renderer.h"

namespace mirvella::desktop {

namespace {

// The longest a virtual frame waits, in real time, for the requests under way to end.
constexpr auto kNetworkSettleLimit = std::chrono::seconds(15);

void Fail(const std::string& message)
{
    std::fprintf(stderr, "mirvella: %s\n", message.c_str());
}

// On the virtual clock a second passes in no time, so a request would always seem to time out:
// before each frame the requests under way are given the real time they need to end.
void SettleNetwork(net::Http& http)
{
    const auto deadline = std::chrono::steady_clock::now() + kNetworkSettleLimit;
    while (http.Running() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        http.Poll();
    }
}

// ===== Lesson loading on the virtual clock =====
// The phrase service reads a lesson's level files, and the background player voices a level, on
// their own threads, while the loading deadlines are kept on the virtual clock: like a request,
// a preparation under way is given the real time it needs before the next frame, so a script
// sees what a person on a phone would.
void SettlePhrases(device::PhraseService& phrases)
{
    const auto deadline = std::chrono::steady_clock::now() + kNetworkSettleLimit;
    while ((phrases.LanguagesLoadNext() == 1 || phrases.ServiceLoadingProgress() < 100)
        && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
// ===== end Lesson loading on the virtual clock =====

// What --verbose reports after each frame: what changed since the frame before.
class FrameTrace {
public:
    void After(const Main& main, const host::FrameInput& input)
    {
        if (input.paused)
            std::fprintf(stderr, "mirvella: paused\n");
        if (input.resumed)
            std::fprintf(stderr, "mirvella: resumed\n");
        if (input.screenWidth != width || input.screenHeight != height) {
            width = input.screenWidth;
            height = input.screenHeight;
            std::fprintf(stderr, "mirvella: screen %dx%d\n", width, height);
        }
        if (main.state != state) {
            state = main.state;
            std::fprintf(stderr, "mirvella: state %d\n", state);
        }
    }

private:
    int width = 0;
    int height = 0;
    int state = -1;
};

} // namespace

int RunHeadless(const DesktopConfig& config)
{
    if (!config.screenshotDir.empty()) {
        std::error_code made;
        std::filesystem::create_directories(config.screenshotDir, made);
        if (made) {
            Fail("cannot make the screenshot folder " + config.screenshotDir.string() + ": "
                + made.message());
            return kExitFailed;
        }
    }
    const host::WindowSize size = config.settings.windowSize;
    host::HeadlessHost host(size.width, size.height);
    host.SetSystemLanguage(config.systemLanguage);
    host.SetWallClock(std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
                          .count());
    device::RecordingLinkOpener links;
    std::string error;
    std::unique_ptr<DesktopApp> app = DesktopApp::Open(config, host, links, error);
    if (!app) {
        Fail(error);
        return kExitFailed;
    }
    Main& main = app->App();
    FrameTrace trace;
    host::ScriptRunner runner(host, app->Scene(), [&](const host::FrameInput& input) {
        SettleNetwork(app->Network());
        SettlePhrases(main.platform.phrases); // lesson loading on the virtual clock
        controller::RunFrame(main, input);
        if (config.verbose)
            trace.After(main, input);
        return true;
    });
    runner.SetStateProbe([&main] { return main.state; });
    if (!config.screenshotDir.empty())
        runner.SetScreenshotDir(config.screenshotDir);
    const bool passed = runner.RunFile(config.script, error);
    for (const std::string& link : links.Links())
        std::printf("link %s\n", link.c_str());
    if (!passed) {
        // A script that cannot be read names its file already; a failed command only its line.
        const bool named = error.rfind("line ", 0) != 0;
        Fail("script " + (named ? error : config.script.string() + ", " + error));
        return kExitFailed;
    }
    std::printf("script passed: %d frames, state %d\n", runner.FramesRun(), main.state);
    return kExitOk;
}

int RunWindow(const DesktopConfig& config)
{
    host::SdlHost::Options options;
    options.size = config.settings.windowSize;
    std::string error;
    std::unique_ptr<host::SdlHost> window = host::SdlHost::Open(options, error);
    if (!window) {
        Fail(error + " (without a display, run with --headless --script FILE)");
        return kExitFailed;
    }
    DesktopHost host(*window, config.systemLanguage, config.verbose);
    device::DesktopLinkOpener links;
    std::unique_ptr<DesktopApp> app = DesktopApp::Open(config, host, links, error);
    if (!app) {
        Fail(error);
        return kExitFailed;
    }
    Main& main = app->App();
    ui::Scene& scene = app->Scene();
    window->SetTextFocusQuery([&scene] { return scene.Events().HasFocus(); });
    ui::render::Renderer renderer(window->Renderer());
    FrameTrace trace;
    bool drawn = false;
    KeyboardWatch keys; // keyboard play: keys stand in for the lesson's taps and swipes
    window->Run(
        [&](const host::FrameInput& input) {
            for (const KeyPlay& key : keys.Take())
                if (!scene.Events().HasFocus()) // a text field takes the keys for itself
                    ApplyKeyPlay(main, key);
            controller::RunFrame(main, input);
            if (config.verbose)
                trace.After(main, input);
            return true;
        },
        [&](SDL_Renderer*) {
            renderer.Draw(scene);
            if (config.verbose && !drawn) {
                drawn = true;
                std::fprintf(stderr, "mirvella: first frame drawn\n");
            }
        },
        [&renderer, &scene] { return !renderer.HasChanged(scene); });
    return kExitOk;
}

} // namespace mirvella::desktop
