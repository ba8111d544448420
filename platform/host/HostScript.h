#pragma once
// Scripts that drive the headless host for automation and tests: one command per line, run in
// order, each advancing the virtual clock by whole frames at the target frame rate.
//
//   frame N          run N frames (N ≥ 1)
//   wait SECONDS     run frames until SECONDS of virtual time have passed (the last one shorter)
//   tap X Y          touch down at (X, Y), one frame, touch up, one frame
//   tap-node PATH    tap the middle of the node at PATH from the root ("Canvas/Menu/Close");
//                    fails when the node is missing or hidden
//   press X Y        touch down and hold, one frame
//   move X Y         move the held touch, one frame
//   release          touch up where it is, one frame
//   back             the back key, one frame
//   resize W H       new screen size in pixels, one frame
//   pause / resume   the app goes to the background / comes back, one frame
//   type TEXT        types the rest of the line (UTF-8) into the focused field, one frame
//   tap-text TEXT    tap the middle of the visible button that shows TEXT (the rest of the line)
//   screenshot NAME  writes the screen as PNG (into the screenshot folder when one is set; ".png"
//                    is added to a name without one); no frame
//
// Checks take no frame and fail the script, naming the line and what was there instead:
//
//   expect-state N   the program's state probe answers N
//   expect-text TEXT some visible text node shows exactly TEXT
//   expect-node PATH the node at PATH exists and is shown
//
// Coordinates are pixels from the bottom-left corner. Blank lines and lines starting with "#"
// are ignored. Numbers are plain decimals; anything else on a line is an error.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/HeadlessHost.h"

namespace mirvella::ui {
class Scene;
}

namespace mirvella::host {

enum class ScriptVerb : uint8_t {
    Frame,
    Wait,
    Tap,
    TapNode,
    Press,
    Move,
    Release,
    Back,
    Resize,
    Pause,
    Resume,
    Type,
    Screenshot,
    TapText,
    ExpectState,
    ExpectText,
    ExpectNode,
    ExpectNodeText, // --- the node at a path shows a text (menu journeys) ---
};

struct ScriptCommand {
    ScriptVerb verb = ScriptVerb::Frame;
    int line = 0;              // 1-based line of the script
    int count = 0;             // frame; expect-state: the state
    float seconds = 0;         // wait
    float x = 0, y = 0;        // tap, press, move
    int width = 0, height = 0; // resize
    std::string text;          // a path, a text or a file name
    std::string expected;      // expect-node-text: the text the node at `text` shows
};

// Reads a whole script. Returns false with "line N: reason" for the first line it cannot read;
// `outCommands` then holds the commands before it.
bool ParseScript(
    std::string_view script, std::vector<ScriptCommand>& outCommands, std::string& outError);

class ScriptRunner {
public:
    // One frame of the program under test; returns false to stop the script early.
    using FrameFunction = std::function<bool(const FrameInput&)>;
    // Writes the current screen; returns false with a message when it cannot.
    using ScreenshotFunction
        = std::function<bool(const std::filesystem::path& file, std::string& outError)>;

    // Without a screenshot function the scene is rendered offscreen on opaque black.
    ScriptRunner(HeadlessHost& host, ui::Scene& scene, FrameFunction frame,
        ScreenshotFunction screenshot = {});

    // Runs the commands in order. Returns false with "line N: reason" when a command fails;
    // a frame function that asks to stop ends the run successfully.
    bool Run(const std::vector<ScriptCommand>& commands, std::string& outError);
    // Reads and runs a script file.
    bool RunFile(const std::filesystem::path& file, std::string& outError);

    // What expect-state compares with; without it every expect-state fails.
    void SetStateProbe(std::function<int()> probe) { stateProbe = std::move(probe); }
    // The folder relative screenshot names go into.
    void SetScreenshotDir(std::filesystem::path dir) { screenshotDir = std::move(dir); }

    int FramesRun() const { return framesRun; }
    bool Stopped() const { return stopped; }

private:
    bool Step(float seconds);
    bool Step() { return Step(1.0f / static_cast<float>(host.TargetFrameRate())); }
    bool Execute(const ScriptCommand& command, std::string& outError);
    bool Check(const ScriptCommand& command, std::string& outError);
    // --- expect-node-text: the node at the path shows the text, its own or its first shown
    // descendant's (as tap-text reads a button) ---
    bool CheckNodeText(const ScriptCommand& command, std::string& outError) const;
    bool TapText(const ScriptCommand& command, std::string& outError);
    bool TakeScreenshot(const ScriptCommand& command, std::string& outError);
    void Tap(float x, float y);

    HeadlessHost& host;
    ui::Scene& scene;
    FrameFunction frame;
    ScreenshotFunction screenshot;
    std::function<int()> stateProbe;
    std::filesystem::path screenshotDir;
    int framesRun = 0;
    bool stopped = false;
};

} // namespace mirvella::host
