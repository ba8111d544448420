#pragma once
// A TestDevice with the app's scene: a ui::Scene of a given size wired into Main, the shared
// fonts ready, the style tables loaded and the screen roots found. With `realResources` the
// device's resources folder is a copy of the app's own (every language's texts, the logo), so
// views show what a user would see. No test framework, so benchmarks can use it too.

#include <filesystem>
#include <memory>
#include <string>

#include "app/controller/Main.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Scene.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDevice.h"

namespace mirvella::testing {

class SceneDevice : public TestDevice {
public:
    explicit SceneDevice(int width = 540, int height = 960)
        : TestDevice(7)
        , scene(width, height)
    {
    }

    // Opens the device on a fresh folder and starts Main far enough for the screens: settings,
    // texts, styles and roots. False with outError when anything cannot be set up.
    bool Open(bool realResources, std::string& outError)
    {
        dir = MakeTempDir();
        if (dir.empty()) {
            outError = "no temporary folder";
            return false;
        }
        if (realResources) {
            std::error_code error;
            std::filesystem::copy(std::filesystem::path(MIRVELLA_SOURCE_DIR) / "resources",
                dir / "resources", std::filesystem::copy_options::recursive, error);
            if (error) {
                outError = "cannot copy the resources: " + error.message();
                return false;
            }
        } else {
            WriteLanguages(dir / "resources", 5);
        }
        if (!ui::SharedFonts().IsReady() && !ui::SharedFonts().Init(outError))
            return false;
        if (!Reopen(outError))
            return false;
        main->platform.scene = &scene;
        main->StartReading();
        main->StylesLoad();
        if (!main->ScreenRootsFind()) {
            outError = "no scene";
            return false;
        }
        return true;
    }

    // Changes the screen size as a rotation or a resized window would.
    void Resize(int width, int height) { scene.SetScreenSize(width, height); }

    // One frame of the scene after the controller's clock moved on by dt seconds.
    void Frame(float dt)
    {
        main->gameTime += dt;
        scene.Update(dt);
        scene.EndFrame();
    }

    ui::Scene scene;
};

} // namespace mirvella::testing
