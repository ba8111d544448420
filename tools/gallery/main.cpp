// mirvella-gallery: shows every widget of the toolkit on one screen, in a window or, with
// --screenshot FILE, as a PNG written without any display; --script FILE drives it headless
// with a host script (see platform/host/HostScript.h).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/host/HeadlessHost.h"
#include "platform/host/HostScript.h"
#include "platform/host/SdlHost.h"
#include "platform/host/UiInput.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Scene.h"
#include "platform/ui/render/Capture.h"
#include "platform/ui/render/Renderer.h"
#include "tools/gallery/GalleryScreen.h"

#ifndef MIRVELLA_SOURCE_DIR
// Without a source directory from the build, the default resources path becomes "./resources",
// which depends on the working directory.
#define MIRVELLA_SOURCE_DIR "."
#endif

namespace {

using namespace mirvella;

// Fills what the scaled and centred gallery leaves uncovered. The window and both headless modes
// share it, so a PNG has the same margins as the window.
constexpr ui::Color kLetterbox = ui::Color::Rgba(0x20, 0x23, 0x2A);
// The moment the screenshot shows: the progress ring half full, the spinner turned a little.
constexpr int kScreenshotFrames = 60;
// With kScreenshotFrames this makes 60 × 1/30 = 2 seconds of scene time. The step is fixed, not
// measured, so the machine's speed does not change the moment captured.
constexpr float kScreenshotFrameTime = 1.0f / 30.0f;

// An empty screenshot or script means that the option was not given. main refuses both together,
// and with both empty it opens a window.
struct Arguments {
    host::WindowSize size;
    std::string screenshot;
    std::string script;
    std::filesystem::path resources = std::filesystem::path(MIRVELLA_SOURCE_DIR) / "resources";
};

constexpr const char* kUsage
    = "usage: mirvella-gallery [--size WxH] [--screenshot FILE | --script FILE] [--resources DIR]\n"
      "       mirvella-gallery --help | --version\n"
      "  Shows every widget of the toolkit on one screen in a window. Without a display:\n"
      "  --screenshot FILE renders it to a PNG, --script FILE drives it by a host script\n"
      "  (both headless), or run the window under xvfb-run.\n";

void Usage(std::FILE* to)
{
    std::fputs(kUsage, to);
}

// Whether a window can be shown: a display to talk to, or a video driver chosen on purpose.
bool HasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as not set.
        if (value && *value)
            return true;
    }
    return false;
}

// Returns false with a message on stderr for an argument it does not know.
bool ReadArguments(int argc, char** argv, Arguments& out)
{
    std::string error;
    if (!host::WindowSizeFromArguments(argc, argv, out.size, error)) {
        std::fprintf(stderr, "mirvella-gallery: %s\n", error.c_str());
        return false;
    }
    // The size is already taken, so this pass only steps over its two spellings to keep them from
    // being called unknown. The other options need a following argument: a "--script" in last
    // place fails i + 1 < argc and ends in the error branch.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--size") {
            ++i; // read above
        } else if (arg.starts_with("--size=")) {
        } else if (arg == "--screenshot" && i + 1 < argc) {
            out.screenshot = argv[++i];
        } else if (arg == "--script" && i + 1 < argc) {
            out.script = argv[++i];
        } else if (arg == "--resources" && i + 1 < argc) {
            out.resources = argv[++i];
        } else {
            std::fprintf(
                stderr, "mirvella-gallery: unknown or incomplete argument \"%s\"\n", argv[i]);
            return false;
        }
    }
    return true;
}

int Screenshot(const Arguments& args)
{
    ui::Scene scene(args.size.width, args.size.height);
    gallery::BuildGallery(scene, args.resources);
    // No input is dispatched here; each frame only advances the behaviours and runs the
    // end-of-frame sweep, as Step does.
    for (int i = 0; i < kScreenshotFrames; ++i) {
        scene.Update(kScreenshotFrameTime);
        scene.EndFrame();
    }
    std::string error;
    if (!ui::render::RenderSceneToPng(scene, kLetterbox, args.screenshot, error)) {
        std::fprintf(stderr, "mirvella-gallery: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// One frame of the gallery, the same in a window and headless: input, refit after a resize,
// behaviours, the end-of-frame sweep.
bool Step(ui::Scene& scene, const host::FrameInput& input)
{
    // Compared before DispatchInput, the one call here that gets both the new size and the scene:
    // afterwards the sizes could already agree and the refit would be missed. The refit comes
    // after it because FitGallery works from the scene's current size.
    const bool isResized
        = input.screenWidth != scene.Width() || input.screenHeight != scene.Height();
    host::DispatchInput(input, scene);
    if (isResized)
        gallery::FitGallery(scene);
    scene.Update(input.frameTime);
    scene.EndFrame();
    return true;
}

int Script(const Arguments& args)
{
    // Declared before the scene and so destroyed after it, because the scene's events are given a
    // pointer to this device's clipboard.
    host::HeadlessHost device(args.size.width, args.size.height);
    ui::Scene scene(args.size.width, args.size.height);
    gallery::BuildGallery(scene, args.resources);
    scene.Events().SetClipboard(&device.GetClipboard());
    host::ScriptRunner runner(
        device, scene, [&scene](const host::FrameInput& input) { return Step(scene, input); },
        [&scene](const std::filesystem::path& file, std::string& outError) {
            return ui::render::RenderSceneToPng(scene, kLetterbox, file, outError);
        });
    std::string error;
    if (!runner.RunFile(args.script, error)) {
        std::fprintf(stderr, "mirvella-gallery: %s\n", error.c_str());
        return 1;
    }
    // Reached only when the script ran without an error; a failed one returns 1 and prints no
    // totals.
    std::printf("clicks %d, frames %d\n", gallery::GalleryClicks(scene), runner.FramesRun());
    return 0;
}

int Window(const Arguments& args)
{
    if (!HasDisplay()) {
        std::fputs("mirvella-gallery: no display (DISPLAY and WAYLAND_DISPLAY are not set); run it "
                   "headless with --screenshot FILE or --script FILE, or under xvfb-run\n",
            stderr);
        return 1;
    }
    host::SdlHost::Options options;
    options.title = "Mirvella gallery";
    options.size = args.size;
    std::string error;
    auto window = host::SdlHost::Open(options, error);
    if (!window) {
        std::fprintf(stderr, "mirvella-gallery: %s\n", error.c_str());
        return 1;
    }
    // Not fatal: without fonts the window still opens and shows everything but its texts.
    if (!ui::SharedFonts().IsReady() && !ui::SharedFonts().Init(error))
        std::fprintf(stderr, "mirvella-gallery: texts will not show: %s\n", error.c_str());

    // The scene takes the size the window really has, which may differ from the one asked for.
    const host::WindowSize size = window->ScreenSize();
    ui::Scene scene(size.width, size.height);
    gallery::BuildGallery(scene, args.resources);
    scene.Events().SetClipboard(&window->GetClipboard());
    window->SetTextFocusQuery([&scene] { return scene.Events().HasFocus(); });
    window->SetTargetFrameRate(60);
    // Declared last, so it is destroyed before the scene it draws and before the window whose
    // renderer it uses.
    ui::render::Renderer renderer(window->Renderer());

    // The drawing callback clears first, since clearing later would wipe the gallery. The last
    // callback is true while the renderer finds no change in the scene.
    window->Run([&scene](const host::FrameInput& input) { return Step(scene, input); },
        [&scene, &renderer](SDL_Renderer*) {
            renderer.Clear(kLetterbox);
            renderer.Draw(scene);
        },
        [&scene, &renderer] { return !renderer.HasChanged(scene); });
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Looked for before anything is parsed, so "--help" works even beside an argument that
    // ReadArguments would refuse. The first of the two options found decides.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("mirvella-gallery %s\n", MIRVELLA_VERSION);
            return 0;
        }
    }
    Arguments args;
    if (!ReadArguments(argc, argv, args)) {
        Usage(stderr);
        return 2;
    }
    if (!args.screenshot.empty() && !args.script.empty()) {
        std::fputs("mirvella-gallery: --screenshot and --script do not go together\n", stderr);
        Usage(stderr);
        return 2;
    }
    if (!args.script.empty())
        return Script(args);
    return args.screenshot.empty() ? Window(args) : Screenshot(args);
}
